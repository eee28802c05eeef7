/*
 * Turns query records into plain row structs, looking columns up by name, so their order in the
 * SELECT does not matter. Each fromRecords() passes its list to one shared template, which calls
 * the type's own fromRecord() per record and keeps the order. NULL columns become 0 or an empty
 * text.
 */
#include "storage/EntryRows.h"

#include <QSqlRecord>

namespace {

template <typename Row> QList<Row> rowsOf(const QList<QSqlRecord>& records)
{
    QList<Row> rows;
    rows.reserve(records.size());
    for (const QSqlRecord& record : records)
        rows.append(Row::fromRecord(record));
    return rows;
}

}

QDate Entry::date() const
{
    // Converted on each call from the value kept as read; what cannot be converted gives an
    // invalid date.
    return seenDate.toDate();
}

Entry Entry::fromRecord(const QSqlRecord& record)
{
    Entry entry;
    entry.id = record.value("id").toInt();
    entry.number = record.value("nummer").toString();
    entry.seriesId = record.value("locseenid").toInt();
    entry.place = record.value("ort").toString();
    entry.comment = record.value("kommentar").toString();
    entry.seenDate = record.value("locseendate");
    return entry;
}

QList<Entry> Entry::fromRecords(const QList<QSqlRecord>& records)
{
    return rowsOf<Entry>(records);
}

PictureRow PictureRow::fromRecord(const QSqlRecord& record)
{
    PictureRow picture;
    picture.id = record.value("id").toInt();
    picture.copyPath = record.value("pictAuxPath").toString();
    picture.originalPath = record.value("pictOrigPath").toString();
    picture.height = record.value("pictHeight").toInt();
    picture.width = record.value("pictWidth").toInt();
    picture.entryId = record.value("locpictureid").toInt();
    return picture;
}

QList<PictureRow> PictureRow::fromRecords(const QList<QSqlRecord>& records)
{
    return rowsOf<PictureRow>(records);
}
