/*
 * Shows the numbers of one series together with their sightings and lets the user add, remove and
 * edit them. The group box fills the series box, and reload() reads the chosen series from
 * FleetStore, merges both lists in a FleetTally and gives it to the model, the header and the
 * buttons. The filter merely hides table rows. Adding and removing write through FleetStore and
 * then reload, and a double click on a seen number closes the dialog with its entry id in
 * m_chosenEntryId.
 */
#include "ui/dialogs/FleetDialog.h"

#include "storage/CatalogRows.h"
#include "storage/FleetStore.h"
#include "storage/LocDataManager.h"
#include "storage/NumberKey.h"
#include "storage/UserPrompt.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/FleetAddDialog.h"
#include "ui/dialogs/FleetItemDelegate.h"
#include "ui/dialogs/FleetTableModel.h"
#include "ui/dialogs/FormKit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Fixed widths: measuring a thousand rows for their contents would cost
// more than the whole read.
const int ColumnWidths[FleetTableModel::ColumnCount] = { 130, 110, 80, 90, 90, 60, 200 };

// Searches the series that getLocModels gives for group 0 and answers 0 if the id is not among
// them; fillGroups() then finds no match and the first group stays chosen.
int groupOfSeries(int seriesId)
{
    QList<QSqlRecord> all;
    LocDataManager::instance()->getLocModels(0, all);
    for (const Series& series : Series::fromRecords(all))
        if (series.id == seriesId)
            return series.groupId;
    return 0;
}

}

FleetDialog::FleetDialog(int seriesId, QWidget* parent)
    : QDialog(parent)
    , m_groupBox(new QComboBox)
    , m_seriesBox(new QComboBox)
    , m_filterBox(new QComboBox)
    , m_header(new QLabel)
    , m_table(new QTableView)
    , m_model(new FleetTableModel(this))
    , m_addButton(new QPushButton(tr("Nummern hinzufügen")))
    , m_removeButton(new QPushButton(tr("Entfernen")))
    , m_closeButton(new QPushButton(tr("Schliessen")))
{
    // applyFilter() compares the chosen index with Seen and NotSeen, so the order of these texts
    // must match those values.
    m_filterBox->addItems({ tr("alle"), tr("gesehen"), tr("nicht gesehen") });
    layOut();
    // The group comes first because fillSeries() reads it from the box. Both run before
    // connectControls(), so filling the boxes starts no reads and the one reload() below is
    // enough.
    fillGroups(groupOfSeries(seriesId));
    fillSeries(seriesId);
    connectControls();
    reload();
    setWindowTitle(tr("Bestand"));
    resize(900, 650);
}

void FleetDialog::layOut()
{
    m_table->setModel(m_model);
    m_table->setItemDelegate(new FleetItemDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < FleetTableModel::ColumnCount; ++column)
        m_table->setColumnWidth(column, ColumnWidths[column]);
    // The last column takes the remaining width, so its entry in ColumnWidths does not fix its
    // size.
    m_table->horizontalHeader()->setStretchLastSection(true);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);

    auto* choices = new QHBoxLayout;
    for (const auto& [text, box] : { std::pair { tr("&Gruppe:"), m_groupBox }, { tr("&Baureihe:"), m_seriesBox },
             { tr("&Anzeigen:"), m_filterBox } }) {
        auto* label = new QLabel(text);
        label->setBuddy(box);
        choices->addWidget(label);
        choices->addWidget(box, box == m_filterBox ? 0 : 1);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_header);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
}

void FleetDialog::connectControls()
{
    connect(m_groupBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        // fillSeries() silences the series box, so the reload has to be called here; it then runs
        // once per change of group.
        fillSeries(0);
        reload();
    });
    connect(m_seriesBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &FleetDialog::reload);
    connect(m_filterBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &FleetDialog::applyFilter);
    connect(m_addButton, &QPushButton::clicked, this, &FleetDialog::addNumbers);
    connect(m_removeButton, &QPushButton::clicked, this, &FleetDialog::removeChosen);
    connect(m_closeButton, &QPushButton::clicked, this, &FleetDialog::reject);
    connect(m_table, &QTableView::doubleClicked, this, &FleetDialog::rowDoubleClicked);
    connect(m_model, &FleetTableModel::writeFailed, this,
        [this](const QString& error) { FormKit::tellDriverError(this, tr("DB-Update"), error); });
}

// A combo box makes its first item current by itself, so an id that matches no group leaves the
// first one chosen. fillSeries() relies on the same with id 0.
void FleetDialog::fillGroups(int groupId)
{
    for (const Group& group : LocDataManager::instance()->groups(0)) {
        m_groupBox->addItem(group.name, group.id);
        if (group.id == groupId)
            m_groupBox->setCurrentIndex(m_groupBox->count() - 1);
    }
}

