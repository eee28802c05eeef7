#pragma once

#include "storage/NumberKey.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One locomotive number of one series: its sightings whose numbers reduce
// alike, taken together.
struct SightedNumber {
    // NumberKey::reduce() of the number.
    QString key;
    // As its latest sighting spells it.
    QString number;
    // That sighting; the number view is opened from it.
    int latestEntryId = 0;
    int seriesId = 0;
    QString series;
    QString group;
    int sightings = 0;
    // Invalid when no sighting has a valid seen date.
    QDate lastSeen;
    // Picture rows of all its sightings.
    int pictures = 0;
};

// Every number of the collection once per series, read in two statements
// and kept in the order the search lists them: by reduced number, then
// series name. A search among them costs the same at any size of the
// collection, unless it has a wildcard. Sightings of a series that is gone
// are left out: nothing else shows them either.
class SightedNumbers {
public:
    // Nothing when the database refused a read; error then holds the
    // driver's text.
    static std::optional<SightedNumbers> read(QString* error);

    struct Found {
        // The first of them, at most as many as asked for.
        QList<SightedNumber> numbers;
        // How many match in all.
        int total = 0;
    };
    // A negative limit hands out every match.
    Found find(const NumberKey::Pattern& pattern, int limit) const;

private:
    using Iterator = QList<SightedNumber>::const_iterator;

    void sort();
    std::pair<Iterator, Iterator> startingWith(const QString& prefix) const;

    QList<SightedNumber> m_numbers;
};
