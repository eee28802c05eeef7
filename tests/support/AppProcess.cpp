/*
 * Runs the program as a child process and watches it from outside: start launches it in the test's
 * own directory, then polls ready for up to 20 seconds until the lock file and an open database
 * descriptor show up.
 */
#include "support/AppProcess.h"

#include "storage/CollectionLock.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>

AppProcess::~AppProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QProcessEnvironment AppProcess::offscreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

bool AppProcess::start(const QStringList& arguments, const QProcessEnvironment& environment)
{
    const QString program = qEnvironmentVariable("RAVO_APP");
    if (!QFileInfo(program).isExecutable())
        return false;
    m_process.setProcessEnvironment(environment);
    // ready looks for Data/ relative to the test's directory, so the child must share it.
    m_process.setWorkingDirectory(QDir::currentPath());
    m_process.start(program, arguments);
    return m_process.waitForStarted() && QTest::qWaitFor([this] { return ready(); }, 20000);
}

void AppProcess::send(int signalNumber)
{
    ::kill(pid_t(m_process.processId()), signalNumber);
}

bool AppProcess::ready() const
{
    if (m_process.state() != QProcess::Running || !QFile::exists("Data/" + CollectionLock::fileName()))
        return false;
    // The lock file's existence does not tell which process made it, so a descriptor of this very
    // child must also link to the database.
    const QString fds = QString("/proc/%1/fd").arg(m_process.processId());
    for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget().endsWith("/Data/ravobas.dat"))
            return true;
    return false;
}
