#pragma once

#include "storage/WriteOutcome.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// What the entry form writes of an entry, cut to the lengths below.
struct EntryFields {
    QString number;
    QString place;
    QString comment;
    // A QDate, or the stored value of an entry without a valid date, kept.
    QVariant seenDate;
};

// The writes of table loc_seen, made by the entry form.
namespace EntryStore {

// Two characters below the declared column widths, in UTF-16 units.
inline constexpr int NumberLength = 18;
inline constexpr int PlaceLength = 38;
inline constexpr int CommentLength = 198;

// The new entry's id is the outcome's insertedId.
WriteOutcome insertEntry(int seriesId, const EntryFields& fields, const QDate& startDate);
// Number, place, comment and seen date; series and start date stay.
WriteOutcome updateEntry(int entryId, const EntryFields& fields);

// insertEntry() for many entries in a row: the statement is prepared once.
class Insert {
public:
    Insert();
    WriteOutcome insert(int seriesId, const EntryFields& fields, const QDate& startDate);

private:
    QSqlQuery m_query;
    bool m_prepared = false;
};

}
