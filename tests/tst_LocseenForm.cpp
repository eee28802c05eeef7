/*
 * Drives the LocseenForm dialog with simulated keys and mouse clicks and then checks the database
 * rows, picture files and message boxes that result. Qt Test runs init() before and cleanup()
 * after every test function and data row, so each starts with one group, one series and one entry,
 * whose ids are kept in members. Some tests show the form themselves and work on it directly;
 * others go through editLocseen() or the query dialog, which block while a dialog is open. For
 * those, the answers must be queued in a ModalAnswerer beforehand, in the order in which the
 * dialogs will open.
 */
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/LocseenForm.h"
#include "ui/dialogs/OptionDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

using namespace CollectionFixture;
using FormControls::button;
using FormDriver::buddyOf;
using FormDriver::typeText;

namespace {

// The two dates differ, so a test notices when the seen date (locseendate) and the start date
// (startdate) get mixed up.
const QDate LoadedSeen(2001, 1, 1);
const QDate LoadedStart(2000, 1, 1);

// This helper and the next ones find a control by the label text it belongs to, so a changed label
// in the form must be changed here too.
QLineEdit* numberField(QWidget* form)
{
    return buddyOf<QLineEdit>(form, "Nummer:");
}
QLineEdit* placeField(QWidget* form)
{
    return buddyOf<QLineEdit>(form, "Ort:");
}
QTextEdit* commentField(QWidget* form)
{
    return buddyOf<QTextEdit>(form, "Kommentar:");
}
QDateEdit* dateField(QWidget* form)
{
    // Takes the first date edit below the form, without a label to tell several apart; a second
    // one in the form would make this lookup ambiguous.
    return form->findChild<QDateEdit*>();
}
QTableView* pictureTable(QWidget* form)
{
    return buddyOf<QTableView>(form, "Verzeichnisse der Bilder");
}

// Replaces the whole text as a user does: select all, then type.
// Typed as the user types it; Tab goes on to the next control, so a tab
// reaches the field only pasted.
void enterText(QWidget* field, const QString& text)
{
    // Splitting keeps empty parts: "a\tb" gives "a" and "b" with one paste between them, a leading
    // tab gives an empty first part, and an empty text gives a single empty part, so nothing is
    // pasted.
    const QStringList parts = text.split('\t');
    for (qsizetype k = 0; k < parts.size(); ++k) {
        if (k > 0) {
            QApplication::clipboard()->setText("\t");
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        typeText(field, parts.at(k));
    }
}

void retype(QWidget* field, const QString& text)
{
    field->setFocus();
    // The explicit Delete matters for an empty text: with nothing to type over the selection, the
    // old text would otherwise stay in the field.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    enterText(field, text);
}

// Expects an empty form, since the texts are typed without clearing the fields first. An empty
// argument leaves its field empty, but the field still gets and loses the focus.
void fillNewEntry(QWidget* form, const QString& number, const QString& place, const QString& comment)
{
    // Only the first pair spells out its type; the list takes its element type from there, and the
    // other two are converted to it.
    for (auto [field, text] : { std::pair<QWidget*, QString> { numberField(form), number }, { placeField(form), place },
             { commentField(form), comment } }) {
        field->setFocus();
        enterText(field, text);
    }
    // Leaving the last field ends the editing of the number, if it was last.
    button(form, "Schliessen")->setFocus();
}

// SQLite counts the rows inserted, updated or deleted since the connection was opened, the
// fixture's own included, so tests compare two readings. An UPDATE that writes the same value
// again counts as well, which reveals needless writes.
int totalChanges()
{
    return TestSupport::scalar("SELECT total_changes()").toInt();
}

// The column name is put into the SQL text because a name cannot be bound as a parameter. NULL and
// an empty string both come back as an empty QString; a test that must tell them apart has to use
// quote() instead.
QString column(const char* name, int entryId)
{
    return TestSupport::scalar(QString("SELECT %1 FROM loc_seen WHERE id = %2").arg(name).arg(entryId)).toString();
}

// Sorted by name, so that two lists taken at different times can be compared directly. SQLite's
// internal tables are left out.
QStringList tableNames()
{
    QStringList names;
    QSqlQuery query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

// The cast gives null for items of another type, so just the pixmaps in the scene are returned,
// and an empty list means that no picture is shown.
QList<QGraphicsPixmapItem*> previewItems(QWidget* form)
{
    QList<QGraphicsPixmapItem*> pixmaps;
    for (QGraphicsItem* item : form->findChild<QGraphicsView*>()->scene()->items())
        if (auto* pixmap = qgraphicsitem_cast<QGraphicsPixmapItem*>(item))
            pixmaps.append(pixmap);
    return pixmaps;
}

void clickRow(QTableView* table, int row)
{
    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the table itself. Column 1 is the one from which pictureAddedAndRemovedCountsAsChange()
    // reads the path of the copy.
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

// A photo of the user's whose last change lies on the given day.
QString photoDatedAt(const QString& name, const QDate& date)
{
    const QString path = QDir::current().absoluteFilePath("Fotos/" + name);
    TestSupport::writeImage(path, 1200, 800);
    QFile file(path);
    // The date is set after the image is written, because writing would renew it. setFileTime()
    // needs an open file, and Append opens it without cutting off its content. Noon keeps the time
    // well away from either neighbouring day.
    if (!file.open(QIODevice::Append)
        || !file.setFileTime(QDateTime(date, QTime(12, 0)), QFileDevice::FileModificationTime))
        qWarning() << "cannot date" << path;
    return path;
}

// The picture form's answers: the photo in its file dialog, then "Bild speichern".
void answerPictureForm(ModalAnswerer& answerer, const QString& photo)
{
    // The file dialog opens during the click on "Bild auswählen", so this first answer is still
    // running when the second one, queued below, picks the photo. A QVERIFY that fails in here
    // records the failure but leaves just the lambda, not the test.
    answerer.act([](QWidget* pictureForm) {
        QVERIFY(clickButton(pictureForm, "Bild auswählen"));
        QVERIFY(clickButton(pictureForm, "Bild speichern"));
    });
    answerer.chooseFile(photo);
}

}

// The private slots are what Qt Test runs. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row and reads its values with QFETCH.
class tst_LocseenForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithTheFocusInTheNumberField();
    void newEntrySaveNeedsAllThree_data();
    void newEntrySaveNeedsAllThree();
    void enterInAFieldKeepsTheFormOpen();
    void editSaveFollowsChanges_data();
    void editSaveFollowsChanges();
    void newEntryFromTheQueryDialog();
    void valuesAreStoredAsTyped_data();
    void valuesAreStoredAsTyped();
    void failedWriteIsShown_data();
    void failedWriteIsShown();
    void closingWritesPendingChanges_data();
    void closingWritesPendingChanges();
    void photoDateBecomesTheSeenDate();
    void pictureAddedAndRemovedCountsAsChange();
    void pictureRemoval_data();
    void pictureRemoval();
    void previewFitsThePicture_data();
    void previewFitsThePicture();
    void seventhPictureIsRefused_data();
    void seventhPictureIsRefused();
    void unreadableCountRefusesPicture();
    void vanishedEntryIsAnnounced();
    void undatedEntryKeepsItsValue_data();
    void undatedEntryKeepsItsValue();

private:
    // Holds what editLocseen() returned and what it wrote through its two pointers; the defaults
    // stay where it writes nothing.
    struct EditResult {
        bool changed = false;
        int entryId = 0;
        QString number;
    };
    // editLocseen() on the fixture entry; the answers are queued, the form's first.
    EditResult editEntry(ModalAnswerer& answerer);
    // The caller owns the form. Held in a local variable, it is destroyed when the test function
    // returns, which is before cleanup() closes the database.
    std::unique_ptr<LocseenForm> showEditForm();

    std::unique_ptr<TempWorkDir> m_work;
    // Installed by pointer in init(), so it has to outlive the tests; as a member it lasts as long
    // as the test object.
    DialogPrompt m_prompt;
    int m_group = 0;
    int m_series = 0;
    int m_entry = 0;
};

void tst_LocseenForm::init()
{
    m_work = std::make_unique<TempWorkDir>();
    UserPrompt::install(&m_prompt);
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
    // Parents come first, since the series needs the id of its group and the entry that of its
    // series. The entry is the single row in loc_seen, and several tests count on that.
    m_group = addGroup("Diesel");
    m_series = addSeries("218", m_group);
    m_entry = addEntry(m_series, "218 001", "Hamm", "Gesehen", LoadedSeen, LoadedStart);
}

void tst_LocseenForm::cleanup()
{
    // The database is closed while the working directory still exists; the next init() makes a new
    // directory.
    TestSupport::closeDatabase();
    m_work.reset();
}

tst_LocseenForm::EditResult tst_LocseenForm::editEntry(ModalAnswerer& answerer)
{
    EditResult result;
    result.changed = LocDataManager::instance()->editLocseen(m_entry, &result.entryId, &result.number);
    // Just a warning, because this helper cannot end the calling test. A test that insists on
    // every answer being used calls waitUntilAnswered() again inside a QVERIFY.
    if (!answerer.waitUntilAnswered())
        qWarning() << "unanswered:" << answerer.pending();
    return result;
}

std::unique_ptr<LocseenForm> tst_LocseenForm::showEditForm()
{
    // Without a parent, the unique_ptr is the sole owner. The form is shown and not executed, so
    // the call returns at once and the test can work on the open form.
    auto form = std::make_unique<LocseenForm>(m_entry, 0, nullptr);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning() << "form not shown";
    return form;
}

// What the user types first goes into the number. An existing entry's
// number cannot be changed, so only a new entry's form is asked.
void tst_LocseenForm::opensWithTheFocusInTheNumberField()
{
    // An entry id of -1 opens the form for a new entry in the given series.
    LocseenForm form(-1, m_series, nullptr);
    form.show();
    // Waits for the window to be active and not merely exposed, because
    // QApplication::focusWidget() is null as long as no window of the application has the keyboard
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QCOMPARE(QApplication::focusWidget(), numberField(&form));
}

void tst_LocseenForm::newEntrySaveNeedsAllThree_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("enabled");
    // The first three rows leave out one field in turn, so each of the three is shown to be
    // required.
    QTest::newRow("number and place") << "218 002"
                                      << "Hamm"
                                      << "" << false;
    QTest::newRow("place and comment") << ""
                                       << "Hamm"
                                       << "Regen" << false;
    QTest::newRow("number and comment") << "218 002"
                                        << ""
                                        << "Regen" << false;
    QTest::newRow("all three") << "218 002"
                               << "Hamm"
                               << "Regen" << true;
}

void tst_LocseenForm::newEntrySaveNeedsAllThree()
{
    QFETCH(QString, number);
    QFETCH(QString, place);
    QFETCH(QString, comment);
    QFETCH(bool, enabled);
    LocseenForm form(-1, m_series, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QPushButton* save = button(&form, "Speichern");
    QVERIFY(!save->isEnabled());
    // Pictures need a stored entry to belong to, so this button is off along with "Speichern";
    // newEntryFromTheQueryDialog() sees it come on after saving.
    QVERIFY(!button(&form, "Neues Bild")->isEnabled());

    fillNewEntry(&form, number, place, comment);
    QCOMPARE(save->isEnabled(), enabled);

    if (enabled) {
        // Emptying a field again does not take the permission back.
        retype(commentField(&form), "");
        QVERIFY(save->isEnabled());
    }
}

void tst_LocseenForm::enterInAFieldKeepsTheFormOpen()
{
    LocseenForm form(-1, m_series, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // With all three values filled in, "Speichern" is enabled, so a Return that reached a button
    // could really save or close. "Lindau" does not occur in the fixture, so a count of 0 below
    // proves that nothing was stored.
    fillNewEntry(&form, "218 001", "Lindau", "Im Schnee");
    // The comment field is left out, since Return starts a new line in a text edit. Return and the
    // keypad's Enter are separate key codes and are both tried.
    for (QWidget* field : std::initializer_list<QWidget*> { numberField(&form), placeField(&form), dateField(&form) }) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
    }
    QVERIFY(form.isVisible());
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_seen WHERE ort = 'Lindau'").toInt(), 0);
    QVERIFY(button(&form, "Speichern")->isEnabled());
}

void tst_LocseenForm::editSaveFollowsChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("place") << "place" << true;
    QTest::newRow("comment") << "comment" << true;
    QTest::newRow("date") << "date" << true;
    QTest::newRow("only looked") << "look" << false;
    // Typing counts as a change for the button even if the text ends up as before. Whether
    // anything is written is decided on closing, see the row of the same name in
    // closingWritesPendingChanges_data().
    QTest::newRow("place typed and undone") << "undo" << true;
}

void tst_LocseenForm::editSaveFollowsChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, enabled);
    auto form = showEditForm();
    QVERIFY(!numberField(form.get())->isEnabled());
    QCOMPARE(numberField(form.get())->text(), QString("218 001"));
    QCOMPARE(dateField(form.get())->date(), LoadedSeen);
    QPushButton* save = button(form.get(), "Speichern");
    QVERIFY(!save->isEnabled());

    QTextEdit* comment = commentField(form.get());
    QLineEdit* place = placeField(form.get());
    if (change == "place") {
        typeText(place, " Süd");
    } else if (change == "comment") {
        // The cursor of a freshly loaded text edit stands at the start, so it is moved to the end
        // first. The line edit for the place needs no such step.
        QTest::keyClick(comment, Qt::Key_End, Qt::ControlModifier);
        typeText(comment, " bei Regen");
    } else if (change == "date") {
        QTest::keyClick(dateField(form.get()), Qt::Key_Up);
    } else if (change == "look") {
        // Clicking and moving the cursor cause events in the field without altering its text, and
        // these must not enable "Speichern".
        QTest::mouseClick(comment->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        QTest::keyClick(comment, Qt::Key_End);
    } else {
        typeText(place, "x");
        QTest::keyClick(place, Qt::Key_Backspace);
        QCOMPARE(place->text(), QString("Hamm"));
    }
    QCOMPARE(save->isEnabled(), enabled);
}

