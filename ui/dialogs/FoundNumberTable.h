#pragma once

#include "storage/SightedNumbers.h"

#include <QAbstractTableModel>
#include <QString>

// The rows of the number search: one per number found, then, where there
// is one, a line across all columns: "… und N weitere" beyond the rows
// shown, "Keine Lok mit dieser Nummer" when nothing matched.
class FoundNumberTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Series, Group, Sightings, LastSeen, Pictures, ColumnCount };

    explicit FoundNumberTable(QObject* parent = nullptr);

    // searched is false while nothing that counts was typed: no rows at all.
    void show(const SightedNumbers::Found& found, bool searched);
    int numberCount() const { return int(m_numbers.size()); }
    // Nothing for the line below the numbers.
    const SightedNumber* numberAt(int row) const;
    bool hasNote() const { return !m_note.isEmpty(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant shown(const SightedNumber& number, int column) const;

    QList<SightedNumber> m_numbers;
    QString m_note;
};
