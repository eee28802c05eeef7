#pragma once

#include <QDateTime>
#include <QList>

// Which photos of a photo day make one sighting: photos in the order of
// their camera dates, split where one was taken more than the gap after
// the one before, and after every sixth. Photos are their indexes in that
// order; a sighting keeps its photos in it.
class SightingPlan {
public:
    static constexpr int MaxPhotos = 6;

    SightingPlan() = default;
    SightingPlan(const QList<QDateTime>& taken, int gapMinutes);

    int count() const { return m_sightings.size(); }
    const QList<int>& photos(int sighting) const { return m_sightings.at(sighting); }

    // direction -1 is the sighting before, +1 the one after; it must exist
    // and have room.
    bool canMove(int sighting, int direction) const;
    // Answers whether the photo's sighting emptied and went.
    bool move(int photo, int sighting, int direction);

private:
    QList<QList<int>> m_sightings;
};
