/*
 * Edits one entry with its pictures, or creates it when the id passed in is -1. An m_entryId of 0
 * means no row is stored yet: addLocseen() then inserts, otherwise it updates. For a stored entry
 * the loaded values serve as a baseline, and isChanged() compares the fields with it to decide
 * whether to enable saving, to write and to report a change. done() writes pending changes and
 * settles the result, so getResult() belongs after closing. Pictures are written at once by their
 * own dialog or store, apart from the entry's fields.
 */
#include "ui/dialogs/LocseenForm.h"

#include "pictures/ImageFile.h"
#include "pictures/RuntimeFiles.h"
#include "storage/EntryRows.h"
#include "storage/EntryStore.h"
#include "storage/LocDataManager.h"
#include "storage/PictureStore.h"
#include "storage/PictureTable.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/EnterKeyGuard.h"
#include "ui/dialogs/FormKit.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/dialogs/PicturePreview.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The message in newLocPicture() spells out this number itself, so change both together.
const int MaxPictures = 6;

}

// Members are initialised in the order the class declares them, not in the order of this list.
// m_previewScene has to be declared before m_previewView, which is built from it.
LocseenForm::LocseenForm(int entryId, int seriesId, QWidget* parent)
    : QDialog(parent)
    , m_seriesId(seriesId)
    , m_requestedId(entryId)
    , m_pictureModel(nullptr)
    , m_pictureTable(new QTableView)
    , m_tableLabel(new QLabel(tr("Verzeichnisse der Bilder")))
    , m_numberLabel(new QLabel(tr("Nu&mmer:")))
    , m_seriesLabel(new QLabel(tr("Baureihe:")))
    , m_placeLabel(new QLabel(tr("&Ort:")))
    , m_commentLabel(new QLabel(tr("&Kommentar:")))
    , m_numberField(new QLineEdit)
    , m_placeField(new QLineEdit)
    , m_commentField(new QTextEdit)
    , m_seriesField(new QLineEdit)
    , m_saveButton(new QPushButton(tr("Speichern")))
    , m_closeButton(new QPushButton(tr("Schliessen")))
    , m_showButton(new QPushButton(tr("&Bild zeigen")))
    , m_newPictureButton(new QPushButton(tr("Neues Bild")))
    , m_removeButton(new QPushButton(tr("Bild entfernen")))
    , m_buttonBox(new QDialogButtonBox)
    , m_dateLabel(new QLabel(tr("Gesehen am:")))
    , m_seenDateField(new QDateEdit)
    , m_previewScene(PicturePreview::createScene(this))
    , m_previewView(PicturePreview::createView(m_previewScene))
{
    m_commentLabel->setAlignment(Qt::AlignTop);
    m_commentField->setMaximumHeight(74);
    // A comment of one short paragraph needs no tab character; Tab goes on.
    m_commentField->setTabChangesFocus(true);
    m_seriesField->setEnabled(false);
    // An id of 0 leaves the series name blank. For an existing entry loadEntry() replaces both the
    // id and the name with the entry's own.
    if (seriesId != 0)
        m_seriesField->setText(LocDataManager::instance()->getModelNameFromDb(seriesId));
    if (entryId == -1) {
        clearInputs();
        // Kept apart from the date field: insertLocseen() hands over both, and this one stays the
        // day the form was opened even if the user picks another date.
        m_startDate = QDate::currentDate();
        m_seenDateField->setCalendarPopup(true);
        m_seenDateField->setDate(QDate::currentDate());
        m_dateLabel->setBuddy(m_seenDateField);
    }
    createButtons();

    if (entryId != -1)
        if (const std::optional<Entry> entry = LocDataManager::instance()->entry(entryId))
            loadEntry(*entry);
    // loadEntry() is what clears m_newEntry. If it is still set although an id was requested, the
    // entry was not found, and exec() will not open the form.
    m_missing = entryId != -1 && m_newEntry;
    // Pictures of a vanished entry would belong to no entry.
    if (m_missing)
        m_newPictureButton->setEnabled(false);

    // Comes after loading, because the model and the first refresh both take m_entryId.
    setupPictureTable();
    refreshPictureTable(m_entryId);
    if (m_entryId == 0)
        clearInputs();
    connectSignals();
    layOut();
    EnterKeyGuard::install(this);
    m_numberField->setFocus(Qt::OtherFocusReason);
    setMaximumSize(1500, 520);
    setWindowIcon(RuntimeFiles().icon("Lok.ico"));
    setWindowTitle(tr("Edit Ravo-Eintrag"));
    // Set last, so that filling the fields above cannot enable the save button.
    m_tracking = true;
}

