/*
 * Presents a search result as a table of numbers with at most one note line after them. show()
 * replaces the numbers and works out the note in one reset; the row count, the cell texts and the
 * flags then follow from these two. numberAt() is what tells a number's row from the note line, by
 * returning null for the latter.
 */
#include "ui/dialogs/FoundNumberTable.h"

FoundNumberTable::FoundNumberTable(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void FoundNumberTable::show(const SightedNumbers::Found& found, bool searched)
{
    beginResetModel();
    m_numbers = found.numbers;
    m_note.clear();
    // The two notes exclude each other. With 250 found and 200 passed on, the second reads "… und
    // 50 weitere"; when all are listed there is none.
    if (searched && found.total == 0)
        m_note = tr("Keine Lok mit dieser Nummer");
    else if (found.total > found.numbers.size())
        m_note = tr("… und %1 weitere").arg(found.total - found.numbers.size());
    endResetModel();
}

const SightedNumber* FoundNumberTable::numberAt(int row) const
{
    // The check covers the note line, whose row equals the number count, and the row -1 of an
    // invalid index.
    return row >= 0 && row < m_numbers.size() ? &m_numbers.at(row) : nullptr;
}

int FoundNumberTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : numberCount() + (hasNote() ? 1 : 0);
}

int FoundNumberTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FoundNumberTable::data(const QModelIndex& index, int role) const
{
    const SightedNumber* number = numberAt(index.row());
    if (role == Qt::DisplayRole) {
        if (number)
            return shown(*number, index.column());
        return index.column() == Number ? QVariant(m_note) : QVariant();
    }
    // Relies on the order of Column: everything from Sightings on is right-aligned, the date
    // included.
    if (role == Qt::TextAlignmentRole && number && index.column() >= Sightings)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant FoundNumberTable::shown(const SightedNumber& number, int column) const
{
    switch (column) {
    case Number:
        return number.number;
    case Series:
        return number.series;
    case Group:
        return number.group;
    case Sightings:
        return number.sightings;
    case LastSeen:
        return number.lastSeen.toString("dd.MM.yyyy");
    case Pictures:
        return number.pictures;
    default:
        return QVariant();
    }
}

QVariant FoundNumberTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // QT_TR_NOOP only marks the texts for translation; tr() below looks them up. Their order must
    // follow Column.
    static const char* const titles[] = { QT_TR_NOOP("Nummer"), QT_TR_NOOP("Baureihe"), QT_TR_NOOP("Gruppe"),
        QT_TR_NOOP("Sichtungen"), QT_TR_NOOP("Zuletzt"), QT_TR_NOOP("Bilder") };
    return section >= 0 && section < ColumnCount ? tr(titles[section]) : QVariant();
}

// The line below the numbers is a note, not a row to choose.
Qt::ItemFlags FoundNumberTable::flags(const QModelIndex& index) const
{
    return numberAt(index.row()) ? QAbstractTableModel::flags(index) : Qt::ItemIsEnabled;
}
