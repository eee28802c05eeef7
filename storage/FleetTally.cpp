/*
 * Matches a fleet against its sightings by reduced number. The constructor does all the matching
 * and counting; the other methods only read the sorted lists and the two counters it leaves, so a
 * tally does not follow later changes of its input.
 */
#include "storage/FleetTally.h"

#include "storage/NumberKey.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <algorithm>

namespace {

bool byKey(const FleetLine& a, const FleetLine& b)
{
    // The id breaks ties, since std::sort may otherwise swap two fleet rows with the same key.
    return a.key < b.key || (a.key == b.key && a.fleet.id < b.fleet.id);
}

}

FleetTally::FleetTally(const QList<FleetNumber>& fleet, const QList<FleetSighting>& sighted)
{
    // Holds pointers into sighted, good only within the constructor; an unknown key yields a null
    // pointer.
    QHash<QString, const FleetSighting*> sightedByKey;
    for (const FleetSighting& number : sighted)
        sightedByKey.insert(number.key, &number);
    QSet<QString> fleetKeys;
    m_lines.reserve(fleet.size());
    for (const FleetNumber& number : fleet) {
        FleetLine line;
        line.fleet = number;
        line.key = NumberKey::reduce(number.number);
        fleetKeys.insert(line.key);
        // Two fleet rows with the same key both count as seen.
        if (const FleetSighting* found = sightedByKey.value(line.key)) {
            line.seen = true;
            line.sighted = *found;
            ++m_seen;
            m_photographed += found->photographedSightings > 0;
        }
        m_lines.append(line);
    }
    std::sort(m_lines.begin(), m_lines.end(), byKey);
    for (const FleetSighting& number : sighted)
        if (!fleetKeys.contains(number.key))
            m_outside.append(number);
    std::sort(m_outside.begin(), m_outside.end(),
        [](const FleetSighting& a, const FleetSighting& b) { return a.key < b.key; });
}

int FleetTally::percent() const
{
    // 87 of 119 gives 8700 / 119 = 73; an empty fleet gives 0 instead of dividing by zero.
    return m_lines.isEmpty() ? 0 : int(qint64(m_seen) * 100 / m_lines.size());
}

QStringList FleetTally::missing() const
{
    QStringList numbers;
    for (const FleetLine& line : m_lines)
        if (!line.seen)
            numbers.append(line.fleet.number);
    return numbers;
}

QStringList FleetTally::outsideNumbers() const
{
    QStringList numbers;
    for (const FleetSighting& number : m_outside)
        numbers.append(number.number);
    return numbers;
}

QString FleetTally::header(const QString& seriesName) const
{
    return QObject::tr("%1: %2 von %3 gesehen (%4 %), %5 mit Bild")
        .arg(seriesName, QString::number(m_seen), QString::number(fleetSize()), QString::number(percent()),
            QString::number(m_photographed));
}