void tst_LocseenForm::newEntryFromTheQueryDialog()
{
    // Read before the dialogs open, then compared with both the date the form proposes and the
    // stored startdate.
    const QDate opened = QDate::currentDate();
    QList<QSqlRecord> series;
    LocDataManager::instance()->getLocModels(m_group, series);
    OptionDialog query(series, m_group);
    ModalAnswerer answerer;
    // The form opens within the click on "Neue Lok", so this answer pauses there until the second
    // one has closed the form. Only then does it close the query dialog, which ends exec() below.
    answerer.act([](QWidget* dialog) {
        QVERIFY(clickButton(dialog, "Neue Lok"));
        dialog->close();
    });
    answerer.act([opened](QWidget* form) {
        QCOMPARE(buddyOf<QLineEdit>(form, "Baureihe:")->text(), QString("218"));
        QCOMPARE(dateField(form)->date(), opened);
        fillNewEntry(form, "218 002", "Hamm Hbf", "Zwei Zeilen\nKommentar");
        // Moves the seen date away from the day of opening, so the checks at the end can tell
        // locseendate from startdate, which must keep the day of opening.
        dateField(form)->setDate(QDate(2010, 5, 3));
        QVERIFY(clickButton(form, "Speichern"));

        // Stored: the typed values are locked, pictures may follow.
        QVERIFY(!numberField(form)->isEnabled());
        QVERIFY(!placeField(form)->isEnabled());
        QVERIFY(!commentField(form)->isEnabled());
        QVERIFY(!button(form, "Speichern")->isEnabled());
        QVERIFY(button(form, "Neues Bild")->isEnabled());
        QCOMPARE(pictureTable(form)->model()->rowCount(), 0);
        QVERIFY(pictureTable(form)->horizontalHeader()->isHidden());
        QVERIFY(clickButton(form, "Schliessen"));
    });
    query.exec();
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_seen").toInt(), 2);
    // Ids rise with each insert, so the highest one belongs to the entry just stored beside the
    // one from init().
    const int id = TestSupport::scalar("SELECT MAX(id) FROM loc_seen").toInt();
    QCOMPARE(column("nummer", id), QString("218 002"));
    QCOMPARE(column("ort", id), QString("Hamm Hbf"));
    // The line feed typed into the comment is stored as a space.
    QCOMPARE(column("kommentar", id), QString("Zwei Zeilen Kommentar"));
    QCOMPARE(column("locseenid", id).toInt(), m_series);
    QCOMPARE(QDate::fromString(column("startdate", id), Qt::ISODate), opened);
    QCOMPARE(QDate::fromString(column("locseendate", id), Qt::ISODate), QDate(2010, 5, 3));
}

