/*
 * Splits the photos into sightings once, then moves single photos between neighbours while keeping
 * each sighting sorted, within its limit and never empty.
 */
#include "ui/dialogs/SightingPlan.h"

#include <algorithm>

SightingPlan::SightingPlan(const QList<QDateTime>& taken, int gapMinutes)
{
    const qint64 gapSeconds = qint64(gapMinutes) * 60;
    for (int photo = 0; photo < taken.size(); ++photo) {
        // The first test also guards at(photo - 1) for photo 0. With a gap of 10 minutes, photos
        // 600 seconds apart stay together and 601 seconds split them.
        const bool startsAnother = m_sightings.isEmpty() || m_sightings.last().size() >= MaxPhotos
            || taken.at(photo - 1).secsTo(taken.at(photo)) > gapSeconds;
        if (startsAnother)
            m_sightings.append(QList<int>());
        m_sightings.last().append(photo);
    }
}

bool SightingPlan::canMove(int sighting, int direction) const
{
    const int target = sighting + direction;
    return target >= 0 && target < count() && m_sightings.at(target).size() < MaxPhotos;
}

bool SightingPlan::move(int photo, int sighting, int direction)
{
    if (!canMove(sighting, direction) || !m_sightings.at(sighting).contains(photo))
        return false;
    QList<int>& target = m_sightings[sighting + direction];
    // Inserted at its sorted place: photo 3 moved into 0, 1, 4 gives 0, 1, 3, 4.
    target.insert(std::lower_bound(target.begin(), target.end(), photo), photo);
    m_sightings[sighting].removeOne(photo);
    if (!m_sightings.at(sighting).isEmpty())
        return false;
    // Later sightings move down by one, so indexes held by the caller are stale after true. False
    // means either a refused move or a sighting that still has photos.
    m_sightings.removeAt(sighting);
    return true;
}