void LocseenForm::createButtons()
{
    m_saveButton->setEnabled(false);
    m_showButton->setEnabled(false);
    m_removeButton->setEnabled(false);
    // A picture row needs the id of a stored entry. insertLocseen() enables the button once there
    // is one. The requested id is tested because m_entryId has not been loaded at this point.
    if (m_requestedId == -1)
        m_newPictureButton->setEnabled(false);
    m_buttonBox->addButton(m_closeButton, QDialogButtonBox::AcceptRole);
    for (QPushButton* button : { m_saveButton, m_showButton, m_newPictureButton, m_removeButton })
        m_buttonBox->addButton(button, QDialogButtonBox::ActionRole);
}

void LocseenForm::loadEntry(const Entry& entry)
{
    m_newEntry = false;
    m_numberField->setText(entry.number);
    // The number of a stored entry is fixed; place, comment and date stay editable.
    m_numberField->setEnabled(false);
    m_placeField->setText(entry.place);
    m_commentField->setPlainText(entry.comment);
    showSeenDate(entry.seenDate);
    m_seriesId = entry.seriesId;
    m_seriesField->setText(LocDataManager::instance()->getModelNameFromDb(m_seriesId));
    // The baseline is read back from the widgets rather than taken from the entry, because a
    // widget may normalise what it is given. A comment stored with "\r\n" comes back with "\n" and
    // would otherwise count as changed at once. All fields have to be filled before this call.
    storeLoadedValues();
    m_entryId = entry.id;
}

// A row another program wrote without a valid date says so, and keeps its
// stored value until the user sets a date.
void LocseenForm::showSeenDate(const QVariant& stored)
{
    const QDate date = stored.toDate();
    if (date.isValid()) {
        m_seenDateField->setDate(date);
        return;
    }
    // A date field cannot be empty. Qt shows the special text in place of the minimum date, so
    // that date stands for "no date" here while the stored value is kept aside.
    m_undatedValue = stored;
    m_seenDateField->setSpecialValueText(tr("kein Datum"));
    m_seenDateField->setCalendarPopup(true);
    m_seenDateField->setDate(m_seenDateField->minimumDate());
}

QVariant LocseenForm::seenDateValue() const
{
    // While the field still stands at its minimum, the stored value is returned as it was.
    // Correcting just the place of an undated entry therefore does not invent a date for it.
    if (m_undatedValue && m_seenDateField->date() == m_seenDateField->minimumDate())
        return *m_undatedValue;
    return m_seenDateField->date();
}

void LocseenForm::connectSignals()
{
    // The number is checked when the user leaves the field or presses Enter, not on each key.
    connect(m_numberField, &QLineEdit::editingFinished, this, &LocseenForm::checktextEdits);
    connect(m_placeField, &QLineEdit::textChanged, this, &LocseenForm::checktextEdits);
    // Also fires when the cursor moves without an edit. For a stored entry that has no effect,
    // since checktextEdits() compares the text itself.
    connect(m_commentField, &QTextEdit::cursorPositionChanged, this, &LocseenForm::checktextEdits);
    connect(m_seenDateField, &QDateEdit::dateChanged, this, &LocseenForm::checktextEdits);
    connect(m_saveButton, &QPushButton::clicked, this, &LocseenForm::addLocseen);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_showButton, &QPushButton::clicked, this, &LocseenForm::showLocPicture);
    connect(m_newPictureButton, &QPushButton::clicked, this, &LocseenForm::newLocPicture);
    connect(m_removeButton, &QPushButton::clicked, this, &LocseenForm::deleteLocPicture);
    connect(m_pictureTable, &QTableView::clicked, this, &LocseenForm::getTableViewIndex);
}

