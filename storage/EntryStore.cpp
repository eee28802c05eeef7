/*
 * Writes rows of loc_seen: each function binds the form's fields to one of the two SQL texts and
 * returns the statement's WriteOutcome.
 */
#include "storage/EntryStore.h"

namespace {

const char* InsertEntry = "INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, startdate, locseendate) "
                          "VALUES (:num, :lsid, :ort, :kmt, :sdate, :lsdate) ";
// The seen date is bound as :seend here but as :lsdate in the insert, so the binding lists are not
// interchangeable.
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

WriteOutcome updateEntry(int entryId, const EntryFields& fields)
{
    SqlStatement statement(UpdateEntry,
        { { ":num", fields.number }, { ":ort", fields.place }, { ":kmt", fields.comment },
            { ":seend", fields.seenDate }, { ":id", entryId } });
    return WriteOutcome::of(statement);
}

}
