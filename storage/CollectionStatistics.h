#pragma once

#include "storage/StatSighting.h"

#include <QList>
#include <QString>

#include <functional>

struct YearFigures {
    int year = 0;
    int first = 0;
    int repeat = 0;
    int pictures = 0;
};

struct PlaceFigures {
    QString place;
    int sightings = 0;
};

struct GroupFigures {
    int groupId = 0;
    QString group;
    int sightings = 0;
    // Fleet numbers of the group's series, and those of them seen.
    int fleet = 0;
    int seen = 0;
};

// The figures of the whole collection or of one group (groupId 0 for all):
// sightings and pictures per year, the places and the groups, each counted
// from one read.
class CollectionStatistics {
public:
    static CollectionStatistics read(int groupId);

    // The first read the database refused; empty when all went through.
    QString error;
    QList<StatSighting> sightings;
    // Ascending.
    QList<YearFigures> years;
    int undated = 0;
    // All places, by sightings descending, then by name; a sighting's
    // place is its index here.
    QList<PlaceFigures> places;
    // In the order of the group column.
    QList<GroupFigures> groups;

    QList<StatSighting> where(const std::function<bool(const StatSighting&)>& wanted) const;
};
