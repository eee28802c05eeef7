#pragma once

#include "storage/EntryRows.h"

#include <QList>
#include <QSqlRelationalTableModel>

// The pictures of one entry as the entry form lists them, in the order
// they were stored, with the two paths shown.
class PictureTable : public QSqlRelationalTableModel {
    Q_OBJECT
public:
    PictureTable(int entryId, QObject* parent);

    // Lists the pictures of entryId, read again.
    void showEntry(int entryId);
    PictureRow pictureAt(int row) const;
    // The columns a view of this table hides.
    QList<int> hiddenColumns() const;
    // The column of the copy's path, short and always of one form.
    int copyPathColumn() const;
};
