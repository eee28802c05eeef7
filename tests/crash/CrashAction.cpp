/*
 * Maps a name to one scripted user action and performs it on the running program's widgets. run()
 * calls the chosen drive, disarms StepCounter unless the action counts the exit, and triggers
 * "Beenden". A drive queues its answers in a ModalAnswerer before it opens a form, because it
 * reads the result as soon as the opening call returns. The answers arm the counter just before
 * the press that writes and pass success back through a captured flag.
 */
#include "CrashAction.h"

#include "CrashCollection.h"
#include "StepCounter.h"

#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "ui/dialogs/LocseenForm.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

namespace {

// Null when no top-level widget is the main window; run() then ends with exit code 3.
ApplWindow* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ApplWindow*>(widget))
            return window;
    return nullptr;
}

QString photoPath()
{
    return QDir::current().absoluteFilePath(CrashCollection::Photo);
}

// A dialog left open would keep the program waiting for ever.
void giveUp(QWidget* dialog)
{
    // reject() ends the dialog's exec(), so the drive waiting behind it goes on. A widget that is
    // no QDialog is left alone.
    if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->reject();
}

// Kind and id must both match; null means the scene shows no delete button for that entry.
Picture* deleteButtonOf(QGraphicsScene* scene, int entryId)
{
    for (QGraphicsItem* item : scene->items())
        if (auto* picture = qgraphicsitem_cast<Picture*>(item);
            picture && picture->kind() == DeleteButton && picture->id() == entryId)
            return picture;
    return nullptr;
}

