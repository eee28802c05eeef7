#include "ui/dialogs/LocModelForm.h"

#include "storage/ImageFile.h"
#include "storage/LocDataManager.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/EnterKeyGuard.h"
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
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char* InsertSeries = "INSERT INTO loc_model (modelname, locid) VALUES (:modnam, :locid) ";
// Guarded as well: a count that failed (the file locked by another program)
// reads as no entries, and the series must not go while entries name it.
const char* DeleteSeries
    = "DELETE FROM loc_model WHERE id = %1 AND NOT EXISTS (SELECT 1 FROM loc_seen WHERE locseenid = %1)";
const char* GroupFilter = "locid = %1";

}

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
    groupBox->setFont(QFont("Helvetica [Cronyx]", 9, QFont::Normal, false));
    groupBox->setLayout(grid);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(groupBox);

    for (QPushButton* button : { m_saveButton, m_moveButton, m_deleteButton })
        button->setEnabled(false);
    connect(m_nameEdit, &QLineEdit::textEdited, this, &LocModelForm::checktextEdits);
    connect(m_saveButton, &QPushButton::clicked, this, &LocModelForm::addModel);
    connect(m_moveButton, &QPushButton::clicked, this, &LocModelForm::moveModel);
    connect(m_deleteButton, &QPushButton::clicked, this, &LocModelForm::deleteModel);
    connect(m_closeButton, &QPushButton::clicked, this, &LocModelForm::accept);

    setMaximumHeight(450);
    setWindowIcon(ImageFile::icon("./Lok.ico"));
    setWindowTitle(tr("Baureihen"));
}

void LocModelForm::setUpTable()
{
    m_model = new QSqlRelationalTableModel(this);
    m_model->setTable("loc_model");
    m_model->setSort(1, Qt::AscendingOrder);
    m_model->setFilter(QString(GroupFilter).arg(m_groupId));
    m_model->select();
    m_model->setHeaderData(0, Qt::Horizontal, tr("Id"));
    m_model->setHeaderData(1, Qt::Horizontal, tr("Name"));

    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->hideColumn(2);
    connect(m_view, &QTableView::clicked, this, &LocModelForm::getTableViewIndex);
}

// After a refresh the current row is no longer one the user chose, so
// moving and deleting wait for a click.
void LocModelForm::refreshTable()
{
    m_model->setFilter(QString(GroupFilter).arg(m_groupId));
    m_model->select();
    m_view->horizontalHeader()->setVisible(m_model->rowCount() > 0);
    m_moveButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
}

void LocModelForm::checktextEdits()
{
    m_saveButton->setEnabled(!m_nameEdit->text().isEmpty());
}

void LocModelForm::getTableViewIndex()
{
    m_moveButton->setEnabled(true);
    m_deleteButton->setEnabled(true);
}

int LocModelForm::currentSeriesId() const
{
    return m_model->record(m_view->currentIndex().row()).value(0).toInt();
}

// One opening adds at most one series: the name field stays locked.
void LocModelForm::addModel()
{
    QSqlQuery query;
    query.prepare(InsertSeries);
    query.bindValue(":modnam", LocGroupForm::storedName(m_nameEdit->text()));
    query.bindValue(":locid", m_groupId);
    if (query.exec()) {
        refreshTable();
        LocDataManager::instance()->reloadLocModels();
    } else {
        QMessageBox::information(this, tr("DB-Insert"), query.lastError().text(), QMessageBox::Ok);
    }
    m_nameEdit->clear();
    m_nameEdit->setEnabled(false);
    m_saveButton->setEnabled(false);
}

void LocModelForm::moveModel()
{
    if (!m_view->currentIndex().isValid())
        return;
    const QSqlRecord record = m_model->record(m_view->currentIndex().row());
    LocGroupForm moveWindow(record.value(0).toInt(), record.value(1).toString(), m_groupId, this);
    moveWindow.exec();
    refreshTable();
}

bool LocModelForm::refusedForEntries(int seriesId)
{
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
    const int seriesId = currentSeriesId();
    if (refusedForEntries(seriesId))
        return;
    if (!DialogPrompt::askYesNo(this, tr("Baureihe entfernen"), tr("Soll die gewählte Baureihe gelöscht werden?")))
        return;
    QSqlQuery query;
    if (!query.exec(QString(DeleteSeries).arg(seriesId)))
        QMessageBox::information(this, tr("DB-Delete"), query.lastError().text(), QMessageBox::Ok);
    else if (query.numRowsAffected() == 0)
        refusedForEntries(seriesId);
    refreshTable();
}
