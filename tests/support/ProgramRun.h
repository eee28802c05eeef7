#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ProgramRun {

struct Run {
    // -1 when the program did not end by itself in time, or died of a signal.
    int status = -1;
    QString out;
    QString err;
};

// The environment of cron or ssh: no display, no platform plugin chosen.
QProcessEnvironment withoutDisplay();

// The real program (RAVO_APP) on workDir, by default without a display.
Run ravo(const QStringList& arguments, const QString& workDir = QDir::currentPath(), int timeoutMs = 60000,
    const QProcessEnvironment& environment = withoutDisplay());

}
