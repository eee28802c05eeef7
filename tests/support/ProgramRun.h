#pragma once

#include <QDir>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// The real program (RAVO_APP), started as cron or ssh would start it: no
// display, no platform plugin chosen.
namespace ProgramRun {

struct Run {
    // -1 when it did not end by itself within the time.
    int status = -1;
    QString out;
    QString err;
};

QProcessEnvironment environment();

// inChild runs in the child before the program starts (limits, signals).
Run ravo(const QStringList& arguments, const QString& workDir = QDir::currentPath(), int timeoutMs = 60000,
    const std::function<void()>& inChild = {});

// What --check --json says of the collection in workDir.
QJsonObject checkJson(const QString& workDir = QDir::currentPath());

}
