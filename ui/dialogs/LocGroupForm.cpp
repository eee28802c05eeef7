#include "ui/dialogs/LocGroupForm.h"

#include "storage/ImageFile.h"
#include "storage/LocDataManager.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/EnterKeyGuard.h"
#include "ui/dialogs/LocModelForm.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/dialogs/PicturePreview.h"
#include "ui/scene/PictureScrollList.h"

#include <QDialogButtonBox>
#include <QFile>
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
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char* InsertGroup = "INSERT INTO locomotive (name, pictPath) VALUES (:nam, :pict) ";
const char* UpdateGroupPicture = "UPDATE locomotive SET pictPath = :pict WHERE id = %1";
// Guarded as well: a count that failed (the file locked by another program)
// reads as no series, and the group must not go while series name it.
const char* DeleteGroup
    = "DELETE FROM locomotive WHERE id = %1 AND NOT EXISTS (SELECT 1 FROM loc_model WHERE locid = %1)";
const char* MoveSeries = "UPDATE loc_model SET locid = :lid WHERE id = %1";
const char* OtherGroupsFilter = "id <> %1";
const char* CopyNamed = "SELECT (SELECT COUNT(*) FROM locomotive WHERE pictPath = :group) "
                        "+ (SELECT COUNT(*) FROM loc_picture WHERE pictAuxPath = :picture)";

const char* GroupPictureFolder = "AuxFolder";
constexpr int NameLength = 38;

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
    m_model->setFilter(QString(OtherGroupsFilter).arg(groupId));
    m_model->select();
    m_view->horizontalHeader()->setVisible(m_model->rowCount() > 0);
}

LocGroupForm::~LocGroupForm()
{
    removeUnnamedCopies();
}

// Every way of closing passes here.
void LocGroupForm::done(int result)
{
    removeUnnamedCopies();
    QDialog::done(result);
}

QString LocGroupForm::storedName(const QString& name)
{
    if (name.size() <= NameLength)
        return name;
    const int length = name.at(NameLength - 1).isHighSurrogate() ? NameLength - 1 : NameLength;
    return name.left(length);
}

void LocGroupForm::buildGroupWindow()
{
    m_nameLabel = new QLabel(tr("Name der neuen Gruppe:"));
    m_nameEdit = new QLineEdit;
    m_entryBox = new QDialogButtonBox;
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

    for (QPushButton* button :
        { m_saveButton, m_assignButton, m_showButton, m_changeButton, m_modelsButton, m_deleteButton })
        button->setEnabled(false);
    connect(m_nameEdit, &QLineEdit::textEdited, this, &LocGroupForm::checktextEdits);
    connect(m_saveButton, &QPushButton::clicked, this, &LocGroupForm::addGroup);
    connect(m_showButton, &QPushButton::clicked, this, &LocGroupForm::showLocPicture);
    connect(m_assignButton, &QPushButton::clicked, this, &LocGroupForm::newLocPicture);
    connect(m_changeButton, &QPushButton::clicked, this, &LocGroupForm::changeLocPicture);
    connect(m_deleteButton, &QPushButton::clicked, this, &LocGroupForm::deleteGroup);
    connect(m_modelsButton, &QPushButton::clicked, this, &LocGroupForm::editLocModel);
    connect(m_closeButton, &QPushButton::clicked, this, &LocGroupForm::accept);

    setMaximumSize(1300, 450);
    setWindowIcon(ImageFile::icon("./Lok.ico"));
    setWindowTitle(tr("Baureihe-Gruppen (mit Bild)"));
}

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
    setWindowIcon(ImageFile::icon("./Lok.ico"));
    setWindowTitle(tr("Baureihe-Gruppen"));
}

// Both windows put their controls into the same kind of titled grid.
QGroupBox* LocGroupForm::framedGrid(const QString& title, QGridLayout* grid)
{
    grid->setSpacing(4);
    grid->setRowMinimumHeight(7, 10);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);
    auto* box = new QGroupBox(title);
    box->setFont(QFont("Helvetica [Cronyx]", 9, QFont::Normal, false));
    box->setLayout(grid);
    return box;
}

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
    m_model = new QSqlRelationalTableModel(this);
    m_model->setTable("locomotive");
    m_model->setSort(1, Qt::AscendingOrder);
    m_model->select();
    m_model->setHeaderData(1, Qt::Horizontal, tr("Name"));
    if (m_managementMode)
        m_model->setHeaderData(2, Qt::Horizontal, tr("Bild-Datei"));

    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->hideColumn(0);
    if (!m_managementMode)
        m_view->hideColumn(2);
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
    if (!m_managementMode)
        m_saveButton->setEnabled(true);
}

void LocGroupForm::checktextEdits()
{
    const bool hasName = !m_nameEdit->text().isEmpty();
    m_assignButton->setEnabled(hasName);
    if (!hasName)
        m_saveButton->setEnabled(false);
}

