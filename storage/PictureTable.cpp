/*
 * Fills a relational model with the loc_picture rows of one entry, sorted by id. The constructor
 * sets table, relation and sort first, then showEntry() filters and selects; later calls only swap
 * the filter.
 */
#include "storage/PictureTable.h"

#include <QCoreApplication>
#include <QSqlRecord>

namespace {

// Positions in the table itself: the model addresses columns by index, so these must follow the
// column order of loc_picture.
enum Column {
    IdColumn = 0,
    CopyPathColumn = 1,
    OriginalPathColumn = 2,
    HeightColumn = 3,
    WidthColumn = 4,
    EntryColumn = 5
};

// Built from an integer only: a filter cannot be bound.
const char* EntryFilter = "locpictureid = %1";

}

PictureTable::PictureTable(int entryId, QObject* parent)
    : QSqlRelationalTableModel(parent)
{
    setTable("loc_picture");
    // No display column: the entry id stays a plain number.
    setRelation(EntryColumn, QSqlRelation("loc_seen", "id", ""));
    // setSort() only stores the order; the select() in showEntry() applies it.
    setSort(IdColumn, Qt::AscendingOrder);
    showEntry(entryId);
    setHeaderData(CopyPathColumn, Qt::Horizontal, QCoreApplication::translate("PictureTable", "Aktueller Pfad"));
    setHeaderData(
        OriginalPathColumn, Qt::Horizontal, QCoreApplication::translate("PictureTable", "Ursprünglicher Pfad"));
}

void PictureTable::showEntry(int entryId)
{
    setFilter(QString(EntryFilter).arg(entryId));
    select();
}

PictureRow PictureTable::pictureAt(int row) const
{
    return PictureRow::fromRecord(record(row));
}

QList<int> PictureTable::hiddenColumns() const
{
    return { IdColumn, HeightColumn, WidthColumn, EntryColumn };
}

int PictureTable::copyPathColumn() const
{
    return CopyPathColumn;
}
