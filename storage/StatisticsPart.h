#pragma once

#include "storage/EntrySpan.h"
#include "storage/NumberIds.h"
#include "storage/StatSighting.h"
#include "storage/TextIds.h"

#include <QHash>
#include <QList>
#include <QString>

struct sqlite3;

// The entries of one span of entry ids as the statistics count them, with
// their picture counts: the spans of a large collection are read on
// several cores at once, each on a connection of its own. Numbers and
// places are ids of this part's own until the reader takes them over.
struct StatisticsPart {
    // The series' groups, and the group counted: 0 for every group.
    struct Filter {
        QHash<int, int> seriesGroups;
        int groupId = 0;

        // 0 for a series that is gone.
        int groupOf(int seriesId) const { return seriesGroups.value(seriesId); }
        bool wants(int group) const { return groupId == 0 || group == groupId; }
    };

    // On a connection the caller holds.
    static StatisticsPart read(sqlite3* db, EntrySpan span, const Filter& filter);
    // On a read-only connection of its own on the file, for another thread.
    static StatisticsPart readOwn(const QString& file, EntrySpan span, const Filter& filter);

    // By entry id.
    QList<StatSighting> sightings;
    NumberIds numbers;
    TextIds places;
    // The sightings read, by group id.
    QHash<int, int> groupSightings;
    // SQLite's text of the first refused read; empty when all went through.
    QString error;

private:
    void readSightings(sqlite3* db, EntrySpan span, const Filter& filter);
    void countPictures(sqlite3* db, EntrySpan span);
    void keep(const QString& failure);
};
