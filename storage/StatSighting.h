#pragma once

#include <QDate>

// One entry as the statistics count it. Its texts are read only when it is
// listed (SightingList): the figures of 40,000 entries keep none of them.
struct StatSighting {
    int entryId = 0;
    int seriesId = 0;
    // 0 when the entry's series is gone.
    int groupId = 0;
    // The same for every spelling of one number (NumberIds).
    int number = 0;
    // Where the place stands in CollectionStatistics::places.
    int place = 0;
    // Invalid for an undated entry.
    QDate date;
    // The earliest valid date of its number in its series.
    bool first = false;
    int pictures = 0;
};