void clickTableRow(QTableView* view, int row)
{
    // Column 1 is the copy path in PictureTable, whose column 0 is hidden and would give an empty
    // rectangle. visualRect() is in viewport coordinates, so the click goes to the viewport.
    const QModelIndex index = view->model()->index(row, 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

}

// The two flags are countsStart and countsExit. The constructor and names() both read this table,
// so a new action needs a row here and its drive.
const CrashAction::Entry CrashAction::Entries[] = {
    { "import", &CrashAction::importPicture, false, false },
    { "insert", &CrashAction::insertEntry, false, false },
    { "update", &CrashAction::updateEntry, false, false },
    { "remove-picture", &CrashAction::removePicture, false, false },
    { "delete-entry", &CrashAction::deleteEntry, false, false },
    { "add-group", &CrashAction::addGroup, false, false },
    { "delete-group", &CrashAction::deleteGroup, false, false },
    { "settings", &CrashAction::changeSettings, false, true },
    { "first-start", &CrashAction::firstStart, true, true },
};

// An unknown name leaves m_drive null. run() calls through it without asking, so known() has to be
// checked first.
CrashAction::CrashAction(const QString& name)
{
    for (const Entry& entry : Entries)
        if (name == entry.name) {
            m_drive = entry.drive;
            m_countsStart = entry.countsStart;
            m_countsExit = entry.countsExit;
        }
}

QString CrashAction::names()
{
    QStringList all;
    for (const Entry& entry : Entries)
        all.append(entry.name);
    return all.join(' ');
}

void CrashAction::run()
{
    ApplWindow* window = mainWindow();
    // The null test stands before the wait, which needs a window. This exit does not go through
    // "Beenden", as there may be no window to take the action from.
    if (!StepCounter::watchStatements() || !window || !QTest::qWaitForWindowExposed(window)) {
        fail("no SQLite connection or no main window");
        QApplication::exit(3);
        return;
    }
    m_completed = (this->*m_drive)(window);
    // Keeps the writes of the closing program out of the count, except for actions whose own
    // writes happen there.
    if (!m_countsExit)
        StepCounter::disarm();
    FormControls::action(window, "Beenden")->trigger();
}

bool CrashAction::fail(const QString& why)
{
    // Keeps the first reason: one failed press can make later checks fail too, and their texts
    // would hide the cause.
    if (m_failure.isEmpty())
        m_failure = why;
    return false;
}

// Only an enabled button does what the user expects of it.
bool CrashAction::press(QWidget* dialog, const QString& text)
{
    QPushButton* button = FormControls::button(dialog, text);
    if (!button || !button->isEnabled()) {
        // Closing the dialog lets the call that opened it return, so that run() still reaches
        // "Beenden".
        giveUp(dialog);
        return fail(QString("\"%1\" cannot be pressed in \"%2\"").arg(text, dialog->windowTitle()));
    }
    button->click();
    return true;
}

// The confirmation is the last thing before the writing.
bool CrashAction::confirmArmed(QWidget* box)
{
    StepCounter::arm();
    return press(box, "Ja");
}

// The picture form chooses the photo; "Bild speichern" is the armed write.
void CrashAction::answerPictureForm(ModalAnswerer& answerer, bool& done)
{
    // done is held by reference, so the caller's variable must live until its form has closed. If
    // the first press fails, done stays as it was.
    answerer.act([this, &done](QWidget* pictureForm) {
        if (!press(pictureForm, "Bild auswählen"))
            return;
        StepCounter::arm();
        done = press(pictureForm, "Bild speichern");
    });
    // Queued after the form's answer, because the file dialog comes up while "Bild auswählen" is
    // still being pressed.
    answerer.chooseFile(photoPath());
}

bool CrashAction::importPicture(QWidget*)
{
    ModalAnswerer answerer;
    bool done = false;
    // The first press returns only when the picture form has closed. By then that form's answer
    // has set done, which is why done is read between the two presses.
    answerer.act(
        [&](QWidget* entryForm) { done = press(entryForm, "Neues Bild") && done && press(entryForm, "Schliessen"); });
    answerPictureForm(answerer, done);
    int entryId = 0;
    QString number;
    LocDataManager::instance()->editLocseen(CrashCollection::OnePictureEntry, &entryId, &number);
    // pending() is tested first, so that a dialog that never came is named as the reason instead
    // of a bare false.
    return (answerer.pending() == 0 || fail("a dialog of the import did not appear")) && done;
}

bool CrashAction::insertEntry(QWidget* window)
{
    ModalAnswerer answerer;
    bool done = false;
    answerer.act([&](QWidget* form) {
        FormDriver::typeText(FormDriver::buddyOf<QLineEdit>(form, "Nummer:"), "460 099");
        FormDriver::typeText(FormDriver::buddyOf<QLineEdit>(form, "Ort:"), "Olten");
        FormDriver::typeText(FormDriver::buddyOf<QTextEdit>(form, "Kommentar:"), "Neu erfasst");
        // Armed after the typing, so the count starts with the save; the closing of the form is
        // still counted.
        StepCounter::arm();
        done = press(form, "Speichern") && press(form, "Schliessen");
    });
    LocseenForm form(-1, CrashCollection::SeriesId, window);
    form.exec();
    return done;
}

bool CrashAction::updateEntry(QWidget*)
{
    ModalAnswerer answerer;
    bool done = false;
    answerer.act([&](QWidget* form) {
        auto* place = FormDriver::buddyOf<QLineEdit>(form, "Ort:");
        // Typing replaces the selected text, so the place becomes "Thun", while the comment keeps
        // its text and grows at the end.
        place->selectAll();
        FormDriver::typeText(place, "Thun");
        auto* comment = FormDriver::buddyOf<QTextEdit>(form, "Kommentar:");
        comment->moveCursor(QTextCursor::End);
        FormDriver::typeText(comment, " und geändert");
        StepCounter::arm();
        done = press(form, "Speichern") && press(form, "Schliessen");
    });
    int entryId = 0;
    QString number;
    LocDataManager::instance()->editLocseen(CrashCollection::PlainEntry, &entryId, &number);
    return done;
}

bool CrashAction::removePicture(QWidget*)
{
    ModalAnswerer answerer;
    bool done = false;
    answerer.act([&](QWidget* form) {
        // The row must be selected before "Bild entfernen" is pressed. That press brings up the
        // confirmation, whose answer below sets done while this one is still running.
        clickTableRow(form->findChild<QTableView*>(), 0);
        done = press(form, "Bild entfernen") && done && press(form, "Schliessen");
    });
    answerer.act([&](QWidget* box) { done = confirmArmed(box); });
    int entryId = 0;
    QString number;
    LocDataManager::instance()->editLocseen(CrashCollection::TwoPictureEntry, &entryId, &number);
    return (answerer.pending() == 0 || fail("no confirmation appeared")) && done;
}

bool CrashAction::deleteEntry(QWidget*)
{
    PictureScene* scene = ColorSetting::instance()->navigator->current();
    // The scene has to show the series first, or there is no tile whose button could be found.
    scene->setQuery(EntryQuery(CrashCollection::SeriesId, false, false, "Datum"));
    scene->showEntries(false);
    Picture* button = deleteButtonOf(scene, CrashCollection::TwoPictureEntry);
    if (!button)
        return fail("the entry has no tile");
    ModalAnswerer answerer;
    bool done = false;
    answerer.act([&](QWidget* box) { done = confirmArmed(box); });
    QGraphicsView* view = ColorSetting::instance()->graphicsView;
    // Scrolling changes the mapping from scene to viewport, so it comes before mapFromScene(). The
    // click aims 10 units right of and below the item's position.
    view->ensureVisible(button);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(button->pos() + QPointF(10, 10)));
    return (answerer.pending() == 0 || fail("no confirmation appeared")) && done;
}

