/*
 * Lists the series of one group in a table and lets the user add, move or delete one. Writes go
 * straight to SeriesStore, a move is handed to LocGroupForm, and refreshTable() then reads the
 * list again from the model. The enabled state of the buttons guards the order of work: saving
 * waits for a typed name, moving and deleting wait for a clicked row. buildWindow() has to run
 * before setUpTable(), which fills the view created there.
 */
#include "ui/dialogs/LocModelForm.h"

#include "pictures/RuntimeFiles.h"
#include "storage/GroupStore.h"
#include "storage/LocDataManager.h"
#include "storage/SeriesStore.h"
#include "storage/SeriesTable.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/EnterKeyGuard.h"
#include "ui/dialogs/FormKit.h"
#include "ui/dialogs/LocGroupForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

LocModelForm::LocModelForm(int groupId, QWidget* parent)
    : QDialog(parent)
    , m_groupId(groupId)
{
    buildWindow();
    setUpTable();
    EnterKeyGuard::install(this);
    m_nameEdit->setFocus();
}

void LocModelForm::buildWindow()
{
    // The widgets are made without a parent. Installing the layouts on the group box and on the
    // dialog hands them over, so Qt deletes them together with the dialog.
    m_nameEdit = new QLineEdit;
    m_nameLabel = new QLabel(tr("Name der neuen Baureihe:"));
    m_nameLabel->setBuddy(m_nameEdit);
    m_view = new QTableView;
    m_tableLabel = new QLabel(tr("Liste der Baureihen"));
    m_tableLabel->setBuddy(m_view);
    m_entryBox = new QDialogButtonBox;
    m_saveButton = m_entryBox->addButton(tr("Speichern"), QDialogButtonBox::ActionRole);
    m_rowBox = new QDialogButtonBox;
    m_moveButton = m_rowBox->addButton(tr("Baureihe verschieben"), QDialogButtonBox::ActionRole);
    m_deleteButton = m_rowBox->addButton(tr("Baureihe entfernen"), QDialogButtonBox::ActionRole);
    m_closeBox = new QDialogButtonBox;
    m_closeButton = m_closeBox->addButton(tr("Schliessen"), QDialogButtonBox::AcceptRole);

    auto* tableBox = new QVBoxLayout;
    tableBox->addWidget(m_tableLabel);
    tableBox->addWidget(m_view);
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1, 1, 2);
    grid->addWidget(m_entryBox, 1, 0, 1, 3);
    grid->addLayout(tableBox, 3, 0, 1, 3);
    grid->addWidget(new QLabel(" "), 5, 1);
    grid->addWidget(m_rowBox, 6, 0, 1, 3);
    grid->addWidget(m_closeBox, 7, 0, 1, 3);
    grid->setRowMinimumHeight(7, 10);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);
    auto* groupBox = new QGroupBox(tr("Baureihe erfassen / entfernen"));
    groupBox->setFont(FormKit::groupBoxFont());
    groupBox->setLayout(grid);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(groupBox);

    for (QPushButton* button : { m_saveButton, m_moveButton, m_deleteButton })
        button->setEnabled(false);
    // textEdited reports the user's typing but not clear() or setText(), so addModel() has to
    // disable the save button itself.
    connect(m_nameEdit, &QLineEdit::textEdited, this, &LocModelForm::checktextEdits);
    connect(m_saveButton, &QPushButton::clicked, this, &LocModelForm::addModel);
    connect(m_moveButton, &QPushButton::clicked, this, &LocModelForm::moveModel);
    connect(m_deleteButton, &QPushButton::clicked, this, &LocModelForm::deleteModel);
    connect(m_closeButton, &QPushButton::clicked, this, &LocModelForm::accept);

    setMaximumHeight(450);
    setWindowIcon(RuntimeFiles().icon("Lok.ico"));
    setWindowTitle(tr("Baureihen"));
}

