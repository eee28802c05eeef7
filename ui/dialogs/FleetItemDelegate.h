#pragma once

#include <QStyledItemDelegate>

// The editors of the "Bestand" table: the three states to choose from for
// the status, a line of at most 200 characters for the note.
class FleetItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FleetItemDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
