#include "storage/CollectionStatistics.h"

#include "storage/NumberKey.h"
#include "storage/SeenDate.h"
#include "storage/StatisticsReader.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

// A number within its series, as the search compares numbers.
using NumberOfSeries = QPair<int, QString>;

QList<StatSighting> sightingsOf(StatisticsReader& reader)
{
    const QList<StatisticsReader::SightingRow> rows = reader.sightings();
    const QHash<int, int> pictures = reader.pictureCounts();
    QList<StatSighting> sightings;
    sightings.reserve(rows.size());
    for (const StatisticsReader::SightingRow& row : rows)
        sightings.append({ row.entryId, row.seriesId, row.groupId, row.number, row.series, row.place, row.seenDate,
            SeenDate::parsed(row.seenDate), false, pictures.value(row.entryId) });
    return sightings;
}

// Of several entries of a number on its earliest date, the one saved first
// is its first sighting, so that each number has exactly one.
void markFirstSightings(QList<StatSighting>& sightings)
{
    QHash<NumberOfSeries, int> earliest;
    for (int i = 0; i < sightings.size(); ++i) {
        const StatSighting& sighting = sightings.at(i);
        if (!sighting.date.isValid())
            continue;
        const NumberOfSeries key(sighting.seriesId, NumberKey::reduce(sighting.number));
        const auto found = earliest.constFind(key);
        if (found == earliest.constEnd()) {
            earliest.insert(key, i);
            continue;
        }
        const StatSighting& held = sightings.at(*found);
        if (sighting.date < held.date || (sighting.date == held.date && sighting.entryId < held.entryId))
            earliest.insert(key, i);
    }
    for (const int index : std::as_const(earliest))
        sightings[index].first = true;
}

QList<YearFigures> yearsOf(const QList<StatSighting>& sightings, int* undated)
{
    QMap<int, YearFigures> years;
    for (const StatSighting& sighting : sightings) {
        if (!sighting.date.isValid()) {
            ++*undated;
            continue;
        }
        YearFigures& year = years[sighting.date.year()];
        year.year = sighting.date.year();
        ++(sighting.first ? year.first : year.repeat);
        year.pictures += sighting.pictures;
    }
    return years.values();
}

QList<PlaceFigures> placesOf(const QList<StatSighting>& sightings)
{
    QHash<QString, int> counts;
    for (const StatSighting& sighting : sightings)
        ++counts[sighting.place];
    QList<PlaceFigures> places;
    places.reserve(counts.size());
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        places.append({ it.key(), it.value() });
    std::sort(places.begin(), places.end(), [](const PlaceFigures& a, const PlaceFigures& b) {
        return a.sightings != b.sightings ? a.sightings > b.sightings : a.place < b.place;
    });
    return places;
}

// A fleet number is seen when a sighting of its series has the same reduced number.
QHash<int, GroupFigures> fleetsOf(const QList<StatisticsReader::FleetRow>& fleet, const QList<StatSighting>& sightings)
{
    QSet<NumberOfSeries> seen;
    for (const StatSighting& sighting : sightings)
        seen.insert(NumberOfSeries(sighting.seriesId, NumberKey::reduce(sighting.number)));
    QHash<int, GroupFigures> figures;
    for (const StatisticsReader::FleetRow& row : fleet) {
        GroupFigures& group = figures[row.groupId];
        ++group.fleet;
        group.seen += seen.contains(NumberOfSeries(row.seriesId, NumberKey::reduce(row.number)));
    }
    return figures;
}

QList<GroupFigures> groupsOf(StatisticsReader& reader, const QList<StatSighting>& sightings)
{
    const QList<StatisticsReader::GroupRow> names = reader.groups();
    QHash<int, int> counts;
    for (const StatSighting& sighting : sightings)
        ++counts[sighting.groupId];
    const QHash<int, GroupFigures> fleets = fleetsOf(reader.fleet(), sightings);
    QList<GroupFigures> groups;
    for (const StatisticsReader::GroupRow& name : names) {
        const GroupFigures fleetFigures = fleets.value(name.id);
        groups.append({ name.id, name.name, counts.value(name.id), fleetFigures.fleet, fleetFigures.seen });
    }
    return groups;
}

}

CollectionStatistics CollectionStatistics::read(int groupId)
{
    StatisticsReader reader(groupId);
    CollectionStatistics statistics;
    statistics.sightings = sightingsOf(reader);
    markFirstSightings(statistics.sightings);
    statistics.years = yearsOf(statistics.sightings, &statistics.undated);
    statistics.places = placesOf(statistics.sightings);
    statistics.groups = groupsOf(reader, statistics.sightings);
    statistics.error = reader.error();
    return statistics;
}

QList<StatSighting> CollectionStatistics::where(const std::function<bool(const StatSighting&)>& wanted) const
{
    QList<StatSighting> found;
    std::copy_if(sightings.cbegin(), sightings.cend(), std::back_inserter(found), wanted);
    return found;
}
