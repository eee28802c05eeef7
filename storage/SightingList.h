#pragma once

#include "storage/StatSighting.h"

#include <QList>
#include <QString>
#include <QVariant>

// The sightings behind a bar of the statistics with their texts, read by
// their ids when the bar is clicked.
struct SightingList {
    struct Row {
        int entryId = 0;
        QString number;
        QString series;
        QString place;
        // As stored, for an entry without a valid date.
        QVariant storedDate;
        QDate date;
    };

    // In the order of the sightings; one no longer there is left out.
    static SightingList read(const QList<StatSighting>& sightings);

    QList<Row> rows;
    // The database's refusal; empty when all went through.
    QString error;
};
