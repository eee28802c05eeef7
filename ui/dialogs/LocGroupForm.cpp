/*
 * Runs two windows on one class, told apart by m_managementMode: one adds, illustrates and removes
 * groups, the other moves a series to another group. Both build their controls first and then
 * attach the table model, since setUpTable needs the view that tableBox creates. In the first
 * window a new group needs a typed name, then an assigned picture, and only then can it be saved.
 * Picture copies made on the way are kept in m_unsavedCopies until a saved group takes them or the
 * form closes. Buttons for a row stay disabled until a row is clicked.
 */
#include "ui/dialogs/LocGroupForm.h"

#include "pictures/PictureCopies.h"
#include "pictures/RuntimeFiles.h"
#include "storage/CopyReferences.h"
#include "storage/GroupStore.h"
#include "storage/GroupTable.h"
#include "storage/LocDataManager.h"
#include "storage/SeriesStore.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/EnterKeyGuard.h"
#include "ui/dialogs/FormKit.h"
#include "ui/dialogs/LocModelForm.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/dialogs/PicturePreview.h"
#include "ui/scene/PictureScrollList.h"

#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QGraphicsView>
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

namespace {

const char* GroupPictureFolder = "AuxFolder";

// The move window never creates the four row buttons and leaves them null; this lets refreshTable
// and getTableViewIndex loop over them in either window.
void setEnabledIfPresent(QPushButton* button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

}

LocGroupForm::LocGroupForm(PictureScrollList* groupList, QWidget* parent)
    : QDialog(parent)
    , m_managementMode(true)
    , m_groupList(groupList)
{
    buildGroupWindow();
    setUpTable();
    refreshTable();
    EnterKeyGuard::install(this);
    m_nameEdit->setFocus();
}

LocGroupForm::LocGroupForm(int seriesId, const QString& seriesName, int groupId, QWidget* parent)
    : QDialog(parent)
    , m_managementMode(false)
    , m_seriesId(seriesId)
{
    buildMoveWindow(seriesName);
    setUpTable();
    m_model->leaveOut(groupId);
    // This constructor does not go through refreshTable, so it hides the header of an empty list
    // itself.
    m_view->horizontalHeader()->setVisible(m_model->rowCount() > 0);
}

LocGroupForm::~LocGroupForm()
{
    // Covers a form that is destroyed without having been closed through done(). After done() the
    // list is empty and this does nothing.
    removeUnsavedCopies();
}

// Every way of closing passes here.
void LocGroupForm::done(int result)
{
    removeUnsavedCopies();
    QDialog::done(result);
}

void LocGroupForm::buildGroupWindow()
{
    m_nameLabel = new QLabel(tr("Name der neuen Gruppe:"));
    m_nameEdit = new QLineEdit;
    m_entryBox = new QDialogButtonBox;
    // The roles only arrange the buttons within their box. No signal of the boxes themselves is
    // connected, so every button needs its own connection below.
    m_saveButton = m_entryBox->addButton(tr("Speichern"), QDialogButtonBox::ActionRole);
    m_assignButton = m_entryBox->addButton(tr("Bild zuweisen"), QDialogButtonBox::ActionRole);
    m_rowBox = new QDialogButtonBox;
    m_showButton = m_rowBox->addButton(tr("Bild zeigen"), QDialogButtonBox::ActionRole);
    m_changeButton = m_rowBox->addButton(tr("Bild austauschen"), QDialogButtonBox::ActionRole);
    m_modelsButton = m_rowBox->addButton(tr("Baureihen"), QDialogButtonBox::ActionRole);
    m_deleteButton = m_rowBox->addButton(tr("Gruppe entfernen"), QDialogButtonBox::ActionRole);
    m_closeBox = new QDialogButtonBox;
    m_closeButton = m_closeBox->addButton(tr("Schliessen"), QDialogButtonBox::AcceptRole);

    auto* grid = new QGridLayout;
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1, 1, 2);
    grid->addWidget(m_entryBox, 1, 0, 1, 3);
    grid->addLayout(tableBox(), 3, 0, 1, 3);
    grid->addWidget(new QLabel(" "), 5, 1);
    grid->addWidget(m_rowBox, 6, 0, 1, 3);
    grid->addWidget(m_closeBox, 7, 0, 1, 3);

