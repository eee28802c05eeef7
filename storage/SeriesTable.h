#pragma once

#include "storage/CatalogRows.h"

#include <QList>
#include <QSqlRelationalTableModel>

// The series of one group as the series form lists them: by name, with
// their ids beside the names.
class SeriesTable : public QSqlRelationalTableModel {
    Q_OBJECT
public:
    SeriesTable(int groupId, QObject* parent);

    // Reads the group's series again.
    void refresh();
    Series seriesAt(int row) const;
    // The columns a view of this table hides.
    QList<int> hiddenColumns() const;

private:
    int m_groupId;
};