void tst_LocseenForm::valuesAreStoredAsTyped_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("storedNumber");
    QTest::addColumn<QString>("storedPlace");
    QTest::addColumn<QString>("storedComment");

    const QString train = QString::fromUtf8("\xF0\x9F\x9A\x82"); // two UTF-16 code units
    const QString injection = "'; DROP TABLE loc_seen; --";
    const QString umlauts = QString::fromUtf8("Göß, Überführung, Straße");
    QTest::newRow("quotes, umlauts, emoji") << false << "1'; DROP --" << umlauts << injection + " " + train
                                            << "1'; DROP --" << umlauts << injection + " " + train;
    // The number is left empty because the number of an existing entry is locked and the test does
    // not type it; the stored one must remain "218 001".
    QTest::newRow("edit binds the same way")
        << true << "" << injection << umlauts + train << "218 001" << injection << umlauts + train;
    // Shows the limits in UTF-16 code units: 18 for the number, 38 for the place and 198 for the
    // comment. Of 25, 40 and 250 typed characters just these many are stored.
    QTest::newRow("overlong") << false << QString(25, 'n') << QString(40, 'o') << QString(250, 'k') << QString(18, 'n')
                              << QString(38, 'o') << QString(198, 'k');
    QTest::newRow("line feeds and tabs") << false << "1"
                                         << "2"
                                         << "Zeile 1\nZeile 2\tmit Tab\nZeile 3"
                                         << "1"
                                         << "2"
                                         << "Zeile 1 Zeile 2 mit Tab Zeile 3";
    // 197 letters and three line feeds make 200 characters. What is stored is 198 long: the
    // letters and a single space.
    QTest::newRow("flattened before cut") << false << "1"
                                          << "2" << QString(197, 'k') + "\n\n\n"
                                          << "1"
                                          << "2" << QString(197, 'k') + " ";
    // The emoji takes two units, so 16 + 2 = 18, 36 + 2 = 38 and 196 + 2 = 198 just fit, and
    // nothing is cut.
    QTest::newRow("emoji exactly at the limit")
        << false << QString(16, 'n') + train << QString(36, 'o') + train << QString(196, 'k') + train
        << QString(16, 'n') + train << QString(36, 'o') + train << QString(196, 'k') + train;
    // One letter more gives 19, 39 and 199 units, and the limit falls between the two halves of
    // the emoji. It must go as a whole, leaving 17, 37 and 197 letters, since half a surrogate
    // pair is not a valid character.
    QTest::newRow("emoji across the limit")
        << false << QString(17, 'n') + train << QString(37, 'o') + train << QString(197, 'k') + train
        << QString(17, 'n') << QString(37, 'o') << QString(197, 'k');
}

