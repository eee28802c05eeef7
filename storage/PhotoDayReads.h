#pragma once

#include <QStringList>

// What the photo day import offers beside its photos.
namespace PhotoDayReads {

// The series of the entry written last; 0 in an empty collection.
int lastUsedSeries();
// The series' fleet numbers, where the collection keeps a fleet, and the
// numbers seen in it, each once, in order.
QStringList numbersOfSeries(int seriesId);
// Every place of the collection, each once, in order.
QStringList places();

}
