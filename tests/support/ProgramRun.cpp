/*
 * Runs a program to its end and collects its exit code and output. checkJson goes through ravo,
 * which goes through run, so the time limit and crash handling sit in one place.
 */
#include "support/ProgramRun.h"

#include <QJsonDocument>
#include <QProcess>

namespace ProgramRun {

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

Run run(const QString& program, const QStringList& arguments, const QString& workDir, int timeoutMs,
    const QProcessEnvironment& environment, const std::function<void()>& inChild)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(program, arguments);
    Run result;
    // A program that failed to start, ran past timeoutMs or died of a signal lands here; its
    // output is dropped and the caller gets status -1 with empty texts.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

Run ravo(const QStringList& arguments, const QString& workDir, int timeoutMs, const QProcessEnvironment& environment,
    const std::function<void()>& inChild)
{
    return run(qEnvironmentVariable("RAVO_APP"), arguments, workDir, timeoutMs, environment, inChild);
}

QJsonObject checkJson(const QString& workDir)
{
    const Run run = ravo({ "--check", "--json" }, workDir);
    // Output that is no JSON object, such as the empty text after a timeout, gives an empty
    // object.
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

}
