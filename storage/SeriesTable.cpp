/*
 * Fills a model with the loc_model rows of one group, ordered by name. The constructor sets table
 * and sort, then refresh() filters on the stored group id and selects, so calling it again picks
 * up rows written since.
 */
#include "storage/SeriesTable.h"

#include <QCoreApplication>
#include <QSqlRecord>

namespace {

enum Column { IdColumn = 0, NameColumn = 1, GroupColumn = 2 };

// Built from an integer only: a filter cannot be bound.
const char* GroupFilter = "locid = %1";

}

SeriesTable::SeriesTable(int groupId, QObject* parent)
    : QSqlRelationalTableModel(parent)
    , m_groupId(groupId)
{
    setTable("loc_model");
    setSort(NameColumn, Qt::AscendingOrder);
    refresh();
    setHeaderData(IdColumn, Qt::Horizontal, QCoreApplication::translate("SeriesTable", "Id"));
    setHeaderData(NameColumn, Qt::Horizontal, QCoreApplication::translate("SeriesTable", "Name"));
}

void SeriesTable::refresh()
{
    setFilter(QString(GroupFilter).arg(m_groupId));
    select();
}

Series SeriesTable::seriesAt(int row) const
{
    return Series::fromRecord(record(row));
}

QList<int> SeriesTable::hiddenColumns() const
{
    // The filter gives the listed rows one and the same group id.
    return { GroupColumn };
}
