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

bool seenEarlier(const StatSighting& a, const StatSighting& b)
{
    return a.date < b.date || (a.date == b.date && a.entryId < b.entryId);
}

// Every number seen (numberOfSeries()) with the index of its first
// sighting, or -1 when none of its entries has a valid date. Of several
// entries of a number on its earliest date, the one saved first is its
// first sighting, so that each number has exactly one.
using SeenNumbers = QHash<quint64, int>;

SeenNumbers seenNumbers(const QList<StatSighting>& sightings)
{
    SeenNumbers seen;
    for (int i = 0; i < sightings.size(); ++i) {
        const StatSighting& sighting = sightings.at(i);
        const int dated = sighting.date.isValid() ? i : -1;
        const quint64 key = numberOfSeries(sighting.seriesId, sighting.number);
        const auto held = seen.find(key);
        if (held == seen.end())
            seen.insert(key, dated);
        else if (dated >= 0 && (*held < 0 || seenEarlier(sighting, sightings.at(*held))))
            *held = i;
    }
    return seen;
}

void markFirstSightings(QList<StatSighting>& sightings, const SeenNumbers& seen)
{
    for (const int index : seen)
        if (index >= 0)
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
QHash<int, GroupFigures> fleetsOf(const QList<StatisticsReader::FleetRow>& fleet, const SeenNumbers& seen)
{
    QHash<int, GroupFigures> figures;
    for (const StatisticsReader::FleetRow& row : fleet) {
        GroupFigures& group = figures[row.groupId];
        ++group.fleet;
        group.seen += seen.contains(numberOfSeries(row.seriesId, row.number));
    }
    return figures;
}

QList<GroupFigures> groupsOf(StatisticsReader& reader, const SeenNumbers& seen)
{
    const QList<StatisticsReader::GroupRow> names = reader.groups();
    const QHash<int, int>& counts = reader.groupSightings();
    const QHash<int, GroupFigures> fleets = fleetsOf(reader.fleet(), seen);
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
    const SeenNumbers seen = seenNumbers(statistics.sightings);
    markFirstSightings(statistics.sightings, seen);
    statistics.years = yearsOf(statistics.sightings, &statistics.undated);
    statistics.places = placesOf(statistics.sightings, reader.places());
    statistics.groups = groupsOf(reader, seen);
    statistics.error = reader.error();
    return statistics;
}

QList<StatSighting> CollectionStatistics::where(const std::function<bool(const StatSighting&)>& wanted) const
{
    QList<StatSighting> found;
    std::copy_if(sightings.cbegin(), sightings.cend(), std::back_inserter(found), wanted);
    return found;
}
