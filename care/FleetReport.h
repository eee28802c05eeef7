#pragma once

#include "care/FleetOverview.h"

#include <QByteArray>
#include <QString>

// What --fleet prints: per series with a fleet its size, how many numbers
// are seen and photographed, the share seen, the numbers not seen and the
// sighted numbers outside the fleet.
namespace FleetReport {

QByteArray json(const FleetOverview& overview);
QString text(const FleetOverview& overview);

}
