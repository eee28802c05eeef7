/*
 * Supplies the editors for the fleet table's cells: a combo box for the status column, and the
 * base class's line edit, limited in length, for the rest. What the combo box passes to and from
 * the model is its index.
 */
#include "ui/dialogs/FleetItemDelegate.h"

#include "storage/FleetRows.h"
#include "ui/dialogs/FleetTableModel.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const int NoteLength = 200;

bool isStatus(const QModelIndex& index)
{
    return index.column() == FleetTableModel::Status;
}

}

FleetItemDelegate::FleetItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* FleetItemDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!isStatus(index)) {
        // The base class picks the editor by the type of the cell's edit value; text gives a
        // QLineEdit.
        auto* line = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (line)
            line->setMaxLength(NoteLength);
        return line;
    }
    auto* box = new QComboBox(parent);
    // Added in ascending order, so index 1 is status 1; setEditorData and setModelData rely on
    // this.
    for (int status = 0; status < FleetNumber::StatusCount; ++status)
        box->addItem(FleetNumber::statusText(status));
    return box;
}

void FleetItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor); box && isStatus(index))
        box->setCurrentIndex(index.data(Qt::EditRole).toInt());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void FleetItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor); box && isStatus(index))
        model->setData(index, box->currentIndex(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}
