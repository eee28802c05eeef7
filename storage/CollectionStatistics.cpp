#include "storage/CollectionStatistics.h"

#include "storage/StatisticsReader.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <numeric>

namespace {

// A number within its series, as the search compares numbers.
quint64 numberOfSeries(int seriesId, int number)
{
    return quint64(quint32(seriesId)) << 32 | quint32(number);
}

// Of several entries of a number on its earliest date, the one saved first
// is its first sighting, so that each number has exactly one.
void markFirstSightings(QList<StatSighting>& sightings)
{
    QHash<quint64, int> earliest;
    for (int i = 0; i < sightings.size(); ++i) {
        const StatSighting& sighting = sightings.at(i);
        if (!sighting.date.isValid())
            continue;
        const quint64 key = numberOfSeries(sighting.seriesId, sighting.number);
        const auto held = earliest.find(key);
        if (held == earliest.end()) {
            earliest.insert(key, i);
            continue;
        }
        const StatSighting& first = sightings.at(*held);
        if (sighting.date < first.date || (sighting.date == first.date && sighting.entryId < first.entryId))
            *held = i;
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
        // Once: the toolkit works the year out from the day number each time.
        const int seenIn = sighting.date.year();
        YearFigures& year = years[seenIn];
        year.year = seenIn;
        ++(sighting.first ? year.first : year.repeat);
        year.pictures += sighting.pictures;
    }
    return years.values();
}

// The sightings' places, indexes into the reader's names until now, become
// indexes into the sorted figures.
QList<PlaceFigures> placesOf(QList<StatSighting>& sightings, const QStringList& names)
{
    QList<int> counts(names.size(), 0);
    for (const StatSighting& sighting : std::as_const(sightings))
        ++counts[sighting.place];
    QList<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return counts.at(a) != counts.at(b) ? counts.at(a) > counts.at(b) : names.at(a) < names.at(b);
    });
    QList<int> rank(names.size());
    QList<PlaceFigures> places;
    places.reserve(names.size());
    for (const int place : std::as_const(order)) {
        rank[place] = int(places.size());
        places.append({ names.at(place), counts.at(place) });
    }
    for (StatSighting& sighting : sightings)
        sighting.place = rank.at(sighting.place);
    return places;
}

// A fleet number is seen when a sighting of its series has the same reduced number.
QHash<int, GroupFigures> fleetsOf(const QList<StatisticsReader::FleetRow>& fleet, const QList<StatSighting>& sightings)
{
    if (fleet.isEmpty())
        return {};
    QHash<quint64, bool> seen;
    for (const StatisticsReader::FleetRow& row : fleet)
        seen.insert(numberOfSeries(row.seriesId, row.number), false);
    for (const StatSighting& sighting : sightings) {
        const auto number = seen.find(numberOfSeries(sighting.seriesId, sighting.number));
        if (number != seen.end())
            *number = true;
    }
    QHash<int, GroupFigures> figures;
    for (const StatisticsReader::FleetRow& row : fleet) {
        GroupFigures& group = figures[row.groupId];
        ++group.fleet;
        group.seen += seen.value(numberOfSeries(row.seriesId, row.number));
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
    statistics.sightings = reader.sightings();
    markFirstSightings(statistics.sightings);
    statistics.years = yearsOf(statistics.sightings, &statistics.undated);
    statistics.places = placesOf(statistics.sightings, reader.places());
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
