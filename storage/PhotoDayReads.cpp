/*
 * Runs fixed statements for the photo day import and takes their first column as texts through
 * firstColumn(), which tells the user when a statement is refused. Nothing is kept between calls.
 */
#include "storage/PhotoDayReads.h"

#include "storage/SqlStatement.h"
#include "storage/UserPrompt.h"

#include <QVariant>

namespace {

const char* LastSeries = "SELECT locseenid FROM loc_seen ORDER BY id DESC LIMIT 1";
const char* HasFleet = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'fleet_number'";
const char* SeenNumbers = "SELECT DISTINCT nummer FROM loc_seen WHERE locseenid = :sid ORDER BY nummer";
const char* FleetAndSeenNumbers = "SELECT nummer FROM fleet_number WHERE seriesid = :fsid "
                                  "UNION SELECT nummer FROM loc_seen WHERE locseenid = :sid ORDER BY nummer";
// NULL <> '' is not true in SQL, so entries with a NULL place drop out too.
const char* Places = "SELECT DISTINCT ort FROM loc_seen WHERE ort <> '' ORDER BY ort";

// A refused statement yields no rows, so the caller gets an empty list, as when nothing was found.
QStringList firstColumn(SqlStatement& statement)
{
    if (!statement.ok())
        UserPrompt::tellReadFailure(statement.error());
    QStringList values;
    while (statement.query().next())
        values.append(statement.query().value(0).toString());
    return values;
}

bool hasFleet()
{
    SqlStatement statement(HasFleet);
    return statement.query().next() && statement.query().value(0).toInt() > 0;
}

}

namespace PhotoDayReads {

int lastUsedSeries()
{
    SqlStatement statement(LastSeries);
    const QStringList ids = firstColumn(statement);
    return ids.isEmpty() ? 0 : ids.first().toInt();
}

QStringList numbersOfSeries(int seriesId)
{
    // A statement naming a missing table cannot be prepared, so fleet_number is read only once
    // sqlite_master lists it.
    if (!hasFleet()) {
        SqlStatement statement(SeenNumbers, { { ":sid", seriesId } });
        return firstColumn(statement);
    }
    SqlStatement statement(FleetAndSeenNumbers, { { ":fsid", seriesId }, { ":sid", seriesId } });
    return firstColumn(statement);
}

QStringList places()
{
    SqlStatement statement(Places);
    return firstColumn(statement);
}

}