void LocseenForm::layOut()
{
    m_numberLabel->setBuddy(m_numberField);
    m_seriesLabel->setBuddy(m_seriesField);
    m_placeLabel->setBuddy(m_placeField);
    m_commentLabel->setBuddy(m_commentField);

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    grid->addWidget(m_numberLabel, 0, 0);
    grid->addWidget(m_numberField, 0, 1, 1, 2);
    grid->addWidget(m_seriesLabel, 1, 0);
    grid->addWidget(m_seriesField, 1, 1);
    grid->addWidget(m_placeLabel, 2, 0);
    grid->addWidget(m_placeField, 2, 1);
    grid->addWidget(m_commentLabel, 3, 0);
    grid->addWidget(m_commentField, 3, 1, 1, 2);
    grid->addWidget(m_dateLabel, 4, 0);
    grid->addWidget(m_seenDateField, 4, 1);
    grid->addWidget(new QLabel(tr("  *Datum wird aus dem Bild gelesen!")), 4, 2);
    grid->addWidget(new QLabel(" "), 5, 1);
    grid->addLayout(pictureTableBox(), 6, 0, 1, 3);
    grid->setRowMinimumHeight(7, 10);
    grid->setRowStretch(7, 1);
    grid->addWidget(m_buttonBox, 8, 0, 1, 3);
    grid->setColumnStretch(2, 1);

    auto* group = new QGroupBox(tr("Ravo erfassen / bearbeiten"));
    group->setFont(FormKit::groupBoxFont());
    group->setLayout(grid);

    auto* main = new QHBoxLayout(this);
    main->addWidget(group);
    main->addWidget(m_previewView);
}

QLayout* LocseenForm::pictureTableBox()
{
    m_tableLabel->setBuddy(m_pictureTable);
    auto* box = new QVBoxLayout;
    box->addWidget(m_tableLabel);
    box->addWidget(m_pictureTable);
    return box;
}

void LocseenForm::setupPictureTable()
{
    m_pictureModel = new PictureTable(m_entryId, this);
    // Resize modes and hidden columns refer to sections of the header, which exist only after the
    // model is set.
    m_pictureTable->setModel(m_pictureModel);
    FormKit::setUpRowTable(m_pictureTable);
    m_pictureTable->horizontalHeader()->setStretchLastSection(true);
    // The copy's path is short and always of one form: shown whole.
    m_pictureTable->horizontalHeader()->setSectionResizeMode(
        m_pictureModel->copyPathColumn(), QHeaderView::ResizeToContents);
    for (int column : m_pictureModel->hiddenColumns())
        m_pictureTable->setColumnHidden(column, true);
}

void LocseenForm::refreshPictureTable(int entryId)
{
    m_pictureModel->showEntry(entryId);
    m_pictureTable->horizontalHeader()->setVisible(m_pictureModel->rowCount() > 0);
    // The row clicked before is gone after a reload; getTableViewIndex() enables both buttons on
    // the next click.
    m_showButton->setEnabled(false);
    m_removeButton->setEnabled(false);
}

void LocseenForm::clearInputs()
{
    m_numberField->clear();
    m_placeField->clear();
    m_commentField->clear();
}

int LocseenForm::exec()
{
    if (!m_missing)
        return QDialog::exec();
    // The parent carries the message because this form is not on screen.
    QMessageBox::information(parentWidget(), tr("Eintrag fehlt"),
        tr("Der Eintrag %1 existiert nicht mehr.").arg(m_requestedId), QMessageBox::Ok);
    // This path does not go through done(), so the result is set here to make result() agree with
    // the returned value.
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}

