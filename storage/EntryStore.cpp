/*
 * Writes sightings to loc_seen with bound values, either one statement per call or through Insert,
 * which keeps one prepared query for a run of rows. Both ways of inserting share InsertEntry, so a
 * change to its markers must be followed in the named list and in the positional array. No
 * function here opens a transaction; grouping writes is left to the caller.
 */
#include "storage/EntryStore.h"

#include <QSqlError>

#include <iterator>

namespace {

const char* InsertEntry = "INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, startdate, locseendate) "
                          "VALUES (:num, :lsid, :ort, :kmt, :sdate, :lsdate) ";
const char* UpdateEntry
    = "UPDATE loc_seen SET nummer = :num, ort = :ort, kommentar = :kmt,  locseendate = :seend WHERE id = :id";

}

namespace EntryStore {

WriteOutcome insertEntry(int seriesId, const EntryFields& fields, const QDate& startDate)
{
    SqlStatement statement(InsertEntry,
        { { ":num", fields.number }, { ":lsid", seriesId }, { ":ort", fields.place }, { ":kmt", fields.comment },
            { ":sdate", startDate }, { ":lsdate", fields.seenDate } });
    return WriteOutcome::ofInsert(statement);
}

Insert::Insert()
    : m_prepared(m_query.prepare(InsertEntry))
{
}

// The values in the order of their markers in InsertEntry.
WriteOutcome Insert::insert(int seriesId, const EntryFields& fields, const QDate& startDate)
{
    const QVariant values[] = { fields.number, seriesId, fields.place, fields.comment, startDate, fields.seenDate };
    for (int i = 0; i < int(std::size(values)); ++i)
        m_query.bindValue(i, values[i]);
    // A failed prepare in the constructor surfaces here, on each insert, without exec() being
    // tried.
    if (!m_prepared || !m_query.exec())
        return { false, m_query.lastError().text(), 0 };
    return { true, QString(), 1, m_query.lastInsertId().toInt() };
}

// An id that matches no row is no SQL error.
WriteOutcome updateEntry(int entryId, const EntryFields& fields)
{
    SqlStatement statement(UpdateEntry,
        { { ":num", fields.number }, { ":ort", fields.place }, { ":kmt", fields.comment },
            { ":seend", fields.seenDate }, { ":id", entryId } });
    return WriteOutcome::of(statement);
}

}
