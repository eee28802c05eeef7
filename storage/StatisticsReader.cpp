#include "storage/StatisticsReader.h"

#include "storage/SeenDate.h"
#include "storage/SqlStatement.h"
#include "storage/SqliteRows.h"

namespace {

const char* SelectGroups = "SELECT id, name FROM locomotive";
const char* SelectSeries = "SELECT id, locid FROM loc_model";
const char* SelectSightings = "SELECT id, locseenid, nummer, ort, locseendate FROM loc_seen ORDER BY id";
// In the order of the entry ids, as idx_loc_picture_entry hands them out.
// Counted here, not by GROUP BY: SQLite's aggregate per entry takes four
// times as long as the walk itself.
const char* SelectPictures = "SELECT locpictureid FROM loc_picture ORDER BY locpictureid";
const char* SelectFleet = "SELECT seriesid, nummer FROM fleet_number";
const char* FleetTableExists = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'fleet_number'";

}

StatisticsReader::StatisticsReader(int groupId)
    : m_groupId(groupId)
{
    readSeries();
}

QString StatisticsReader::filtered(const char* select, const char* groupColumn) const
{
    const QString text = QString::fromLatin1(select);
    return m_groupId == 0 ? text : text + QString(" WHERE %1 = :group").arg(QLatin1String(groupColumn));
}

void StatisticsReader::readSeries()
{
    SqliteRows rows(SelectSeries);
    while (rows.next())
        m_seriesGroups.insert(int(rows.integer(0)), int(rows.integer(1)));
    keep(rows.error());
}

QList<StatisticsReader::GroupRow> StatisticsReader::groups()
{
    SqlStatement read(
        filtered(SelectGroups, "id") + " ORDER BY name, id", { { ":group", m_groupId } }, SqlStatement::ForwardOnly);
    QList<GroupRow> rows;
    while (read.query().next())
        rows.append({ read.query().value(0).toInt(), read.query().value(1).toString() });
    keep(read.error());
    return rows;
}

QList<StatSighting> StatisticsReader::sightings()
{
    SqliteRows rows(SelectSightings);
    QList<StatSighting> sightings;
    while (rows.next()) {
        StatSighting sighting;
        sighting.seriesId = int(rows.integer(1));
        sighting.groupId = groupOf(sighting.seriesId);
        if (!wanted(sighting.groupId))
            continue;
        sighting.entryId = int(rows.integer(0));
        sighting.number = m_numbers.id(rows.bytes(2));
        sighting.place = m_places.id(rows.bytes(3));
        sighting.date = SeenDate::parsed(rows.bytes(4));
        sightings.append(sighting);
    }
    keep(rows.error());
    countPictures(sightings);
    return sightings;
}

// Both walks go by entry id: one pass matches them.
void StatisticsReader::countPictures(QList<StatSighting>& sightings)
{
    SqliteRows rows(SelectPictures);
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

QList<StatisticsReader::FleetRow> StatisticsReader::fleet()
{
    if (!hasFleetTable())
        return {};
    SqliteRows rows(SelectFleet);
    QList<FleetRow> fleet;
    while (rows.next()) {
        const int seriesId = int(rows.integer(0));
        const int groupId = groupOf(seriesId);
        if (wanted(groupId))
            fleet.append({ seriesId, groupId, m_numbers.id(rows.bytes(1)) });
    }
    keep(rows.error());
    return fleet;
}

bool StatisticsReader::hasFleetTable()
{
    SqlStatement read(FleetTableExists);
    keep(read.error());
    return read.query().next() && read.query().value(0).toInt() > 0;
}

void StatisticsReader::keep(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
}
