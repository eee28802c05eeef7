/*
 * Builds and runs the form for one sighting: a row of photo cells above the fields of its entry.
 * Clicks on a photo leave as signals carrying the photo's index; nothing here moves a photo. A
 * group fills the series box, and a series fills the suggestions for the number. Values come in
 * through setFields(), followSeries() and followPlace(), which emit none of the panel's signals,
 * while the user's own change of series or place sets a flag and is emitted. The series box is
 * empty until setFields(), followSeries() or a choice of group fills it.
 */
#include "ui/dialogs/SightingPanel.h"

#include "storage/CatalogRows.h"
#include "storage/EntryStore.h"
#include "storage/LocDataManager.h"
#include "storage/PhotoDayReads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Matches anywhere in a word and in either case, so typing "bahn" offers "Hauptbahnhof". The word
// list starts empty and is replaced through setWords().
QCompleter* completer(QObject* parent)
{
    auto* completer = new QCompleter(new QStringListModel(parent), parent);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    return completer;
}

void setWords(QCompleter* completer, const QStringList& words)
{
    // The cast relies on the completer coming from completer() above, which gives it a string list
    // model.
    qobject_cast<QStringListModel*>(completer->model())->setStringList(words);
}

QToolButton* moveButton(Qt::ArrowType arrow, const QString& tip)
{
    auto* button = new QToolButton;
    button->setArrowType(arrow);
    button->setToolTip(tip);
    return button;
}

}

// The list must not be empty: the title takes its date and time from the first photo.
SightingPanel::SightingPanel(int number, const QList<SightingPhoto>& photos, QWidget* parent)
    : QGroupBox(tr("Sichtung %1: %2").arg(number).arg(photos.first().taken.toString("dd.MM.yyyy HH:mm")), parent)
{
    auto* box = new QVBoxLayout(this);
    m_photoRow = new QHBoxLayout;
    for (const SightingPhoto& photo : photos)
        m_photoRow->addWidget(photoCell(photo));
    m_photoRow->addStretch(1);
    box->addLayout(m_photoRow);
    box->addLayout(fieldRows());
}

QWidget* SightingPanel::photoCell(const SightingPhoto& photo)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(2, 2, 2, 2);
    auto* picture = new QLabel;
    picture->setFixedSize(160, 120);
    picture->setAlignment(Qt::AlignCenter);
    if (photo.preview.isNull())
        picture->setText(tr("kein Bild"));
    else
        picture->setPixmap(QPixmap::fromImage(photo.preview));
    column->addWidget(picture);
    auto* controls = new QHBoxLayout;
    QToolButton* before = moveButton(Qt::LeftArrow, tr("Zur Sichtung davor"));
    auto* tick = new QCheckBox(photo.taken.toString("HH:mm:ss"));
    tick->setChecked(photo.ticked);
    QToolButton* after = moveButton(Qt::RightArrow, tr("Zur Sichtung danach"));
    controls->addWidget(before);
    controls->addWidget(tick, 1);
    controls->addWidget(after);
    column->addLayout(controls);
    if (!photo.mark.isEmpty()) {
        auto* mark = new QLabel(photo.mark);
        mark->setWordWrap(true);
        mark->setMaximumWidth(160);
        column->addWidget(mark);
    }
    // The index is copied for the handlers, which run long after the reference to the photo has
    // ended.
    const int index = photo.index;
    connect(before, &QToolButton::clicked, this, [this, index] { emit moveRequested(index, -1); });
    connect(after, &QToolButton::clicked, this, [this, index] { emit moveRequested(index, 1); });
    connect(tick, &QCheckBox::toggled, this, [this, index](bool on) { emit tickToggled(index, on); });
    // Kept so that setMoves() can switch the buttons of all cells at once.
    m_moveBefore.append(before);
    m_moveAfter.append(after);
    return cell;
}

QLayout* SightingPanel::fieldRows()
{
    m_groupBox = new QComboBox;
    m_seriesBox = new QComboBox;
    m_numberField = new QLineEdit;
    m_placeField = new QLineEdit;
    m_commentField = new QLineEdit;
    // Named, so that each field is found however the form is laid out.
    m_groupBox->setObjectName("group");
    m_seriesBox->setObjectName("series");
    m_numberField->setObjectName("number");
    m_placeField->setObjectName("place");
    m_commentField->setObjectName("comment");
    // The limits hold for text set by the program too: a line edit cuts what setText() gives it to
    // its maximum length.
    m_numberField->setMaxLength(EntryStore::NumberLength);
    m_placeField->setMaxLength(EntryStore::PlaceLength);
    m_commentField->setMaxLength(EntryStore::CommentLength);
    m_numberCompleter = completer(this);
    m_numberField->setCompleter(m_numberCompleter);
    m_placeField->setCompleter(completer(this));
    fillGroups();
    auto* form = new QFormLayout;
    auto* catalog = new QHBoxLayout;
    catalog->addWidget(m_groupBox, 1);
    catalog->addWidget(new QLabel(tr("Baureihe:")));
    catalog->addWidget(m_seriesBox, 1);
    form->addRow(tr("Gruppe:"), catalog);
    form->addRow(tr("Nummer:"), m_numberField);
    form->addRow(tr("Ort:"), m_placeField);
    form->addRow(tr("Kommentar:"), m_commentField);
    // activated and textEdited come only from the user's input, not from setCurrentIndex() or
    // setText(). That is what keeps followed values from counting as set here.
    connect(m_groupBox, &QComboBox::activated, this, &SightingPanel::groupChosen);
    connect(m_seriesBox, &QComboBox::activated, this, &SightingPanel::seriesPicked);
    connect(m_placeField, &QLineEdit::textEdited, this, [this](const QString& place) {
        m_placeSet = true;
        emit placeEdited(place);
    });
    return form;
}

