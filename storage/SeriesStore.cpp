#include "storage/SeriesStore.h"

#include "storage/FleetStore.h"
#include "storage/WriteTransaction.h"

namespace {

const char* InsertSeries = "INSERT INTO loc_model (modelname, locid) VALUES (:modnam, :locid) ";
// Guarded as well: a count that failed (the file locked by another program)
// reads as no entries, and the series must not go while entries name it.
const char* DeleteSeries
    = "DELETE FROM loc_model WHERE id = :id AND NOT EXISTS (SELECT 1 FROM loc_seen WHERE locseenid = :id)";
const char* MoveSeries = "UPDATE loc_model SET locid = :lid WHERE id = :id";

}

namespace SeriesStore {

WriteOutcome insertSeries(const QString& name, int groupId)
{
    SqlStatement statement(InsertSeries, { { ":modnam", name }, { ":locid", groupId } });
    return WriteOutcome::ofInsert(statement);
}

// The series' fleet rows go with it, in the same transaction.
WriteOutcome removeSeries(int seriesId)
{
    return writeTransaction([seriesId] {
        SqlStatement statement(DeleteSeries, { { ":id", seriesId } });
        const WriteOutcome outcome = WriteOutcome::of(statement);
        if (!outcome.ok || outcome.rowsChanged == 0)
            return outcome;
        const WriteOutcome fleet = FleetStore::removeSeriesFleet(seriesId);
        return fleet.ok ? outcome : fleet;
    });
}

WriteOutcome moveSeries(int seriesId, int groupId)
{
    SqlStatement statement(MoveSeries, { { ":lid", groupId }, { ":id", seriesId } });
    return WriteOutcome::of(statement);
}

}