// Every way of closing passes here, so a stored entry's pending changes
// are never lost.
void LocseenForm::done(int result)
{
    if (m_entryId > 0)
        updateLocseen(m_entryId);
    // Still true after the update above, because updateLocseen() leaves the baseline as it was.
    // Renewing the baseline there would hide changes already saved from getResult(). It has to be
    // settled before QDialog::done(), after which the caller goes on.
    m_changed = isChanged() || m_picturesChanged;
    QDialog::done(result);
}

bool LocseenForm::getResult(int* entryId, QString* number)
{
    *entryId = m_entryId;
    *number = m_numberField->text();
    return m_changed;
}

void LocseenForm::checktextEdits()
{
    // Off while the constructor runs and again after an insert.
    if (!m_tracking)
        return;
    if (m_newEntry) {
        // A new entry needs number, place and comment before it can be saved; for a stored one a
        // single difference from the baseline is enough.
        if (!m_numberField->text().isEmpty() && !m_commentField->toPlainText().isEmpty()
            && !m_placeField->text().isEmpty())
            m_saveButton->setEnabled(true);
    } else if (isChanged()) {
        m_saveButton->setEnabled(true);
    }
}

bool LocseenForm::isChanged() const
{
    // Without a baseline date nothing has been loaded or inserted, so a new entry closed without
    // saving does not count as changed.
    if (!m_loadedSeenDate)
        return false;
    return m_numberField->text() != m_loadedNumber || m_placeField->text() != m_loadedPlace
        || m_seenDateField->date() != *m_loadedSeenDate || m_commentField->toPlainText() != m_loadedComment;
}

void LocseenForm::storeLoadedValues()
{
    m_loadedNumber = m_numberField->text();
    m_loadedPlace = m_placeField->text();
    m_loadedComment = m_commentField->toPlainText();
    m_loadedSeenDate = m_seenDateField->date();
}

QString LocseenForm::flattenComment() const
{
    QString comment = m_commentField->toPlainText();
    // Each break or tab becomes one blank: "a\nb\tc" is stored as "a b c". The length stays the
    // same, so the cut in typedFields() is not affected.
    comment.replace(QChar('\n'), QChar(' '));
    comment.replace(QChar('\t'), QChar(' '));
    return comment;
}

EntryFields LocseenForm::typedFields() const
{
    // The date is left to the callers: an insert takes the field's date, an update asks
    // seenDateValue() so that an undated entry keeps its value.
    EntryFields fields;
    fields.number = FormKit::cutToLength(m_numberField->text(), EntryStore::NumberLength);
    fields.place = FormKit::cutToLength(m_placeField->text(), EntryStore::PlaceLength);
    fields.comment = FormKit::cutToLength(flattenComment(), EntryStore::CommentLength);
    return fields;
}

void LocseenForm::addLocseen()
{
    if (m_entryId == 0)
        insertLocseen();
    else
        updateLocseen(m_entryId);
    m_saveButton->setEnabled(false);
}

void LocseenForm::insertLocseen()
{
    EntryFields fields = typedFields();
    fields.seenDate = m_seenDateField->date();
    const WriteOutcome outcome = EntryStore::insertEntry(m_seriesId, fields, m_startDate);
    if (outcome.ok) {
        // From here on the form works on a stored row: a further save updates it and new pictures
        // are attached to this id.
        m_entryId = outcome.insertedId;
        m_newPictureButton->setEnabled(true);
    } else {
        FormKit::tellDriverError(this, tr("DB-Insert"), outcome.error);
    }
    // The typed values are the entry now; only its date may still follow a picture.
    m_tracking = false;
    // Makes isChanged() usable for the new entry. The loaded number is still empty and so differs
    // from the typed one, which means that after a successful insert done() writes the entry once
    // more, including a date taken from a picture, and reports it as changed.
    m_loadedSeenDate = m_seenDateField->date();
    m_numberField->setEnabled(false);
    m_placeField->setEnabled(false);
    m_commentField->setEnabled(false);
}