void tst_LocseenForm::valuesAreStoredAsTyped()
{
    QFETCH(bool, edit);
    QFETCH(QString, number);
    QFETCH(QString, place);
    QFETCH(QString, comment);
    QFETCH(QString, storedNumber);
    QFETCH(QString, storedPlace);
    QFETCH(QString, storedComment);
    // Taken before anything is typed, to show at the end that the DROP TABLE texts were stored as
    // plain values and not run.
    const QStringList tables = tableNames();

    LocseenForm form(edit ? m_entry : -1, m_series, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (edit) {
        retype(placeField(&form), place);
        retype(commentField(&form), comment);
    } else {
        fillNewEntry(&form, number, place, comment);
    }
    // The field still holds the full text, 40 letters in the overlong row; the shortening to 38
    // shows up in the stored value.
    QCOMPARE(placeField(&form)->text(), place);
    QVERIFY(button(&form, "Speichern")->isEnabled());
    QVERIFY(clickButton(&form, "Speichern"));

    const int id = TestSupport::scalar("SELECT MAX(id) FROM loc_seen").toInt();
    // An edit must not add a row, so the highest id stays that of the fixture entry; a new entry
    // gets the next one.
    QCOMPARE(id, edit ? m_entry : m_entry + 1);
    QCOMPARE(column("nummer", id), storedNumber);
    QCOMPARE(column("ort", id), storedPlace);
    QCOMPARE(column("kommentar", id), storedComment);
    QCOMPARE(tableNames(), tables);
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_model").toInt(), 1);
}

void tst_LocseenForm::failedWriteIsShown_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("title");
    QTest::newRow("insert") << false << "DB-Insert";
    QTest::newRow("update") << true << "DB-Update";
}

