#pragma once

#include <QDate>
#include <QString>

// A number that a series has or had in service: a row of table
// fleet_number.
struct FleetNumber {
    enum Status { InService = 0, Stored = 1, Withdrawn = 2 };

    int id = 0;
    int seriesId = 0;
    QString number;
    int status = InService;
    QString note;

    // "im Einsatz", "abgestellt", "ausgemustert".
    static QString statusText(int status);
    static constexpr int StatusCount = 3;
};

// The sightings of a series whose numbers reduce alike, as one number.
struct FleetSighting {
    // The reduced form the sightings share.
    QString key;
    // As the latest sighting spells it.
    QString number;
    // That sighting, whose number view shows them all.
    int latestEntryId = 0;
    int sightings = 0;
    // The earliest and latest valid seen dates; invalid when none is.
    QDate first;
    QDate last;
    int pictures = 0;
    // Sightings with at least one picture row.
    int photographedSightings = 0;
};

// A series with at least one fleet row, with its group's name.
struct FleetSeries {
    int id = 0;
    QString name;
    QString group;
};
