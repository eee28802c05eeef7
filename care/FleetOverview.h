#pragma once

#include "storage/FleetRows.h"
#include "storage/FleetTally.h"

#include <QList>
#include <QString>

// Every series with a fleet, each held against its sightings, in the order
// of the group column and the query dialog: what --fleet reports and the
// gallery prints.
struct FleetOverview {
    struct Entry {
        FleetSeries series;
        FleetTally tally;
    };

    QList<Entry> series;
    // The driver's text of the first read that failed; empty when all went.
    QString error;

    static FleetOverview read();
};
