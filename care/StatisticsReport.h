#pragma once

#include <QByteArray>
#include <QString>

class CollectionStatistics;

// The figures of the "Statistik" dialog for the terminal: as lines to read,
// or as one JSON object whose keys keep the order a reader expects them in.
namespace StatisticsReport {

QString text(const CollectionStatistics& statistics);
QByteArray json(const CollectionStatistics& statistics);

}
