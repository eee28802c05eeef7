#include "storage/EntrySpan.h"

#include "storage/SqliteRows.h"

namespace {

// Each in a query of its own, where SQLite finds it at an end of the table:
// both in one query have it walk every row.
const char* SelectEntrySpan = "SELECT (SELECT MIN(id) FROM loc_seen), (SELECT MAX(id) FROM loc_seen)";

}

EntrySpan EntrySpan::ofCollection(QString* error)
{
    EntrySpan span;
    SqliteRows rows(SelectEntrySpan);
    if (rows.next() && !rows.isNull(0))
        span = { rows.integer(0), rows.integer(1) };
    if (!rows.error().isEmpty())
        *error = rows.error();
    return span;
}

QList<EntrySpan> EntrySpan::split(qint64 parts) const
{
    QList<EntrySpan> spans;
    for (qint64 part = 0; part < parts && !isEmpty(); ++part)
        spans.append({ first + width() * part / parts, first + width() * (part + 1) / parts - 1 });
    return spans;
}