void tst_LocseenForm::failedWriteIsShown()
{
    QFETCH(bool, edit);
    QFETCH(QString, title);
    // The triggers make writes to loc_seen fail while reading still works, so the form can load
    // its entry. The text given to RAISE is the database's error message, which the shown message
    // has to contain.
    TestSupport::exec("CREATE TRIGGER ro_insert BEFORE INSERT ON loc_seen BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    TestSupport::exec("CREATE TRIGGER ro_update BEFORE UPDATE ON loc_seen BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    LocseenForm form(edit ? m_entry : -1, m_series, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (edit)
        typeText(placeField(&form), " Süd");
    else
        fillNewEntry(&form, "218 002", "Hamm", "Regen");

    ModalAnswerer answerer;
    // Queued before the click, because the click does not return until the message box has been
    // answered.
    answerer.press("OK");
    QVERIFY(clickButton(&form, "Speichern"));
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, title);
    QVERIFY2(answerer.seen.first().text.contains("read-only"), qPrintable(answerer.seen.first().text));
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_seen").toInt(), 1);
    QCOMPARE(column("ort", m_entry), QString("Hamm"));
    // After a failed write the button is off in both cases. An edit gets it back with the next
    // change, while a new entry's fields are locked.
    QVERIFY(!button(&form, "Speichern")->isEnabled());
    if (!edit) {
        // Only closing is left; it writes nothing.
        QVERIFY(!numberField(&form)->isEnabled());
        QVERIFY(!button(&form, "Neues Bild")->isEnabled());
        QVERIFY(clickButton(&form, "Schliessen"));
        QVERIFY(!form.isVisible());
        QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_seen").toInt(), 1);
        return;
    }
    // The form keeps what was typed and saves once the table takes writes again.
    QCOMPARE(placeField(&form)->text(), QString("Hamm Süd"));
    TestSupport::exec("DROP TRIGGER ro_update");
    // One more keystroke is needed to enable "Speichern" again. The stored "Hamm Süd!" then holds
    // the text from before the failure as well as the new character.
    typeText(placeField(&form), "!");
    QVERIFY(button(&form, "Speichern")->isEnabled());
    QVERIFY(clickButton(&form, "Speichern"));
    QCOMPARE(column("ort", m_entry), QString("Hamm Süd!"));
}

void tst_LocseenForm::closingWritesPendingChanges_data()
{
    // "change" says what is done in the form, "way" how it is closed, and "changed" what
    // editLocseen() must report.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("changed");
    QTest::newRow("comment, Schliessen") << "comment"
                                         << "Schliessen" << true;
    QTest::newRow("comment, Escape") << "comment"
                                     << "Escape" << true;
    QTest::newRow("comment, close button") << "comment"
                                           << "close" << true;
    QTest::newRow("nothing") << "nothing"
                             << "Schliessen" << false;
    QTest::newRow("place typed and undone") << "undo"
                                            << "Schliessen" << false;
}

void tst_LocseenForm::closingWritesPendingChanges()
{
    QFETCH(QString, change);
    QFETCH(QString, way);
    QFETCH(bool, changed);
    // Read after the fixture's inserts, so that the difference below contains nothing but the
    // writes of the form.
    const int changesBefore = totalChanges();

    ModalAnswerer answerer;
    answerer.act([change, way](QWidget* form) {
        if (change == "comment") {
            QTest::keyClick(commentField(form), Qt::Key_End, Qt::ControlModifier);
            typeText(commentField(form), " bei Regen");
        } else if (change == "undo") {
            typeText(placeField(form), "x");
            QTest::keyClick(placeField(form), Qt::Key_Backspace);
        }
        if (way == "Escape")
            QTest::keyClick(form, Qt::Key_Escape);
        else if (way == "close")
            form->close();
        else
            QVERIFY(clickButton(form, way));
    });
    const EditResult result = editEntry(answerer);

    QCOMPARE(result.changed, changed);
    QCOMPARE(result.entryId, m_entry);
    QCOMPARE(result.number, QString("218 001"));
    // Exactly one changed row means that closing writes once and not twice. For the undone text it
    // must be 0, even though typing had enabled "Speichern".
    QCOMPARE(totalChanges() - changesBefore, changed ? 1 : 0);
    QCOMPARE(column("kommentar", m_entry), QString(changed ? "Gesehen bei Regen" : "Gesehen"));
    QCOMPARE(column("nummer", m_entry), QString("218 001"));
    QCOMPARE(QDate::fromString(column("startdate", m_entry), Qt::ISODate), LoadedStart);
}

void tst_LocseenForm::photoDateBecomesTheSeenDate()
{
    // This day differs from LoadedSeen, so the date seen in the form can only have come from the
    // photo.
    const QString photo = photoDatedAt("lok.jpg", QDate(2010, 5, 3));
    ModalAnswerer answerer;
    answerer.act([](QWidget* form) {
        QVERIFY(clickButton(form, "Neues Bild"));
        // The click returns after the picture form has closed, so the new date, the table row and
        // the preview can be checked right away.
        QCOMPARE(dateField(form)->date(), QDate(2010, 5, 3));
        QVERIFY(button(form, "Speichern")->isEnabled());
        QCOMPARE(pictureTable(form)->model()->rowCount(), 1);
        QVERIFY(!pictureTable(form)->horizontalHeader()->isHidden());
        QCOMPARE(previewItems(form).size(), 1);
        // Closed without "Speichern": the new date is written all the same.
        QVERIFY(clickButton(form, "Schliessen"));
    });
    // Queued behind the answer for the entry form, since the picture form and its file dialog open
    // later, from within that answer.
    answerPictureForm(answerer, photo);
    const EditResult result = editEntry(answerer);
    QVERIFY(answerer.waitUntilAnswered());

    QVERIFY(result.changed);
    QCOMPARE(QDate::fromString(column("locseendate", m_entry), Qt::ISODate), QDate(2010, 5, 3));
    QCOMPARE(TestSupport::scalar(QString("SELECT pictOrigPath FROM loc_picture WHERE locpictureid = %1").arg(m_entry))
                 .toString(),
        photo);
}

// The photo carries the entry's own date, so only the pictures changed.
void tst_LocseenForm::pictureAddedAndRemovedCountsAsChange()
{
    const QString photo = photoDatedAt("lok.jpg", LoadedSeen);
    QString copy;
    ModalAnswerer answerer;
    answerer.act([&copy](QWidget* form) {
        QVERIFY(clickButton(form, "Neues Bild"));
        // Adding a picture with the same date leaves nothing to save in the entry itself, yet
        // editLocseen() must report a change at the end.
        QVERIFY(!button(form, "Speichern")->isEnabled());
        QTableView* table = pictureTable(form);
        QCOMPARE(table->model()->rowCount(), 1);
        // The path is read while the row exists; after the removal it is needed to check that the
        // file has gone too.
        copy = table->model()->index(0, 1).data().toString();
        QVERIFY(QFile::exists(copy));
        clickRow(table, 0);
        QVERIFY(clickButton(form, "Bild entfernen"));
        QCOMPARE(table->model()->rowCount(), 0);
        QVERIFY(clickButton(form, "Schliessen"));
    });
    answerPictureForm(answerer, photo);
    // Comes last in the queue, since the question about deleting appears after both dialogs for
    // adding the picture.
    answerer.press("Ja");
    const EditResult result = editEntry(answerer);
    QVERIFY(answerer.waitUntilAnswered());

    QVERIFY(result.changed);
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_picture").toInt(), 0);
    // QFile::exists() is false for an empty path as well, so the path is first checked to be
    // filled; it stays empty if the lambda ended early.
    QVERIFY(!copy.isEmpty() && !QFile::exists(copy));
    QCOMPARE(QDate::fromString(column("locseendate", m_entry), Qt::ISODate), LoadedSeen);
}

void tst_LocseenForm::pictureRemoval_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("copyThere");
    QTest::addColumn<bool>("removed");
    QTest::newRow("Ja") << "Ja" << true << true;
    // A missing file must not keep the row in the database from being removed.
    QTest::newRow("Ja, copy already gone") << "Ja" << false << true;
    QTest::newRow("Nein") << "Nein" << true << false;
    QTest::newRow("Escape") << "Escape" << true << false;
}

