#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// The built program (RAVO_APP) on the current working directory. Ready once
// it holds the collection's lock and has the database open.
class AppProcess {
public:
    ~AppProcess();

    // By default offscreen, as every test runs; false when it is not ready in time.
    bool start(const QStringList& arguments = {}, const QProcessEnvironment& environment = offscreen());

    void send(int signalNumber);
    bool finish() { return m_process.waitForFinished(20000); }
    bool endedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }

    static QProcessEnvironment offscreen();

private:
    bool ready() const;

    QProcess m_process;
};
