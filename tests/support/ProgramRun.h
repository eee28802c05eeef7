#pragma once

#include <QDir>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace ProgramRun {

struct Run {
    // -1 when the program did not end by itself in time, or died of a signal.
    int status = -1;
    QString out;
    QString err;
};

// The environment of cron or ssh: no display, no platform plugin chosen.
QProcessEnvironment withoutDisplay();

// program run to its end in workDir. inChild runs in the child before the
// program starts (limits, signals).
Run run(const QString& program, const QStringList& arguments, const QString& workDir = QDir::currentPath(),
    int timeoutMs = 60000, const QProcessEnvironment& environment = withoutDisplay(),
    const std::function<void()>& inChild = {});

// The real program (RAVO_APP) on workDir, by default without a display.
Run ravo(const QStringList& arguments, const QString& workDir = QDir::currentPath(), int timeoutMs = 60000,
    const QProcessEnvironment& environment = withoutDisplay(), const std::function<void()>& inChild = {});

// What --check --json says of the collection in workDir.
QJsonObject checkJson(const QString& workDir = QDir::currentPath());

}
