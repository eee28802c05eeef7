#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The scene measurements of one collection, made in the process that
// calls it (the working directory holds the collection): each a median of
// several rounds, in milliseconds, then the process's peak memory in kB.
namespace SceneTimes {

using Figures = QList<QPair<QString, double>>;

Figures measure();

}
