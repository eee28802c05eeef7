#pragma once

#include "storage/CatalogRows.h"

#include <QList>
#include <QSqlRelationalTableModel>

// The groups as the group form and the move window list them: by name,
// with the columns each window shows and the headers it gives them.
class GroupTable : public QSqlRelationalTableModel {
    Q_OBJECT
public:
    enum class Shown { NameAndPicture, NameOnly };

    GroupTable(Shown shown, QObject* parent);

    // Lists every group but groupId.
    void leaveOut(int groupId);
    Group groupAt(int row) const;
    // The columns a view of this table hides.
    QList<int> hiddenColumns() const;

private:
    Shown m_shown;
};
