#include "ui/dialogs/OptionDialog.h"

#include "pictures/RuntimeFiles.h"
#include "storage/CatalogRows.h"
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "ui/dialogs/FormKit.h"
#include "ui/dialogs/LocseenForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// Settings names under "QUERY-Type"; the box index is what is kept.
const char* SingleOrMultiSetting = "SingleOrMulti";
const char* PicturesSetting = "InclPictures";
const char* SortSetting = "Sort";

const int HeaderFontSize = 12;

// Start entries are offered in steps of 40 once a series no longer fits
// comfortably on one or two pages.
const int StartStep = 40;
const int StepsAbove = 60;

const QSize MaximumSize(530, 380);

QString groupNameOf(int groupId)
{
    const QList<Group> groups = LocDataManager::instance()->groups(groupId);
    if (groups.size() != 1)
        return QObject::tr("Unbekannt");
    return groups.first().name;
}

QGroupBox* groupBox(const QString& title, QLayout* content)
{
    auto* box = new QGroupBox(title);
    box->setFont(FormKit::groupBoxFont());
    auto* frame = new QHBoxLayout(box);
    frame->addLayout(content);
    return box;
}

QLabel* buddyLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

}

OptionDialog::OptionDialog(const QList<QSqlRecord>& series, int groupId, QWidget* parent)
    : QDialog(parent)
    , m_groupId(groupId)
    , m_buttonBox(new QDialogButtonBox)
    , m_entryCountField(new QLineEdit)
    , m_seriesBox(new QComboBox)
    , m_startEntryBox(new QComboBox)
    , m_singleOrMultiBox(new QComboBox)
    , m_picturesBox(new QComboBox)
    , m_sortBox(new QComboBox)
    , m_seriesNameField(new QLineEdit)
    , m_searchButton(new QPushButton(tr("Suchen")))
    , m_captureButton(new QPushButton(tr("Neue Lok")))
    , m_closeButton(new QPushButton(tr("Schliessen")))
{
    const QString groupName = groupNameOf(groupId);
    fillSeries(series);
    layOut(groupName);
    // Only a button that already belongs to the dialog becomes its lasting
    // default; set earlier, any button that once had focus would take over Enter.
    m_searchButton->setDefault(true);
    m_entryCountField->setEnabled(false);
    m_seriesNameField->setText(m_seriesBox->currentText());
    m_seriesNameField->setEnabled(false);
    // Connected only now, so that filling the box runs no count.
    connect(
        m_seriesBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &OptionDialog::locModelSelectionChanged);
    fillChoices();
    connectButtons();
    updateEntryCount();
    setMaximumSize(MaximumSize);
    setWindowIcon(RuntimeFiles().icon("Lok.ico"));
    setWindowTitle(tr("Benutzereingabe"));
}

void OptionDialog::fillSeries(const QList<QSqlRecord>& series)
{
    for (const Series& one : Series::fromRecords(series)) {
        m_seriesBox->addItem(one.name);
        m_seriesIds.append(one.id);
    }
}

// The index order is what the settings store keeps and the scene's query
// compares the texts literally: neither may change.
void OptionDialog::fillChoices()
{
    m_singleOrMultiBox->addItems({ tr("immer"), tr("nur einmal") });
    m_picturesBox->addItems({ tr("nein alle"), tr("ja") });
    m_sortBox->addItems({ tr("Datum"), tr("Nummer"), tr("Ort") });
    const ColorSetting* settings = ColorSetting::instance();
    m_singleOrMultiBox->setCurrentIndex(settings->getQueryType(SingleOrMultiSetting));
    m_picturesBox->setCurrentIndex(settings->getQueryType(PicturesSetting));
    m_sortBox->setCurrentIndex(settings->getQueryType(SortSetting));
}