void LocseenForm::updateLocseen(int entryId)
{
    // done() comes here on closing a stored entry, so an untouched one must not cause a write.
    if (entryId < 1 || !isChanged())
        return;
    EntryFields fields = typedFields();
    fields.seenDate = seenDateValue();
    const WriteOutcome outcome = EntryStore::updateEntry(entryId, fields);
    if (!outcome.ok)
        FormKit::tellDriverError(this, tr("DB-Update"), outcome.error);
}

PictureRow LocseenForm::selectedPicture() const
{
    // Needs a valid current row, which both callers check first.
    return m_pictureModel->pictureAt(m_pictureTable->currentIndex().row());
}

void LocseenForm::showLocPicture()
{
    if (!m_pictureTable->currentIndex().isValid()) {
        FormKit::tellNoRowChosen(this);
        return;
    }
    showPicture(selectedPicture().copyPath);
}

// A count that cannot be read (the read failure is told once) lets no
// picture in: it may well be the seventh.
void LocseenForm::newLocPicture()
{
    const std::optional<int> pictures = LocDataManager::instance()->pictureCountOfEntry(m_entryId);
    if (!pictures)
        return;
    // With 5 pictures a sixth is let in; with 6 the dialog does not open.
    if (*pictures >= MaxPictures) {
        QMessageBox::information(
            this, tr("max. Anzahl Bilder"), tr("Es sind max. 6 Bilder pro Eintrag zulässig!"), QMessageBox::Ok);
        return;
    }
    LocPictureForm form(m_entryId, this);
    form.exec();
    // The return value of exec() says nothing here, since the picture form closes with the same
    // code after success and failure.
    if (!form.isSaved())
        return;
    refreshPictureTable(m_entryId);
    showPicture(form.auxPath());
    if (const QDate* fileDate = form.fileDate()) {
        // The seen date follows the photo, but is written only by the next save or by done(). For
        // an undated entry this also moves the field off its minimum, so the stored value is no
        // longer kept.
        m_seenDateField->setDate(*fileDate);
        // After an insert m_tracking is off and the dateChanged signal has no effect, so the
        // button is enabled here directly.
        if (m_loadedSeenDate && *m_loadedSeenDate != *fileDate)
            m_saveButton->setEnabled(true);
    }
    // Kept apart from isChanged(): a picture added or removed has to reach getResult() even when
    // no field differs.
    m_picturesChanged = true;
}

void LocseenForm::deleteLocPicture()
{
    if (!m_pictureTable->currentIndex().isValid()) {
        FormKit::tellNoRowChosen(this);
        return;
    }
    // Read before the refresh below, which discards the chosen row.
    const int pictureId = selectedPicture().id;
    if (!DialogPrompt::askYesNo(this, tr("Bild Entfernen"), tr("Soll das gewählte Bild gelöscht werden?")))
        return;
    // false means that the file of the copy is not to be kept.
    const WriteOutcome outcome = PictureStore::removePicture(pictureId, false);
    if (!outcome.ok)
        FormKit::tellDriverError(this, tr("DB-Delete"), outcome.error);
    refreshPictureTable(m_entryId);
    // The picture on display may be the one just removed.
    clearPreview();
    m_picturesChanged = true;
}

void LocseenForm::getTableViewIndex()
{
    // Both stay enabled until the next refreshPictureTable().
    m_showButton->setEnabled(true);
    m_removeButton->setEnabled(true);
}

void LocseenForm::clearPreview()
{
    m_previewScene->clear();
}

void LocseenForm::showPicture(const QString& path)
{
    FormKit::showPicture(this, m_previewScene, path);
}