void tst_LocseenForm::pictureRemoval()
{
    QFETCH(QString, answer);
    QFETCH(bool, copyThere);
    QFETCH(bool, removed);
    const QString copy = "./Data/Pictures/Folder001/2010531200.jpg";
    if (copyThere)
        TestSupport::writeImage(copy, 750, 500);
    // The row is added before the form is built, so that it is already in the table when the form
    // appears.
    addPicture(m_entry, copy, "/home/foto/lok.jpg");
    auto form = showEditForm();
    QTableView* table = pictureTable(form.get());
    QPushButton* remove = button(form.get(), "Bild entfernen");
    QCOMPARE(table->model()->rowCount(), 1);
    QVERIFY(!remove->isEnabled());
    clickRow(table, 0);
    QVERIFY(remove->isEnabled());
    QVERIFY(button(form.get(), "Bild zeigen")->isEnabled());

    ModalAnswerer answerer;
    answerer.press(answer);
    QVERIFY(clickButton(form.get(), "Bild entfernen"));
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("Bild Entfernen"));
    QCOMPARE(answerer.seen.first().text, QString("Soll das gewählte Bild gelöscht werden?"));
    QCOMPARE(answerer.seen.first().buttons, QStringList({ "Ja", "Nein" }));
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_picture").toInt(), removed ? 0 : 1);
    QCOMPARE(table->model()->rowCount(), removed ? 0 : 1);
    // The file is left only if it was there and the deletion was declined, by "Nein" or by Escape.
    QCOMPARE(QFile::exists(copy), copyThere && !removed);
    QCOMPARE(remove->isEnabled(), !removed);
}

