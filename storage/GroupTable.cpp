/*
 * Loads table locomotive into a model on construction, sorted by name, and loads it again once a
 * group is left out.
 */
#include "storage/GroupTable.h"

#include <QCoreApplication>
#include <QSqlRecord>

namespace {

enum Column { IdColumn = 0, NameColumn = 1, PictureColumn = 2 };

// Built from an integer only: a filter cannot be bound.
const char* OtherGroupsFilter = "id <> %1";

}

GroupTable::GroupTable(Shown shown, QObject* parent)
    : QSqlRelationalTableModel(parent)
    , m_shown(shown)
{
    setTable("locomotive");
    // setSort() only notes the order; the select() after it fetches the rows.
    setSort(NameColumn, Qt::AscendingOrder);
    select();
    setHeaderData(NameColumn, Qt::Horizontal, QCoreApplication::translate("GroupTable", "Name"));
    if (shown == Shown::NameAndPicture)
        setHeaderData(PictureColumn, Qt::Horizontal, QCoreApplication::translate("GroupTable", "Bild-Datei"));
}

void GroupTable::leaveOut(int groupId)
{
    // For group 7 the filter reads "id <> 7". A further call replaces it, so one group at most is
    // left out.
    setFilter(QString(OtherGroupsFilter).arg(groupId));
    select();
}

Group GroupTable::groupAt(int row) const
{
    return Group::fromRecord(record(row));
}

QList<int> GroupTable::hiddenColumns() const
{
    if (m_shown == Shown::NameOnly)
        return { IdColumn, PictureColumn };
    return { IdColumn };
}
