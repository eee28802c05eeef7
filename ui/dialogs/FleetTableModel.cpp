/*
 * Shows two lists as one table: rows below m_lines.size() index m_lines, and later rows index
 * m_outside once that size is subtracted. setTally replaces both lists together. For display,
 * data() goes through displayed(), which splits by kind of row and shares sightedText for the
 * sighting columns. An edit must pass flags(), is written through FleetStore and reaches the row
 * in memory only when that write succeeded.
 */
#include "ui/dialogs/FleetTableModel.h"

#include "storage/FleetStore.h"

#include <QBrush>
#include <QFont>

namespace {

const QColor NeverSeen(150, 20, 20);
const QColor OutsideFleet(255, 236, 200);

QString germanDate(const QDate& date)
{
    return date.isValid() ? date.toString("dd.MM.yyyy") : QString();
}

// Serves both kinds of row. Columns that do not come from a sighting give an empty value, which is
// why the note of a row outside the fleet stays blank.
QVariant sightedText(const FleetSighting& sighted, int column)
{
    switch (column) {
    case FleetTableModel::Sightings:
        return sighted.sightings;
    case FleetTableModel::First:
        return germanDate(sighted.first);
    case FleetTableModel::Last:
        return germanDate(sighted.last);
    case FleetTableModel::Pictures:
        return sighted.pictures;
    }
    return QVariant();
}

}

FleetTableModel::FleetTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void FleetTableModel::setTally(const FleetTally& tally)
{
    // Both lists change inside one reset, because the row count and the border between the two
    // kinds of row move together.
    beginResetModel();
    m_lines = tally.lines();
    m_outside = tally.outside();
    endResetModel();
}

int FleetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size() + m_outside.size());
}

int FleetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FleetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const char* const titles[ColumnCount]
        = { "Nummer", "Status", "Sichtungen", "Erstmals", "Zuletzt", "Bilder", "Notiz" };
    return tr(titles[section]);
}

bool FleetTableModel::isSeen(int row) const
{
    return sightedAt(row) != nullptr;
}

// Null means a fleet number without a sighting; a row outside the fleet always has one. The
// pointer leads into the model's own lists, so it must not be kept across setTally. The row has to
// be in range.
const FleetSighting* FleetTableModel::sightedAt(int row) const
{
    if (isFleetRow(row))
        return m_lines.at(row).seen ? &m_lines.at(row).sighted : nullptr;
    // With 5 fleet rows, table row 7 is m_outside[2].
    return &m_outside.at(row - m_lines.size());
}

int FleetTableModel::fleetId(int row) const
{
    return isFleetRow(row) ? m_lines.at(row).fleet.id : 0;
}

int FleetTableModel::latestEntryId(int row) const
{
    const FleetSighting* sighted = sightedAt(row);
    return sighted ? sighted->latestEntryId : 0;
}

QString FleetTableModel::numberAt(int row) const
{
    return isFleetRow(row) ? m_lines.at(row).fleet.number : m_outside.at(row - m_lines.size()).number;
}

QVariant FleetTableModel::fleetText(const FleetLine& line, int column) const
{
    if (column == Number)
        return line.fleet.number;
    if (column == Status)
        return FleetNumber::statusText(line.fleet.status);
    if (column == Note)
        return line.fleet.note;
    // A number never seen shows 0 for the two counts and blank dates; line.sighted is not read for
    // it.
    if (!line.seen)
        return column == Sightings || column == Pictures ? QVariant(0) : QVariant();
    return sightedText(line.sighted, column);
}

QVariant FleetTableModel::displayed(int row, int column) const
{
    if (isFleetRow(row))
        return fleetText(m_lines.at(row), column);
    const FleetSighting& sighted = m_outside.at(row - m_lines.size());
    if (column == Number)
        return sighted.number;
    if (column == Status)
        return tr("nicht im Bestand");
    return sightedText(sighted, column);
}

QVariant FleetTableModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    // The helpers below index the lists without a check of their own, so rows past the end have to
    // stop here.
    if (!index.isValid() || row >= rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayed(row, index.column());
    case Qt::EditRole:
        // Editing needs the status as a number, since the delegate uses it as the combo box index.
        // value() returns a default line instead of asserting when the row lies beyond m_lines.
        return index.column() == Status ? QVariant(m_lines.value(row).fleet.status) : displayed(row, index.column());
    case Qt::ForegroundRole:
        return isSeen(row) ? QVariant() : QVariant(QBrush(NeverSeen));
    case Qt::FontRole: {
        if (isSeen(row))
            return QVariant();
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::BackgroundRole:
        return isFleetRow(row) ? QVariant() : QVariant(QBrush(OutsideFleet));
    case Qt::TextAlignmentRole:
        return index.column() == Sightings || index.column() == Pictures ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                         : QVariant();
    }
    return QVariant();
}

Qt::ItemFlags FleetTableModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // A row outside the fleet has no fleet id that a write could go to.
    const bool editable = (index.column() == Status || index.column() == Note) && isFleetRow(index.row());
    return editable ? flags | Qt::ItemIsEditable : flags;
}

bool FleetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // flags() has already ruled out rows outside the fleet, so the row is a valid index into
    // m_lines.
    FleetNumber& fleet = m_lines[index.row()].fleet;
    const bool status = index.column() == Status;
    const WriteOutcome outcome
        = status ? FleetStore::setStatus(fleet.id, value.toInt()) : FleetStore::setNote(fleet.id, value.toString());
    // On failure the row in memory keeps its former value, so the table goes on showing that one.
    if (!outcome.ok) {
        emit writeFailed(outcome.error);
        return false;
    }
    if (status)
        fleet.status = value.toInt();
    else
        fleet.note = value.toString();
    // One cell is enough: no other column, colour or font here depends on status or note.
    emit dataChanged(index, index);
    return true;
}