    m_previewScene = PicturePreview::createScene(this);
    m_previewView = PicturePreview::createView(m_previewScene);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(framedGrid(tr("Gruppe erfassen / entfernen"), grid));
    layout->addWidget(m_previewView);

    // The entry buttons wait for a name and a picture, the row buttons for a click in the table.
    for (QPushButton* button :
        { m_saveButton, m_assignButton, m_showButton, m_changeButton, m_modelsButton, m_deleteButton })
        button->setEnabled(false);
    // textEdited comes from typing only, not from clear(). When addGroup empties the field,
    // checktextEdits is therefore not called, and addGroup has to disable the buttons itself.
    connect(m_nameEdit, &QLineEdit::textEdited, this, &LocGroupForm::checktextEdits);
    connect(m_saveButton, &QPushButton::clicked, this, &LocGroupForm::addGroup);
    connect(m_showButton, &QPushButton::clicked, this, &LocGroupForm::showLocPicture);
    connect(m_assignButton, &QPushButton::clicked, this, &LocGroupForm::newLocPicture);
    connect(m_changeButton, &QPushButton::clicked, this, &LocGroupForm::changeLocPicture);
    connect(m_deleteButton, &QPushButton::clicked, this, &LocGroupForm::deleteGroup);
    connect(m_modelsButton, &QPushButton::clicked, this, &LocGroupForm::editLocModel);
    connect(m_closeButton, &QPushButton::clicked, this, &LocGroupForm::accept);

    setMaximumSize(1300, 450);
    setWindowIcon(RuntimeFiles().icon("Lok.ico"));
    setWindowTitle(tr("Baureihe-Gruppen (mit Bild)"));
}

// Uses the same members as the group window but fewer of them: the close button sits in
// m_entryBox, and the row buttons, the preview and m_groupList stay null. Code reached from both
// windows must allow for that.
void LocGroupForm::buildMoveWindow(const QString& seriesName)
{
    m_nameLabel = new QLabel(tr("Baureihe:"));
    m_nameEdit = new QLineEdit(seriesName);
    m_nameEdit->setReadOnly(true);
    m_entryBox = new QDialogButtonBox;
    m_saveButton = m_entryBox->addButton(tr("Speichern"), QDialogButtonBox::ActionRole);
    m_closeButton = m_entryBox->addButton(tr("Schliessen"), QDialogButtonBox::AcceptRole);

    auto* grid = new QGridLayout;
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1, 1, 2);
    grid->addLayout(tableBox(), 3, 0, 1, 3);
    grid->addWidget(new QLabel(" "), 5, 1);
    grid->addWidget(m_entryBox, 6, 0, 1, 3);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(framedGrid(tr("Baureihe verschieben"), grid));

    m_saveButton->setEnabled(false);
    connect(m_saveButton, &QPushButton::clicked, this, &LocGroupForm::moveToGroup);
    connect(m_closeButton, &QPushButton::clicked, this, &LocGroupForm::accept);

    setMaximumHeight(450);
    setWindowIcon(RuntimeFiles().icon("Lok.ico"));
    setWindowTitle(tr("Baureihe-Gruppen"));
}

// Both windows put their controls into the same kind of titled grid.
QGroupBox* LocGroupForm::framedGrid(const QString& title, QGridLayout* grid)
{
    grid->setSpacing(4);
    grid->setRowMinimumHeight(7, 10);
    // Row 7 takes the spare height. It holds the close box in the group window and is empty in the
    // move window, where it keeps the controls together at the top.
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);
    auto* box = new QGroupBox(title);
    box->setFont(FormKit::groupBoxFont());
    box->setLayout(grid);
    return box;
}

// Creates m_view, so it has to run before setUpTable. The widgets get their parent when the grid
// that receives this layout is set on the group box in framedGrid.
QVBoxLayout* LocGroupForm::tableBox()
{
    m_view = new QTableView;
    m_tableLabel = new QLabel(tr("Liste der Gruppen"));
    m_tableLabel->setBuddy(m_view);
    auto* box = new QVBoxLayout;
    box->addWidget(m_tableLabel);
    box->addWidget(m_view);
    return box;
}

