#pragma once

#include "storage/WriteOutcome.h"

#include <QString>

// The writes of table loc_model, made by the series form and the move window.
namespace SeriesStore {

// The new series' id is the outcome's insertedId.
WriteOutcome insertSeries(const QString& name, int groupId);
// Changes no row while an entry still names the series; with the series
// go its fleet rows.
WriteOutcome removeSeries(int seriesId);
WriteOutcome moveSeries(int seriesId, int groupId);

}