void LocModelForm::setUpTable()
{
    // The model keeps the group id, so refresh() needs no argument. The dialog as parent deletes
    // it.
    m_model = new SeriesTable(m_groupId, this);
    m_view->setModel(m_model);
    FormKit::setUpRowTable(m_view);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Hiding has to follow setModel(): before that the view has no sections to hide.
    for (int column : m_model->hiddenColumns())
        m_view->hideColumn(column);
    connect(m_view, &QTableView::clicked, this, &LocModelForm::getTableViewIndex);
}

// After a refresh the current row is no longer one the user chose, so
// moving and deleting wait for a click.
void LocModelForm::refreshTable()
{
    m_model->refresh();
    m_view->horizontalHeader()->setVisible(m_model->rowCount() > 0);
    m_moveButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
}

void LocModelForm::checktextEdits()
{
    // Runs after each edit, so erasing the name locks saving again.
    m_saveButton->setEnabled(!m_nameEdit->text().isEmpty());
}

void LocModelForm::getTableViewIndex()
{
    // Both buttons stay enabled until refreshTable() disables them.
    m_moveButton->setEnabled(true);
    m_deleteButton->setEnabled(true);
}

Series LocModelForm::currentSeries() const
{
    // Needs a valid current index. Without one row() is -1, which is why moveModel() and
    // deleteModel() test the index first.
    return m_model->seriesAt(m_view->currentIndex().row());
}

// One opening adds at most one series: the name field stays locked.
void LocModelForm::addModel()
{
    // The name is cut to the store's limit before the insert, so the stored name can be shorter
    // than the typed one.
    const WriteOutcome outcome
        = SeriesStore::insertSeries(FormKit::cutToLength(m_nameEdit->text(), GroupStore::NameLength), m_groupId);
    if (outcome.ok) {
        refreshTable();
        LocDataManager::instance()->reloadLocModels();
    } else {
        FormKit::tellDriverError(this, tr("DB-Insert"), outcome.error);
    }
    m_nameEdit->clear();
    m_nameEdit->setEnabled(false);
    m_saveButton->setEnabled(false);
}

void LocModelForm::moveModel()
{
    if (!m_view->currentIndex().isValid())
        return;
    // Id and name are taken before the second dialog opens, because the refresh afterwards
    // discards the chosen row.
    const Series series = currentSeries();
    LocGroupForm moveWindow(series.id, series.name, m_groupId, this);
    moveWindow.exec();
    // The result of exec() is not looked at: the list is read again after a cancelled move too,
    // and the user has to click a row anew.
    refreshTable();
}

bool LocModelForm::refusedForEntries(int seriesId)
{
    // Returns true when the series must stay, and has then already told the user. With 3 entries
    // the warning appears and deleteModel() stops; with 0 it returns false without a message.
    if (LocDataManager::instance()->countLocseenOfModel(seriesId) == 0)
        return false;
    QMessageBox::warning(nullptr, tr("Daten vorhanden"),
        tr("Die Baureihe kann nicht entfernt werden, da sich noch Lok-Einträge darunter befinden!"), QMessageBox::Ok);
    return true;
}

void LocModelForm::deleteModel()
{
    if (!m_view->currentIndex().isValid())
        return;
    const int seriesId = currentSeries().id;
    if (refusedForEntries(seriesId))
        return;
    if (!DialogPrompt::askYesNo(this, tr("Baureihe entfernen"), tr("Soll die gewählte Baureihe gelöscht werden?")))
        return;
    // The entries were counted before the question, so the state may have changed by now. If the
    // delete succeeds but touches no row, the count is taken again: entries added meanwhile bring
    // up the warning, while a count of 0, as for a series already gone, passes without a message.
    // The list is refreshed in each of these cases.
    const WriteOutcome outcome = SeriesStore::removeSeries(seriesId);
    if (!outcome.ok)
        FormKit::tellDriverError(this, tr("DB-Delete"), outcome.error);
    else if (outcome.rowsChanged == 0)
        refusedForEntries(seriesId);
    refreshTable();
}