void LocGroupForm::setUpTable()
{
    m_model = new GroupTable(m_managementMode ? GroupTable::Shown::NameAndPicture : GroupTable::Shown::NameOnly, this);
    m_view->setModel(m_model);
    FormKit::setUpRowTable(m_view);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Comes after setModel, because the header has no sections to hide before it knows the model's
    // columns.
    for (int column : m_model->hiddenColumns())
        m_view->hideColumn(column);
    connect(m_view, &QTableView::clicked, this, &LocGroupForm::getTableViewIndex);
}

// After a refresh the current row is no longer one the user chose, so
// every button that acts on it waits for a click.
void LocGroupForm::refreshTable()
{
    m_model->select();
    m_view->horizontalHeader()->setVisible(m_model->rowCount() > 0);
    for (QPushButton* button : { m_showButton, m_changeButton, m_modelsButton, m_deleteButton })
        setEnabledIfPresent(button, false);
}

void LocGroupForm::getTableViewIndex()
{
    for (QPushButton* button : { m_showButton, m_changeButton, m_modelsButton, m_deleteButton })
        setEnabledIfPresent(button, true);
    // In the move window a chosen group is all that saving needs. In the group window saving
    // depends on name and picture instead, so a click on a row leaves that button alone.
    if (!m_managementMode)
        m_saveButton->setEnabled(true);
}

void LocGroupForm::checktextEdits()
{
    const bool hasName = !m_nameEdit->text().isEmpty();
    // A name only opens the way to choosing a picture. Emptying the field disables both buttons,
    // and typing again brings back only this one; in the group window newLocPicture is the one
    // place that enables saving.
    m_assignButton->setEnabled(hasName);
    if (!hasName)
        m_saveButton->setEnabled(false);
}

bool LocGroupForm::hasCurrentRow() const
{
    return m_view->currentIndex().isValid();
}

// Needs a current row: without one the index is invalid and its row is -1. Callers ask
// hasCurrentRow() first.
Group LocGroupForm::currentGroup() const
{
    return m_model->groupAt(m_view->currentIndex().row());
}

void LocGroupForm::reloadGroupList()
{
    // Null in the move window, which has no list to bring up to date.
    if (m_groupList)
        m_groupList->reloadGroups();
}

// The picture form stores a loc_picture row that a group does not need:
// only the copy in the group picture folder is kept.
bool LocGroupForm::assignPicture()
{
    LocPictureForm form(-1, this);
    form.setFolder(GroupPictureFolder);
    form.exec();
    // When the picture form ends without saving, m_pendingPath and the preview keep what they had.
    if (!form.isSaved())
        return false;
    // The path is taken over before the picture row is removed; from here on m_pendingPath is what
    // the callers store with the group.
    m_pendingPath = form.auxPath();
    form.removeLocPicture(form.pictureId(), true);
    // This also drops the table's current row, so a caller that works on a chosen group must have
    // read its id before calling.
    refreshTable();
    FormKit::showPicture(this, m_previewScene, m_pendingPath);
    m_picturePending = true;
    return true;
}

// The copy of a picture assigned to a new group that was never saved is
// removed, unless a row names it after all or its naming cannot be read. A
// saved group's copies stay, also one that another picture replaced.
void LocGroupForm::removeUnsavedCopies()
{
    for (const QString& path : std::as_const(m_unsavedCopies))
        if (!CopyReferences::isNamed(path))
            removeCopy(path);
    // Emptying the list lets done() and the destructor both call this without handling a path
    // twice.
    m_unsavedCopies.clear();
}

// Only ever a file this form has just written itself, and by the copies'
// own rule all the same.
void LocGroupForm::removeCopy(const QString& path)
{
    PictureCopies::removeCopy(path);
}

// clear() deletes the items itself.
void LocGroupForm::clearPreview()
{
    m_previewScene->clear();
}

void LocGroupForm::showLocPicture()
{
    if (!hasCurrentRow()) {
        FormKit::tellNoRowChosen(this);
        return;
    }
    // Shows the picture stored for the chosen row, not one that was just assigned to a new group.
    FormKit::showPicture(this, m_previewScene, currentGroup().pictPath);
}

