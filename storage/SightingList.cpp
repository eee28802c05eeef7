/*
 * Looks up the texts of sightings by running one prepared statement again for each id, in the
 * order given.
 */
#include "storage/SightingList.h"

#include "storage/SqliteRows.h"

namespace {

const char* SelectSighting = "SELECT e.nummer, m.modelname, e.ort, e.locseendate FROM loc_seen e "
                             "LEFT JOIN loc_model m ON m.id = e.locseenid WHERE e.id = ?";

}

SightingList SightingList::read(const QList<StatSighting>& sightings)
{
    SqliteRows row(SelectSighting);
    SightingList list;
    list.rows.reserve(sightings.size());
    for (const StatSighting& sighting : sightings) {
        row.bind(1, sighting.entryId);
        if (row.next())
            list.rows.append({ sighting.entryId, row.text(0), row.text(1), row.text(2), row.value(3), sighting.date });
        // SQLite refuses to bind to a statement that was stepped and not reset.
        row.reset();
    }
    // A failure sticks in row, so later ids add nothing and the rows read before it stay in the
    // list.
    list.error = row.error();
    return list;
}