void SightingPanel::fillGroups()
{
    QList<QSqlRecord> records;
    LocDataManager::instance()->getLocGroups(0, records);
    for (const QSqlRecord& record : records) {
        const Group group = Group::fromRecord(record);
        // The id travels as item data; findData() and currentData() work with it, so the names
        // need not be unique.
        m_groupBox->addItem(group.name, group.id);
    }
}

// One answer serves every photo, since they all leave the same sighting for the same neighbour.
void SightingPanel::setMoves(bool canBefore, bool canAfter)
{
    for (QWidget* button : m_moveBefore)
        button->setEnabled(canBefore);
    for (QWidget* button : m_moveAfter)
        button->setEnabled(canAfter);
}

void SightingPanel::setFields(const SightingFields& fields, const QStringList& places)
{
    m_seriesSet = fields.seriesSet;
    m_placeSet = fields.placeSet;
    // Selects the group, fills the series box and loads the number suggestions, without touching
    // the two flags just taken over.
    followSeries(fields.seriesId);
    m_numberField->setText(fields.number);
    m_placeField->setText(fields.place);
    m_commentField->setText(fields.comment);
    setWords(m_placeField->completer(), places);
}

SightingFields SightingPanel::fields() const
{
    SightingFields fields;
    // With an empty series box the data is invalid and gives 0, which stands for no series.
    fields.seriesId = m_seriesBox->currentData().toInt();
    fields.number = m_numberField->text().trimmed();
    fields.place = m_placeField->text().trimmed();
    fields.comment = m_commentField->text().trimmed();
    fields.seriesSet = m_seriesSet;
    fields.placeSet = m_placeSet;
    return fields;
}

// Answers for a panel the user has not set yet; it then passes the choice on.
void SightingPanel::followSeries(int seriesId)
{
    // Stays 0 when no series has this id. The group is then not found, findData() answers -1, and
    // std::max turns that into the first group; showSeriesOf() falls back to the first series in
    // the same way.
    int groupId = 0;
    QList<QSqlRecord> records;
    LocDataManager::instance()->getLocModels(0, records);
    for (const Series& series : Series::fromRecords(records))
        if (series.id == seriesId)
            groupId = series.groupId;
    const QSignalBlocker blocker(m_groupBox);
    m_groupBox->setCurrentIndex(std::max(0, m_groupBox->findData(groupId)));
    showSeriesOf(m_groupBox->currentData().toInt(), seriesId);
}

void SightingPanel::followPlace(const QString& place)
{
    // setText() does not emit textEdited, so m_placeSet stays as it is and placeEdited is not sent
    // on.
    m_placeField->setText(place);
}

void SightingPanel::showSeriesOf(int groupId, int seriesId)
{
    const QSignalBlocker blocker(m_seriesBox);
    m_seriesBox->clear();
    QList<QSqlRecord> records;
    // Without a group the box stays empty. Asking with 0 would instead bring the list that
    // followSeries() searches, with series of different groups.
    if (groupId != 0)
        LocDataManager::instance()->getLocModels(groupId, records);
    for (const Series& series : Series::fromRecords(records))
        m_seriesBox->addItem(series.name, series.id);
    m_seriesBox->setCurrentIndex(std::max(0, m_seriesBox->findData(seriesId)));
    // Called directly, because filling the box by program does not run seriesPicked().
    loadNumbers();
}

void SightingPanel::groupChosen()
{
    // 0 asks for no particular series, so the first of the group is selected. seriesPicked() then
    // treats it as the user's choice, just as if it had been picked in the series box.
    showSeriesOf(m_groupBox->currentData().toInt(), 0);
    seriesPicked();
}

void SightingPanel::seriesPicked()
{
    m_seriesSet = true;
    loadNumbers();
    emit seriesChosen(m_seriesBox->currentData().toInt());
}

void SightingPanel::loadNumbers()
{
    const int seriesId = m_seriesBox->currentData().toInt();
    // Only the suggestions change; a number already typed stays in its field.
    setWords(m_numberCompleter, seriesId == 0 ? QStringList() : PhotoDayReads::numbersOfSeries(seriesId));
}