void tst_LocseenForm::previewFitsThePicture_data()
{
    QTest::addColumn<QSize>("copySize");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QPointF>("position");
    // Pictures are fitted into 400 by 400 with a margin of 10, so the centre lies at 210. Here 750
    // x 500 shrinks to 400 wide and 500 * 400 / 750 = 266.67 high, rounded to 267. The top edge
    // uses the unrounded height: 210 - 133.33 = 76.67.
    QTest::newRow("landscape") << QSize(750, 500) << QSize(400, 267) << QPointF(10, 210 - 400.0 / 3);
    // The height decides: 500 becomes 400 and 375 becomes 300, so the left edge is 210 - 150 = 60
    // and the top edge is 10.
    QTest::newRow("portrait") << QSize(375, 500) << QSize(300, 400) << QPointF(60, 10);
    // A small picture is centred without being enlarged: 210 - 100 = 110 and 210 - 50 = 160.
    QTest::newRow("small") << QSize(200, 100) << QSize(200, 100) << QPointF(110, 160);
    // A default QSize is invalid, which tells the test to write no file and to expect the message
    // instead of a preview.
    QTest::newRow("copy missing") << QSize() << QSize() << QPointF();
}

void tst_LocseenForm::previewFitsThePicture()
{
    QFETCH(QSize, copySize);
    QFETCH(QSize, shown);
    QFETCH(QPointF, position);
    const QString copy = "./Data/Pictures/Folder001/2010531200.jpg";
    if (copySize.isValid())
        TestSupport::writeImage(copy, copySize.width(), copySize.height());
    addPicture(m_entry, copy);
    auto form = showEditForm();
    clickRow(pictureTable(form.get()), 0);

    ModalAnswerer answerer;
    if (!copySize.isValid())
        answerer.press("OK");
    QVERIFY(clickButton(form.get(), "Bild zeigen"));
    QVERIFY(answerer.waitUntilAnswered());

    const QList<QGraphicsPixmapItem*> items = previewItems(form.get());
    if (!copySize.isValid()) {
        QCOMPARE(answerer.seen.first().title, QString("File-Info"));
        QCOMPARE(answerer.seen.first().text, QString("Die Datei konnte nicht gefunden werden!"));
        QVERIFY(items.isEmpty());
        return;
    }
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->pixmap().size(), shown);
    QCOMPARE(items.first()->pos(), position);
}

void tst_LocseenForm::seventhPictureIsRefused_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QString>("title");
    // With five pictures a sixth is allowed, so the picture form opens; with six the message
    // appears in its place. The title tells which of the two came up.
    QTest::newRow("5 pictures") << 5 << "Edit Ravo-Bild";
    QTest::newRow("6 pictures") << 6 << "max. Anzahl Bilder";
}

void tst_LocseenForm::seventhPictureIsRefused()
{
    QFETCH(int, pictures);
    QFETCH(QString, title);
    for (int i = 0; i < pictures; ++i)
        addPicture(m_entry, QString("./Data/Pictures/Folder001/%1.jpg").arg(i));
    auto form = showEditForm();

    ModalAnswerer answerer;
    // Escape closes either dialog, so one answer serves both rows. Cancelling the picture form
    // adds nothing, and the count stays as it was.
    answerer.press("Escape");
    QVERIFY(clickButton(form.get(), "Neues Bild"));
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, title);
    if (pictures == 6)
        QCOMPARE(answerer.seen.first().text, QString("Es sind max. 6 Bilder pro Eintrag zulässig!"));
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_picture").toInt(), pictures);
}

