/*
 * Shows the statistics of the whole collection or of one group as four charts, with a table of the
 * sightings behind a clicked bar. A choice of group reads the figures anew and redraws all charts;
 * a click on a bar comes back through the charts' listener and fills the table; a double click in
 * the table stores the entry's number and accepts the dialog. The charts refer to m_statistics
 * itself, so a new read replaces its contents and showFigures() must follow to bring charts and
 * figures together again.
 */
#include "ui/dialogs/StatisticsDialog.h"

#include "storage/ColorSetting.h"
#include "storage/SightingList.h"
#include "ui/dialogs/SightingTable.h"
#include "ui/dialogs/StatisticsCharts.h"

#include <QChartView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

StatisticsDialog::StatisticsDialog(QWidget* parent)
    : QDialog(parent)
    , m_statistics(CollectionStatistics::read(0))
{
    setWindowTitle(tr("Statistik"));
    setModal(true);
    m_caption = new QLabel;
    m_table = new SightingTable;
    connect(m_table, &SightingTable::numberChosen, this, [this](int entryId, const QString& number) {
        // Stored before accept() closes the dialog, so the choice is there when the caller goes
        // on. Closing by the button leaves it unset.
        m_chosen = ChosenNumber { entryId, number };
        accept();
    });
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(tr("Schliessen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createGroupRow());
    // Charts and table share spare height four to one.
    layout->addWidget(createCharts(), 4);
    layout->addWidget(m_caption);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    // The widgets must exist by now, and m_statistics must still hold the whole read, from which
    // the group list is taken.
    fillGroups();
    showFigures();
    resize(1200, 960);
}

QWidget* StatisticsDialog::createGroupRow()
{
    m_groups = new QComboBox;
    auto* label = new QLabel(tr("Gruppe:"));
    label->setBuddy(m_groups);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_groups);
    layout->addStretch();
    return row;
}

QWidget* StatisticsDialog::createCharts()
{
    auto* charts = new QWidget;
    auto* grid = new QGridLayout(charts);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto* view = new QChartView;
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(400, 250);
        // The position decides the chart: showFigures() fills the views with years, pictures,
        // places and groups in this order.
        m_views << view;
    }
    // Sixteen places are named along their axis: the lower row is taller.
    for (int i = 2; i < 4; ++i)
        m_views.at(i)->setMinimumHeight(400);
    m_undated = new QLabel;
    grid->addWidget(m_views.at(0), 0, 0);
    // Stands right below the chart of years, whose bars leave out sightings without a valid date.
    grid->addWidget(m_undated, 1, 0);
    grid->addWidget(m_views.at(1), 0, 1);
    grid->addWidget(m_views.at(2), 2, 0);
    grid->addWidget(m_views.at(3), 2, 1);
    return charts;
}

// The groups of the collection as the whole read found them; the choice of
// one leaves the list as it is.
void StatisticsDialog::fillGroups()
{
    // 0 is the value that reads all groups, as in the constructor.
    m_groups->addItem(tr("alle Gruppen"), 0);
    for (const GroupFigures& group : m_statistics.groups)
        m_groups->addItem(group.group, group.groupId);
    // Connected after the filling: the first item added changes the current index and would
    // otherwise start a second read.
    connect(m_groups, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_statistics = CollectionStatistics::read(m_groups->itemData(index).toInt());
        showFigures();
    });
}

void StatisticsDialog::showFigures()
{
    // A failed read is told, and whatever figures did arrive are still drawn.
    if (!m_statistics.error.isEmpty())
        QMessageBox::warning(this, tr("Statistik"),
            tr("Die Datenbank verweigert das Lesen; die Zahlen sind unvollständig:\n%1").arg(m_statistics.error));
    const ColorScheme& scheme = ColorSetting::instance()->colorScheme();
    // Only needed while the charts are made. Their click handlers hold a copy of the listener and
    // a reference to m_statistics, and both last beyond this function.
    const StatisticsCharts charts(m_statistics, scheme.background(), scheme.textColor(),
        [this](const QString& caption, const QList<StatSighting>& sightings) { showSightings(caption, sightings); });
    const QList<QChart*> made { charts.years(), charts.pictures(), charts.places(), charts.groups() };
    for (int i = 0; i < m_views.size(); ++i) {
        // setChart() hands the previous chart back to the caller, so it is deleted here, and only
        // once the view has let go of it. On the first run this is the empty chart a view starts
        // with.
        QChart* old = m_views.at(i)->chart();
        m_views.at(i)->setChart(made.at(i));
        m_views.at(i)->setBackgroundBrush(scheme.background());
        delete old;
    }
    m_undated->setText(tr("Sichtungen ohne gültiges Datum: %1").arg(m_statistics.undated));
    m_caption->setText(tr("Ein Klick auf einen Balken zeigt hier die Sichtungen dahinter."));
    // The listed sightings belonged to the figures before, so the table is emptied along with its
    // caption.
    m_table->showSightings({});
}

void StatisticsDialog::showSightings(const QString& caption, const QList<StatSighting>& sightings)
{
    // The rows are read from the database at each click, as the statistics carry only what the
    // charts need to find them.
    const SightingList list = SightingList::read(sightings);
    if (!list.error.isEmpty())
        QMessageBox::warning(this, tr("Statistik"),
            tr("Die Datenbank verweigert das Lesen; die Liste ist unvollständig:\n%1").arg(list.error));
    // Counts the sightings behind the bar, not the rows read, so the number holds even when the
    // list is incomplete.
    m_caption->setText(tr("%1: %2 Sichtungen").arg(caption).arg(sightings.size()));
    m_table->showSightings(list.rows);
}