void OptionDialog::connectButtons()
{
    connect(m_searchButton, &QPushButton::clicked, this, &OptionDialog::startSearch);
    connect(m_captureButton, &QPushButton::clicked, this, &OptionDialog::startLocCapture);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void OptionDialog::layOut(const QString& groupName)
{
    auto* header = new QLabel;
    header->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont headerFont = FormKit::groupBoxFont();
    headerFont.setPointSize(HeaderFontSize);
    header->setFont(headerFont);
    // A name another program stored may be far longer than the dialog is wide.
    const QString text = tr("Gruppe %1").arg(groupName);
    const int width = MaximumSize.width() - 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    header->setText(header->fontMetrics().elidedText(text, Qt::ElideRight, width));
    if (header->text() != text)
        header->setToolTip(text);

    auto* grid = new QGridLayout(this);
    grid->addWidget(header, 0, 1, 1, 2);
    grid->addWidget(seriesGroup(), 1, 1, 1, 2);
    grid->addWidget(new QLabel(" "), 2, 1, 1, 2);
    grid->addWidget(queryGroup(), 3, 1);
    grid->addWidget(captureGroup(), 3, 2);
    grid->addLayout(buttonRow(), 4, 1, 1, 2);
}

QGroupBox* OptionDialog::seriesGroup()
{
    auto* grid = new QGridLayout;
    // Sized by the layout, not by its longest name: a name from elsewhere
    // longer than any the program stores does not widen the dialog.
    m_seriesBox->setSizePolicy(QSizePolicy::Ignored, m_seriesBox->sizePolicy().verticalPolicy());
    grid->addWidget(buddyLabel(tr("Auswahl:"), m_seriesBox), 0, 0);
    grid->addWidget(m_seriesBox, 0, 1);
    grid->addWidget(buddyLabel(tr("Anzahl Einträge:"), m_entryCountField), 1, 0);
    grid->addWidget(m_entryCountField, 1, 1);
    grid->addWidget(buddyLabel(tr("Suche starten ab Eintrag # "), m_startEntryBox), 2, 0);
    grid->addWidget(m_startEntryBox, 2, 1);
    return groupBox(tr("Baureihen"), grid);
}

QGroupBox* OptionDialog::queryGroup()
{
    auto* grid = new QGridLayout;
    grid->addWidget(buddyLabel(tr("gleiche Lok-Nummer:"), m_singleOrMultiBox), 0, 1);
    grid->addWidget(buddyLabel(tr("nur mit Bilder:"), m_picturesBox), 0, 2);
    grid->addWidget(buddyLabel(tr("Sortierung:"), m_sortBox), 0, 3);
    grid->addWidget(m_singleOrMultiBox, 1, 1);
    grid->addWidget(m_picturesBox, 1, 2);
    grid->addWidget(m_sortBox, 1, 3);
    // A column span of -1 reaches the grid's right edge.
    grid->addWidget(m_searchButton, 2, 0, 3, -1);
    auto* row = new QHBoxLayout;
    row->addLayout(grid);
    row->addStretch();
    return groupBox(tr("Abfragen"), row);
}

QGroupBox* OptionDialog::captureGroup()
{
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(" "), 0, 1);
    grid->addWidget(m_seriesNameField, 1, 0);
    grid->addWidget(m_captureButton, 2, 0);
    return groupBox(tr("Erfassen"), grid);
}

QLayout* OptionDialog::buttonRow()
{
    m_buttonBox->addButton(m_closeButton, QDialogButtonBox::RejectRole);
    auto* grid = new QGridLayout;
    grid->addWidget(m_buttonBox, 0, 0, 1, 5);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addLayout(grid);
    return row;
}

int OptionDialog::getModelPosition() const
{
    return m_seriesBox->currentIndex() + 1;
}

// The offered numbers are the last entry of the pages before, so the
// listing starts one after them; "1" means the very first entry.
int OptionDialog::getStartEntry() const
{
    const int start = m_startEntryBox->currentText().toInt();
    return start >= 2 ? start + 1 : start;
}

QString OptionDialog::getSingleOrMultiText()
{
    ColorSetting::instance()->setQueryType(SingleOrMultiSetting, m_singleOrMultiBox->currentIndex());
    return m_singleOrMultiBox->currentText();
}

QString OptionDialog::getPicturesText()
{
    ColorSetting::instance()->setQueryType(PicturesSetting, m_picturesBox->currentIndex());
    return m_picturesBox->currentText();
}

QString OptionDialog::getSortText()
{
    ColorSetting::instance()->setQueryType(SortSetting, m_sortBox->currentIndex());
    return m_sortBox->currentText();
}

void OptionDialog::locModelSelectionChanged()
{
    m_seriesNameField->setText(m_seriesBox->currentText());
    updateEntryCount();
}

void OptionDialog::updateEntryCount()
{
    const int seriesId = m_seriesIds.at(m_seriesBox->currentIndex());
    m_entryCount = LocDataManager::instance()->countLocseenOfModel(seriesId);
    m_entryCountField->setText(QString::number(m_entryCount));
    m_startEntryBox->clear();
    m_startEntryBox->addItem("1");
    if (m_entryCount > StepsAbove)
        for (int k = 1; k <= m_entryCount / StartStep; ++k)
            m_startEntryBox->addItem(QString::number(StartStep * k));
}

void OptionDialog::startSearch()
{
    done(1);
}

// The series is looked up by name, so of two equally named series of one
// group the first in database order receives the entry.
void OptionDialog::startLocCapture()
{
    const int seriesId = LocDataManager::instance()->getModelId(m_seriesBox->currentText(), m_groupId);
    LocseenForm form(-1, seriesId, this);
    form.exec();
}