void LocGroupForm::newLocPicture()
{
    // Each assignment is recorded, also when a picture was assigned before, so that copies passed
    // over in favour of a later one can be found again at closing.
    if (assignPicture())
        m_unsavedCopies.append(m_pendingPath);
    if (!m_nameEdit->text().isEmpty() && m_picturePending)
        m_saveButton->setEnabled(true);
}

void LocGroupForm::addGroup()
{
    const WriteOutcome outcome
        = GroupStore::insertGroup(FormKit::cutToLength(m_nameEdit->text(), GroupStore::NameLength), m_pendingPath);
    if (outcome.ok) {
        // Only the copy the group took leaves the list. If a.jpg was assigned first and b.jpg
        // after it, saving takes off b.jpg, while a.jpg stays listed and is dealt with at closing.
        m_unsavedCopies.removeAll(m_pendingPath);
        refreshTable();
    } else {
        FormKit::tellDriverError(this, tr("DB-Insert"), outcome.error);
    }

    // Runs after success and failure alike. Nothing enables the name field again, so one opening
    // of the form allows one attempt to save a group.
    m_nameEdit->clear();
    m_nameEdit->setEnabled(false);
    m_saveButton->setEnabled(false);
    m_assignButton->setEnabled(false);
    m_picturePending = false;
    reloadGroupList();
}

// The table is read again after the update so that "Bild-Datei" and
// "Bild zeigen" name the new picture, not the former one.
void LocGroupForm::changeLocPicture()
{
    if (!hasCurrentRow())
        return;
    // Read before assignPicture, whose refreshTable reads the table again and loses the current
    // row.
    const int groupId = currentGroup().id;
    if (!assignPicture())
        return;
    const WriteOutcome outcome = GroupStore::updateGroupPicture(groupId, m_pendingPath);
    if (outcome.ok)
        refreshTable();
    else
        FormKit::tellDriverError(this, tr("DB-Update"), outcome.error);
    reloadGroupList();
}

// Returns true after the warning, and false without any message when the group holds no series.
// deleteGroup uses it before the question and again to explain a removal that changed nothing.
bool LocGroupForm::refusedForSeries(int groupId)
{
    if (LocDataManager::instance()->countLocModels(groupId) == 0)
        return false;
    QMessageBox::warning(nullptr, tr("Daten vorhanden"),
        tr("Die Gruppe kann nicht entfernt werden, da sich noch Baureihen darunter befinden!"), QMessageBox::Ok);
    return true;
}

void LocGroupForm::deleteGroup()
{
    if (!hasCurrentRow()) {
        FormKit::tellNoRowChosen(this);
        return;
    }
    const int groupId = currentGroup().id;
    // Checked before the question, so nobody is asked to confirm a removal that would then be
    // refused.
    if (refusedForSeries(groupId))
        return;
    if (!DialogPrompt::askYesNo(this, tr("Gruppe entfernen"), tr("Soll die gewählte Gruppe gelöscht werden?")))
        return;
    const WriteOutcome outcome = GroupStore::removeGroup(groupId);
    if (!outcome.ok)
        FormKit::tellDriverError(this, tr("DB-Delete"), outcome.error);
    else if (outcome.rowsChanged == 0)
        refusedForSeries(groupId);

    // Done whatever the outcome, so table, preview and group list match the database again; the
    // preview may still hold the removed group's picture.
    refreshTable();
    clearPreview();
    reloadGroupList();
}

void LocGroupForm::editLocModel()
{
    if (!hasCurrentRow())
        return;
    // The id is handed over at construction, and exec() keeps this form waiting until the other
    // one closes.
    LocModelForm form(currentGroup().id, this);
    form.exec();
}

void LocGroupForm::moveToGroup()
{
    if (hasCurrentRow()) {
        const WriteOutcome outcome = SeriesStore::moveSeries(m_seriesId, currentGroup().id);
        if (!outcome.ok)
            FormKit::tellDriverError(this, tr("DB-Update"), outcome.error);
    }
    // 1 is the value of QDialog::Accepted, which the close button's accept() gives too. It is also
    // returned after a failed move, so the result does not tell whether the series changed its
    // group.
    done(1);
}
