#include "storage/StatisticsReader.h"

#include "storage/SqlStatement.h"

namespace {

const char* SelectGroups = "SELECT id, name FROM locomotive";
const char* SelectSightings
    = "SELECT e.id, e.locseenid, m.locid, e.nummer, m.modelname, e.ort, e.locseendate FROM loc_seen e "
      "LEFT JOIN loc_model m ON m.id = e.locseenid";
const char* SelectAllPictureCounts = "SELECT locpictureid, COUNT(*) FROM loc_picture GROUP BY locpictureid";
const char* SelectPictureCounts = "SELECT p.locpictureid, COUNT(*) FROM loc_picture p "
                                  "JOIN loc_seen e ON e.id = p.locpictureid JOIN loc_model m ON m.id = e.locseenid";
const char* SelectFleet
    = "SELECT f.seriesid, m.locid, f.nummer FROM fleet_number f JOIN loc_model m ON m.id = f.seriesid";
const char* FleetTableExists = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'fleet_number'";

}

StatisticsReader::StatisticsReader(int groupId)
    : m_groupId(groupId)
{
}

QString StatisticsReader::filtered(const char* select, const char* groupColumn) const
{
    const QString text = QString::fromLatin1(select);
    return m_groupId == 0 ? text : text + QString(" WHERE %1 = :group").arg(QLatin1String(groupColumn));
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

QList<StatisticsReader::SightingRow> StatisticsReader::sightings()
{
    SqlStatement read(filtered(SelectSightings, "m.locid"), { { ":group", m_groupId } }, SqlStatement::ForwardOnly);
    QList<SightingRow> rows;
    QSqlQuery& query = read.query();
    while (query.next())
        rows.append({ query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(), query.value(3).toString(),
            query.value(4).toString(), query.value(5).toString(), query.value(6) });
    keep(read.error());
    return rows;
}

QHash<int, int> StatisticsReader::pictureCounts()
{
    const QString text = m_groupId == 0 ? QString(SelectAllPictureCounts)
                                        : filtered(SelectPictureCounts, "m.locid") + " GROUP BY p.locpictureid";
    SqlStatement read(text, { { ":group", m_groupId } }, SqlStatement::ForwardOnly);
    QHash<int, int> counts;
    while (read.query().next())
        counts.insert(read.query().value(0).toInt(), read.query().value(1).toInt());
    keep(read.error());
    return counts;
}

QList<StatisticsReader::FleetRow> StatisticsReader::fleet()
{
    if (!hasFleetTable())
        return {};
    SqlStatement read(filtered(SelectFleet, "m.locid"), { { ":group", m_groupId } }, SqlStatement::ForwardOnly);
    QList<FleetRow> rows;
    while (read.query().next())
        rows.append({ read.query().value(0).toInt(), read.query().value(1).toInt(), read.query().value(2).toString() });
    keep(read.error());
    return rows;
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
