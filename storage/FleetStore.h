#pragma once

#include "storage/FleetRows.h"
#include "storage/WriteOutcome.h"

#include <QList>
#include <QString>
#include <QStringList>

// The reads and writes of the fleet lists, table fleet_number, and the
// sightings they are held against. A file that has no such table yet (a
// care job does not create it) reads as one without fleet rows. A read that
// fails answers what it got and sets error to the driver's text.
namespace FleetStore {

// The fleet of a series in id order.
QList<FleetNumber> numbersOf(int seriesId, QString* error);
// The sightings of a series, one per reduced number, in no set order.
QList<FleetSighting> sightingsOf(int seriesId, QString* error);
// The series that have a fleet row, ordered by group name and series name,
// as the group column and the query dialog list them.
QList<FleetSeries> seriesWithFleet(QString* error);
// Fleet rows whose series is gone, in id order.
QList<FleetNumber> danglingNumbers(QString* error);

// All or nothing, in one transaction.
WriteOutcome addNumbers(int seriesId, const QStringList& numbers);
WriteOutcome removeNumbers(const QList<int>& ids);
// Within the caller's transaction, when the series goes.
WriteOutcome removeSeriesFleet(int seriesId);
WriteOutcome setStatus(int id, int status);
WriteOutcome setNote(int id, const QString& note);

}
