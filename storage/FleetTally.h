#pragma once

#include "storage/FleetRows.h"

#include <QList>
#include <QString>
#include <QStringList>

// A fleet row with the sightings of its number, when there are any.
struct FleetLine {
    FleetNumber fleet;
    QString key;
    bool seen = false;
    FleetSighting sighted;
};

// A series' fleet held against its sightings: a sighting belongs to a fleet
// number when their reduced forms are equal. Lines and the numbers outside
// the fleet come in their reduced order.
class FleetTally {
public:
    FleetTally(const QList<FleetNumber>& fleet, const QList<FleetSighting>& sighted);

    const QList<FleetLine>& lines() const { return m_lines; }
    // Sighted numbers that no fleet row names.
    const QList<FleetSighting>& outside() const { return m_outside; }

    int fleetSize() const { return int(m_lines.size()); }
    int seen() const { return m_seen; }
    // Fleet numbers with at least one sighting that has a picture row.
    int photographed() const { return m_photographed; }
    // Seen as a share of the fleet, rounded down.
    int percent() const;
    // The fleet numbers never seen, as the fleet spells them.
    QStringList missing() const;
    QStringList outsideNumbers() const;
    // "Re 460: 87 von 119 gesehen (73 %), 80 mit Bild"
    QString header(const QString& seriesName) const;

private:
    QList<FleetLine> m_lines;
    QList<FleetSighting> m_outside;
    int m_seen = 0;
    int m_photographed = 0;
};