// The count of the entry's pictures cannot be read: the read failure is
// told, and no picture dialog opens, since the entry may have six already.
void tst_LocseenForm::unreadableCountRefusesPicture()
{
    for (int i = 0; i < 6; ++i)
        addPicture(m_entry, QString("./Data/Pictures/Folder001/%1.jpg").arg(i));
    auto form = showEditForm();
    // Renamed after the form has loaded, so it is the query made by the click on "Neues Bild" that
    // fails.
    TestSupport::exec("ALTER TABLE loc_picture RENAME TO loc_picture_away");

    ModalAnswerer answerer;
    // The Escape is meant to stay unused. If a picture dialog did open, it would be closed by it
    // instead of blocking the test.
    answerer.press("OK").press("Escape");
    QVERIFY(clickButton(form.get(), "Neues Bild"));
    // One answer has to be left over, so waitUntilAnswered() does not fit here; this waits until
    // just the Escape is pending.
    QTRY_COMPARE(answerer.pending(), 1);

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("DB-Fehler"));
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_picture_away").toInt(), 6);
}

// Deleted in the meantime: the user learns why, nothing is written and
// the caller is told that nothing changed.
void tst_LocseenForm::vanishedEntryIsAnnounced()
{
    TestSupport::exec(QString("DELETE FROM loc_seen WHERE id = %1").arg(m_entry));
    // Taken after the DELETE, which would otherwise be counted as a change itself.
    const int changesBefore = totalChanges();

    ModalAnswerer answerer;
    answerer.press("OK");
    // Preset to a value that is no valid id, so that the 0 expected below shows that editLocseen()
    // has reset it.
    int entryId = -5;
    QString number = "x";
    const bool changed = LocDataManager::instance()->editLocseen(m_entry, &entryId, &number);
    QVERIFY(answerer.waitUntilAnswered());

    QVERIFY(!changed);
    QCOMPARE(entryId, 0);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("Eintrag fehlt"));
    QCOMPARE(answerer.seen.first().text, QString("Der Eintrag %1 existiert nicht mehr.").arg(m_entry));
    QCOMPARE(totalChanges(), changesBefore);
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_seen").toInt(), 0);
}

void tst_LocseenForm::undatedEntryKeepsItsValue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("written");
    // Four stored values, with two kinds of change for each, give eight rows. The third element is
    // the value as SQLite's quote() prints it, so NULL and '' stay distinct.
    for (const auto& [name, stored, quoted] :
        { std::tuple<const char*, QVariant, QString> { "NULL", QVariant(), "NULL" }, { "empty", QString(""), "''" },
            { "a word", QString("gestern"), "'gestern'" }, { "no such day", QString("2011-02-30"), "'2011-02-30'" } }) {
        QTest::newRow(qPrintable(QString("%1, comment changed").arg(name))) << stored << "comment" << quoted;
        QTest::newRow(qPrintable(QString("%1, date set").arg(name))) << stored << "date"
                                                                     << "'2011-03-07'";
    }
}

// Written by another program: the form shows that there is no date, and
// a change elsewhere writes the stored value back as it was.
void tst_LocseenForm::undatedEntryKeepsItsValue()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, change);
    QFETCH(QString, written);
    // The value is bound, so an empty QVariant is stored as NULL and the strings go in exactly as
    // given.
    insert("UPDATE loc_seen SET locseendate = ? WHERE id = ?", { stored, m_entry });

    QString shown;
    ModalAnswerer answerer;
    answerer.act([&shown, change](QWidget* form) {
        // Read before the date is touched, since setDate() replaces the text shown for a missing
        // date.
        shown = dateField(form)->text();
        if (change == "date") {
            dateField(form)->setDate(QDate(2011, 3, 7));
        } else {
            QTest::keyClick(commentField(form), Qt::Key_End, Qt::ControlModifier);
            typeText(commentField(form), " bei Regen");
        }
        QVERIFY(button(form, "Speichern")->isEnabled());
        QVERIFY(clickButton(form, "Schliessen"));
    });
    QVERIFY(editEntry(answerer).changed);

    QCOMPARE(shown, QString("kein Datum"));
    QCOMPARE(
        TestSupport::scalar(QString("SELECT quote(locseendate) FROM loc_seen WHERE id = %1").arg(m_entry)).toString(),
        written);
    // In the rows that set the date, the comment has to come through unchanged.
    QCOMPARE(column("kommentar", m_entry), QString(change == "comment" ? "Gesehen bei Regen" : "Gesehen"));
}

// Supplies main() with the QApplication that the widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_LocseenForm)
#include "tst_LocseenForm.moc"
