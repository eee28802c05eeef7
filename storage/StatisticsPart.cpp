#include "storage/StatisticsPart.h"

#include "storage/SeenDate.h"
#include "storage/SqliteReadConnection.h"
#include "storage/SqliteRows.h"

namespace {

// A span of ids that deletions have left sparse reserves no more than this.
const qint64 MostReserved = 1 << 16;

const char* SelectSightings
    = "SELECT id, locseenid, nummer, ort, locseendate FROM loc_seen WHERE id BETWEEN ? AND ? ORDER BY id";
// In the order of the entry ids, as idx_loc_picture_entry hands them out.
// Counted here, not by GROUP BY: SQLite's aggregate per entry takes four
// times as long as the walk itself.
const char* SelectPictures
    = "SELECT locpictureid FROM loc_picture WHERE locpictureid BETWEEN ? AND ? ORDER BY locpictureid";

}

StatisticsPart StatisticsPart::read(sqlite3* db, EntrySpan span, const Filter& filter)
{
    StatisticsPart part;
    part.readSightings(db, span, filter);
    part.countPictures(db, span);
    return part;
}

StatisticsPart StatisticsPart::readOwn(const QString& file, EntrySpan span, const Filter& filter)
{
    const SqliteReadConnection connection(file);
    StatisticsPart part = read(connection.handle(), span, filter);
    if (!connection.error().isEmpty())
        part.error = connection.error();
    return part;
}

void StatisticsPart::readSightings(sqlite3* db, EntrySpan span, const Filter& filter)
{
    // At most one entry per id: the list is made once, not grown, which on
    // several threads at once costs more than the memory it may leave unused.
    sightings.reserve(qMin(span.width(), MostReserved));
    SqliteRows rows(SelectSightings, db);
    rows.bind(1, span.first);
    rows.bind(2, span.last);
    while (rows.next()) {
        StatSighting sighting;
        sighting.seriesId = int(rows.integer(1));
        sighting.groupId = filter.groupOf(sighting.seriesId);
        if (!filter.wants(sighting.groupId))
            continue;
        sighting.entryId = int(rows.integer(0));
        sighting.number = numbers.id(rows.bytes(2));
        sighting.place = places.id(rows.bytes(3));
        sighting.date = SeenDate::parsed(rows.bytes(4));
        sightings.append(sighting);
        ++groupSightings[sighting.groupId];
    }
    keep(rows.error());
}

// Both walks go by entry id: one pass matches them.
void StatisticsPart::countPictures(sqlite3* db, EntrySpan span)
{
    SqliteRows rows(SelectPictures, db);
    rows.bind(1, span.first);
    rows.bind(2, span.last);
    auto sighting = sightings.begin();
    while (rows.next()) {
        const qint64 entryId = rows.integer(0);
        while (sighting != sightings.end() && sighting->entryId < entryId)
            ++sighting;
        if (sighting != sightings.end() && sighting->entryId == entryId)
            ++sighting->pictures;
    }
    keep(rows.error());
}

void StatisticsPart::keep(const QString& failure)
{
    if (error.isEmpty())
        error = failure;
}