// The series of the chosen group, ordered as the query dialog orders them.
void FleetDialog::fillSeries(int seriesId)
{
    // Clearing the box and adding its first item would each signal a changed index and start a
    // reload on a half-filled box. Callers therefore reload themselves afterwards.
    const QSignalBlocker quiet(m_seriesBox);
    m_seriesBox->clear();
    QList<QSqlRecord> records;
    if (m_groupBox->count() > 0)
        LocDataManager::instance()->getLocModels(m_groupBox->currentData().toInt(), records);
    for (const Series& series : Series::fromRecords(records)) {
        m_seriesBox->addItem(series.name, series.id);
        if (series.id == seriesId)
            m_seriesBox->setCurrentIndex(m_seriesBox->count() - 1);
    }
}

int FleetDialog::currentSeriesId() const
{
    return m_seriesBox->count() > 0 ? m_seriesBox->currentData().toInt() : 0;
}

// Without a series, id 0, nothing is read: the table is empty, the header says so and adding is
// disabled. Both reads share one error text, so a failure brings one message at most, and the
// table is filled with whatever was returned.
void FleetDialog::reload()
{
    const int seriesId = currentSeriesId();
    QString error;
    const QList<FleetNumber> fleet = seriesId ? FleetStore::numbersOf(seriesId, &error) : QList<FleetNumber>();
    const QList<FleetSighting> sighted = seriesId ? FleetStore::sightingsOf(seriesId, &error) : QList<FleetSighting>();
    if (!error.isEmpty())
        UserPrompt::tellReadFailure(error);
    const FleetTally tally(fleet, sighted);
    m_model->setTally(tally);
    m_header->setText(seriesId ? tally.header(m_seriesBox->currentText()) : tr("Keine Baureihe gewählt."));
    m_addButton->setEnabled(seriesId != 0);
    // Depends on the fleet's own size, not on the row count: rows that exist only through
    // sightings have nothing to remove.
    m_removeButton->setEnabled(tally.fleetSize() > 0);
    // Hiding belongs to row positions in the view, not to numbers, so it must be worked out again
    // once the model has new rows.
    applyFilter();
}

// An index that is neither Seen nor NotSeen, as for "alle", meets neither condition and shows each
// row.
void FleetDialog::applyFilter()
{
    const int filter = m_filterBox->currentIndex();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const bool seen = m_model->isSeen(row);
        m_table->setRowHidden(row, (filter == Seen && !seen) || (filter == NotSeen && seen));
    }
}

void FleetDialog::addNumbers()
{
    FleetAddDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QSet<QString> known;
    // Stops at the first row outside the fleet, which relies on the model listing fleet rows
    // first. Numbers that were only sighted are thus not known and can be added. Keys are reduced
    // so that different spellings of a number can meet.
    for (int row = 0; row < m_model->rowCount() && m_model->isFleetRow(row); ++row)
        known.insert(NumberKey::reduce(m_model->numberAt(row)));
    FleetInput input;
    input.numbers = dialog.numbers();
    // Has to run before the write and the message, which both take input.numbers as the list of
    // new numbers.
    const int skipped = input.skipKnown(known);
    const WriteOutcome outcome = FleetStore::addNumbers(currentSeriesId(), input.numbers);
    if (!outcome.ok)
        return FormKit::tellDriverError(this, tr("DB-Insert"), outcome.error);
    reload();
    QMessageBox::information(this, tr("Nummern hinzufügen"),
        tr("Hinzugefügt: %1. Schon im Bestand und übersprungen: %2.").arg(input.numbers.size()).arg(skipped));
}

void FleetDialog::removeChosen()
{
    QList<int> ids;
    // Rows without a fleet id give 0 and are left out. With three rows selected, one of them only
    // sighted, the question speaks of 2 numbers.
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        if (const int id = m_model->fleetId(index.row()))
            ids.append(id);
    if (ids.isEmpty())
        return FormKit::tellNoRowChosen(this);
    const QString question = ids.size() == 1
        ? tr("Soll die gewählte Nummer aus dem Bestand entfernt werden? Ihre Sichtungen bleiben.")
        : tr("Sollen die %1 gewählten Nummern aus dem Bestand entfernt werden? Ihre Sichtungen bleiben.")
              .arg(ids.size());
    if (!DialogPrompt::askYesNo(this, tr("Entfernen"), question))
        return;
    const WriteOutcome outcome = FleetStore::removeNumbers(ids);
    if (!outcome.ok)
        FormKit::tellDriverError(this, tr("DB-Delete"), outcome.error);
    // Also runs after a failed delete, so the table shows what the store holds then.
    reload();
}

// On the status and the note a double click edits; elsewhere on a seen
// number it shows the number view, as the search does.
void FleetDialog::rowDoubleClicked(const QModelIndex& index)
{
    // The view opens its editor on the same double click, so an editable cell must not close the
    // dialog as well.
    if (m_model->flags(index) & Qt::ItemIsEditable)
        return;
    // An id of 0 means there is no entry to show, and the dialog stays open.
    m_chosenEntryId = m_model->latestEntryId(index.row());
    if (m_chosenEntryId != 0)
        accept();
}
