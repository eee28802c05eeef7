/*
 * Collects groups, sightings and fleet numbers for the statistics, holding them to one group or to
 * the whole collection. The constructor loads the map from series to group first, because
 * sightings() and fleet() filter by it in code rather than in SQL. Sightings come from id spans
 * read in parallel, then merged one after another on the calling thread, so the shared number and
 * place tables need no lock. A second call of sightings() would add to the group counts again.
 */
#include "storage/StatisticsReader.h"

#include "pictures/BackgroundWork.h"
#include "storage/SqlStatement.h"
#include "storage/SqliteHandle.h"
#include "storage/SqliteRows.h"

#include <QSqlDatabase>
#include <QThread>

namespace {

const char* SelectGroups = "SELECT id, name FROM locomotive";
const char* SelectSeries = "SELECT id, locid FROM loc_model";
const char* SelectFleet = "SELECT seriesid, nummer FROM fleet_number";
const char* FleetTableExists = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'fleet_number'";

}

StatisticsReader::StatisticsReader(int groupId)
{
    m_filter.groupId = groupId;
    readSeries();
}

QString StatisticsReader::filtered(const char* select, const char* groupColumn) const
{
    const QString text = QString::fromLatin1(select);
    return m_filter.groupId == 0 ? text : text + QString(" WHERE %1 = :group").arg(QLatin1String(groupColumn));
}

void StatisticsReader::readSeries()
{
    SqliteRows rows(SelectSeries);
    while (rows.next())
        m_filter.seriesGroups.insert(int(rows.integer(0)), int(rows.integer(1)));
    keep(rows.error());
}

QList<StatisticsReader::GroupRow> StatisticsReader::groups()
{
    SqlStatement read(filtered(SelectGroups, "id") + " ORDER BY name, id", { { ":group", m_filter.groupId } },
        SqlStatement::ForwardOnly);
    QList<GroupRow> rows;
    while (read.query().next())
        rows.append({ read.query().value(0).toInt(), read.query().value(1).toString() });
    keep(read.error());
    return rows;
}

// Spans of about PartEntries ids, one per core at most.
QList<EntrySpan> StatisticsReader::spans()
{
    QString error;
    const EntrySpan all = EntrySpan::ofCollection(&error);
    keep(error);
    const qint64 cores = qBound(1, QThread::idealThreadCount(), MaxParts);
    // A width of 12000 gives 12000 / 5000 + 1 = 3 parts, or 2 on two cores; anything below 5000
    // stays a single part.
    return all.split(qBound(qint64(1), all.width() / PartEntries + 1, cores));
}

// One span is read here; several each on a thread of their own.
QList<StatSighting> StatisticsReader::sightings()
{
    const QList<EntrySpan> parts = spans();
    QList<StatSighting> sightings;
    if (parts.size() == 1) {
        adopt(StatisticsPart::read(SqliteHandle::of(QSqlDatabase::database()), parts.first(), m_filter), sightings);
        return sightings;
    }
    const QString file = QSqlDatabase::database().databaseName();
    QList<QFuture<StatisticsPart>> reads;
    // Each task captures copies of the file name, span and filter, so no thread touches the reader
    // itself.
    for (const EntrySpan& span : parts)
        reads.append(BackgroundWork::run(BackgroundWork::Priority::Awaited,
            [file, span, filter = m_filter] { return StatisticsPart::readOwn(file, span, filter); }));
    // Taken in the order of the spans, whichever finishes first; takeResult() waits for its part.
    for (QFuture<StatisticsPart>& read : reads)
        adopt(read.takeResult(), sightings);
    return sightings;
}

// A part's numbers and places become the reader's own.
void StatisticsReader::adopt(StatisticsPart&& part, QList<StatSighting>& sightings)
{
    keep(part.error);
    QList<int> numbers;
    for (const QString& number : part.numbers.numbers())
        numbers.append(m_numbers.idOfNumber(number));
    // Position is the part's id, value the reader's. If the part has Bern 0 and Chur 1 while the
    // reader knows only Chur as 0, the list becomes 1, 0.
    QList<int> places;
    for (const QString& place : part.places.texts())
        places.append(m_places.id(place.toUtf8()));
    for (StatSighting& sighting : part.sightings) {
        sighting.number = numbers.at(sighting.number);
        sighting.place = places.at(sighting.place);
    }
    sightings.append(std::move(part.sightings));
    // Added, not assigned: a group's sightings can lie in several spans, so 3 in one and 4 in
    // another make 7.
    for (auto group = part.groupSightings.cbegin(); group != part.groupSightings.cend(); ++group)
        m_groupSightings[group.key()] += group.value();
}

QList<StatisticsReader::FleetRow> StatisticsReader::fleet()
{
    if (!hasFleetTable())
        return {};
    SqliteRows rows(SelectFleet);
    QList<FleetRow> fleet;
    while (rows.next()) {
        const int seriesId = int(rows.integer(0));
        // A series missing from the map gets group 0, which passes only when the whole collection
        // is read.
        const int groupId = m_filter.groupOf(seriesId);
        if (m_filter.wants(groupId))
            fleet.append({ seriesId, groupId, m_numbers.id(rows.bytes(1)) });
    }
    keep(rows.error());
    return fleet;
}

bool StatisticsReader::hasFleetTable()
{
    SqlStatement read(FleetTableExists);
    keep(read.error());
    // After a refused read next() is false, so fleet() comes back empty with the error kept.
    return read.query().next() && read.query().value(0).toInt() > 0;
}

void StatisticsReader::keep(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
}