bool CrashAction::addGroup(QWidget* window)
{
    ModalAnswerer answerer;
    bool done = false;
    answerer.act([&](QWidget* form) {
        // The group form's only line edit; its label has no buddy.
        FormDriver::typeText(form->findChild<QLineEdit*>(), "Dampflok");
        // "Bild zuweisen" opens the picture form, whose answer arms the counter and sets done.
        // Nothing here disarms it afterwards, so saving the group is counted as well.
        done = press(form, "Bild zuweisen") && done && press(form, "Speichern") && press(form, "Schliessen");
    });
    answerPictureForm(answerer, done);
    FormControls::action(window, "Baureihe-Gruppen bearbeiten")->trigger();
    return (answerer.pending() == 0 || fail("a dialog of the group form did not appear")) && done;
}

bool CrashAction::deleteGroup(QWidget* window)
{
    ModalAnswerer answerer;
    bool done = false;
    answerer.act([&](QWidget* form) {
        // Without the row the confirmation never comes and its answer stays pending. The fail() at
        // the end then changes nothing, since the reason given here is already kept.
        if (!FormControls::clickRow(FormControls::table(form), CrashCollection::EmptyGroup)) {
            fail("the group table has no empty group");
            giveUp(form);
            return;
        }
        done = press(form, "Gruppe entfernen") && done && press(form, "Schliessen");
    });
    answerer.act([&](QWidget* box) { done = confirmArmed(box); });
    FormControls::action(window, "Baureihe-Gruppen bearbeiten")->trigger();
    return (answerer.pending() == 0 || fail("no confirmation appeared")) && done;
}

// The query dialog hands its choices to the settings this way; the colour
// comes from the colour menu. All four are written when the program ends.
bool CrashAction::changeSettings(QWidget* window)
{
    QAction* black = FormControls::action(window, "schwarz");
    if (!black)
        return fail("no colour \"schwarz\"");
    black->trigger();
    ColorSetting* settings = ColorSetting::instance();
    settings->setQueryType("SingleOrMulti", 1);
    settings->setQueryType("InclPictures", 1);
    settings->setQueryType("Sort", 2);
    // Armed last, as the values are written at the exit; the table's countsExit keeps run() from
    // disarming before that.
    StepCounter::arm();
    return true;
}

// Everything happens before and after: the window comes up on a working
// directory without ./Data and is closed again.
bool CrashAction::firstStart(QWidget*)
{
    // Nothing to drive: the table counts both start and exit for this action, and true lets run()
    // go on to close the program.
    return true;
}
