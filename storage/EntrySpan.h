#pragma once

#include <QList>
#include <QString>

// A span of entry ids, first to last inclusive; the reads that walk tens
// of thousands of entries cut the collection's span into parts that are
// read on several cores at once.
struct EntrySpan {
    qint64 first = 0;
    qint64 last = -1;

    // From the lowest to the highest id of loc_seen; empty when the table is
    // empty. A refused read sets error to SQLite's text.
    static EntrySpan ofCollection(QString* error);

    bool isEmpty() const { return last < first; }
    qint64 width() const { return isEmpty() ? 0 : last - first + 1; }
    // `parts` spans of (nearly) equal width that together make this one.
    QList<EntrySpan> split(qint64 parts) const;
};
