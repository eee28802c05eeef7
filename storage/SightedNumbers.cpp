#include "storage/SightedNumbers.h"

#include "storage/SqlStatement.h"

#include <QSqlQuery>

#include <QHash>
#include <QSqlError>
#include <QVariant>

#include <algorithm>

namespace {

const char* SeriesWithGroups
    = "SELECT m.id, m.modelname, g.name FROM loc_model m LEFT JOIN locomotive g ON g.id = m.locid";
// The picture count of each sighting is read from the pictures' index of
// their entry.
const char* Sightings = "SELECT s.id, s.nummer, s.locseenid, s.locseendate, "
                        "(SELECT COUNT(*) FROM loc_picture p WHERE p.locpictureid = s.id) FROM loc_seen s";

struct Names {
    QString series;
    QString group;
};

// Whether a sighting of that date and id comes after the latest one so
// far: a valid date before none, then by date, then the later entry.
bool isLater(const QDate& date, int id, const QDate& latestDate, int latestId)
{
    if (date.isValid() != latestDate.isValid())
        return date.isValid();
    if (date != latestDate)
        return date > latestDate;
    return id > latestId;
}

void addSighting(SightedNumber& number, int id, const QString& spelling, const QDate& date, int pictures)
{
    if (number.sightings == 0 || isLater(date, id, number.lastSeen, number.latestEntryId)) {
        number.number = spelling;
        number.latestEntryId = id;
        number.lastSeen = date;
    }
    ++number.sightings;
    number.pictures += pictures;
}

bool comesBefore(const SightedNumber& a, const SightedNumber& b)
{
    if (a.key != b.key)
        return a.key < b.key;
    if (a.series != b.series)
        return a.series < b.series;
    if (a.group != b.group)
        return a.group < b.group;
    return a.seriesId < b.seriesId;
}

// True when the database refused the statement or its walk; error then
// holds the driver's text.
bool refused(const QSqlQuery& query, QString* error)
{
    if (!query.lastError().isValid())
        return false;
    *error = query.lastError().text();
    return true;
}

}

std::optional<SightedNumbers> SightedNumbers::read(QString* error)
{
    QHash<int, Names> names;
    SqlStatement series(SeriesWithGroups);
    while (series.ok() && series.query().next())
        names.insert(series.query().value(0).toInt(),
            { series.query().value(1).toString(), series.query().value(2).toString() });
    if (refused(series.query(), error))
        return std::nullopt;

    SightedNumbers sighted;
    QHash<std::pair<int, QString>, int> positions;
    // Forward only: the rows are walked once, and the driver need not keep
    // tens of thousands of them besides.
    QSqlQuery query;
    query.setForwardOnly(true);
    const bool ok = query.exec(Sightings);
    while (ok && query.next()) {
        const int seriesId = query.value(2).toInt();
        const auto seriesNames = names.constFind(seriesId);
        if (seriesNames == names.cend())
            continue;
        const QString spelling = query.value(1).toString();
        const std::pair<int, QString> identity(seriesId, NumberKey::reduce(spelling));
        auto position = positions.constFind(identity);
        if (position == positions.cend()) {
            position = positions.insert(identity, int(sighted.m_numbers.size()));
            sighted.m_numbers.append(
                { identity.second, QString(), 0, seriesId, seriesNames->series, seriesNames->group, 0, QDate(), 0 });
        }
        addSighting(sighted.m_numbers[*position], query.value(0).toInt(), spelling, query.value(3).toDate(),
            query.value(4).toInt());
    }
    if (refused(query, error))
        return std::nullopt;
    sighted.sort();
    return sighted;
}

void SightedNumbers::sort()
{
    std::sort(m_numbers.begin(), m_numbers.end(), comesBefore);
}

SightedNumbers::Found SightedNumbers::find(const NumberKey::Pattern& pattern, int limit) const
{
    Found found;
    if (pattern.isEmpty())
        return found;
    const auto [first, last] = startingWith(pattern.prefix());
    if (!pattern.hasWildcard()) {
        found.total = int(last - first);
        found.numbers = QList<SightedNumber>(first, limit < 0 ? last : first + qMin(limit, found.total));
        return found;
    }
    for (Iterator number = first; number != last; ++number) {
        if (!pattern.matches(number->key))
            continue;
        if (limit < 0 || found.total < limit)
            found.numbers.append(*number);
        ++found.total;
    }
    return found;
}

// The numbers in order are sorted by their keys, so those that start with
// a prefix stand together from the first key not below it.
std::pair<SightedNumbers::Iterator, SightedNumbers::Iterator> SightedNumbers::startingWith(const QString& prefix) const
{
    const Iterator first = std::lower_bound(m_numbers.cbegin(), m_numbers.cend(), prefix,
        [](const SightedNumber& number, const QString& key) { return number.key < key; });
    const Iterator last = std::partition_point(
        first, m_numbers.cend(), [&](const SightedNumber& number) { return number.key.startsWith(prefix); });
    return { first, last };
}