bool LocGroupForm::hasCurrentRow() const
{
    return m_view->currentIndex().isValid();
}

int LocGroupForm::currentGroupId() const
{
    return m_model->record(m_view->currentIndex().row()).value(0).toInt();
}

void LocGroupForm::informNoCurrentRow()
{
    QMessageBox::information(this, tr("File-Info"),
        tr("Die Bild-Datei konnte nicht gefunden\n-> klicken Sie auf einen Verzeichnis-Eintrag!"), QMessageBox::Ok);
}

void LocGroupForm::reloadGroupList()
{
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
    if (!form.isSaved())
        return false;
    m_pendingPath = form.auxPath();
    m_writtenCopies.append(m_pendingPath);
    form.removeLocPicture(form.pictureId(), true);
    refreshTable();
    showPicture(m_pendingPath);
    m_picturePending = true;
    return true;
}

// A copy this form wrote that no row names (its group was never saved, or
// another picture replaced it) is removed; one whose naming cannot be read
// stays.
void LocGroupForm::removeUnnamedCopies()
{
    for (const QString& path : std::as_const(m_writtenCopies))
        if (!isNamedByARow(path))
            removeCopy(path);
    m_writtenCopies.clear();
}

bool LocGroupForm::isNamedByARow(const QString& path)
{
    QSqlQuery query;
    query.prepare(CopyNamed);
    query.bindValue(":group", path);
    query.bindValue(":picture", path);
    return !query.exec() || !query.next() || query.value(0).toInt() != 0;
}

// Only ever a file this form has just written itself.
void LocGroupForm::removeCopy(const QString& path)
{
    QFile::remove(path);
}

// clear() deletes the items itself.
void LocGroupForm::clearPreview()
{
    m_previewScene->clear();
}

void LocGroupForm::showPicture(const QString& path)
{
    clearPreview();
    // A file that is gone and one that no longer decodes look the same to
    // the user: there is no picture to show.
    const QImage image = ImageFile::read(path);
    if (image.isNull()) {
        QMessageBox::information(this, tr("File-Info"), tr("Die Datei konnte nicht gefunden werden!"), QMessageBox::Ok);
        return;
    }
    PicturePreview::showFitted(m_previewScene, image);
}

void LocGroupForm::showLocPicture()
{
    if (!hasCurrentRow()) {
        informNoCurrentRow();
        return;
    }
    showPicture(m_model->record(m_view->currentIndex().row()).value(2).toString());
}

void LocGroupForm::newLocPicture()
{
    assignPicture();
    if (!m_nameEdit->text().isEmpty() && m_picturePending)
        m_saveButton->setEnabled(true);
}

void LocGroupForm::addGroup()
{
    QSqlQuery query;
    query.prepare(InsertGroup);
    query.bindValue(":nam", storedName(m_nameEdit->text()));
    query.bindValue(":pict", m_pendingPath);
    if (query.exec())
        refreshTable();
    else
        QMessageBox::information(this, tr("DB-Insert"), query.lastError().text(), QMessageBox::Ok);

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
    const int groupId = currentGroupId();
    if (!assignPicture())
        return;
    QSqlQuery query;
    query.prepare(QString(UpdateGroupPicture).arg(groupId));
    query.bindValue(":pict", m_pendingPath);
    if (query.exec())
        refreshTable();
    else
        QMessageBox::information(this, tr("DB-Update"), query.lastError().text(), QMessageBox::Ok);
    reloadGroupList();
}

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
        informNoCurrentRow();
        return;
    }
    const int groupId = m_model->record(m_view->currentIndex().row()).value("id").toInt();
    if (refusedForSeries(groupId))
        return;
    if (!DialogPrompt::askYesNo(this, tr("Gruppe entfernen"), tr("Soll die gewählte Gruppe gelöscht werden?")))
        return;
    QSqlQuery query;
    if (!query.exec(QString(DeleteGroup).arg(groupId)))
        QMessageBox::information(this, tr("DB-Delete"), query.lastError().text(), QMessageBox::Ok);
    else if (query.numRowsAffected() == 0)
        refusedForSeries(groupId);

    refreshTable();
    clearPreview();
    reloadGroupList();
}

void LocGroupForm::editLocModel()
{
    if (!hasCurrentRow())
        return;
    LocModelForm form(currentGroupId(), this);
    form.exec();
}

void LocGroupForm::moveToGroup()
{
    if (hasCurrentRow()) {
        QSqlQuery query;
        query.prepare(QString(MoveSeries).arg(m_seriesId));
        query.bindValue(":lid", currentGroupId());
        if (!query.exec())
            QMessageBox::information(this, tr("DB-Update"), query.lastError().text(), QMessageBox::Ok);
    }
    done(1);
}
