/*
 * Tallies the fleet numbers of each series against its sightings, in the order the store returns
 * the series; one error text is passed through all reads.
 */
#include "care/FleetOverview.h"

#include "storage/FleetStore.h"

FleetOverview FleetOverview::read()
{
    FleetOverview overview;
    const QList<FleetSeries> all = FleetStore::seriesWithFleet(&overview.error);
    for (const FleetSeries& one : all) {
        const QList<FleetNumber> fleet = FleetStore::numbersOf(one.id, &overview.error);
        const QList<FleetSighting> sighted = FleetStore::sightingsOf(one.id, &overview.error);
        overview.series.append({ one, FleetTally(fleet, sighted) });
    }
    return overview;
}
