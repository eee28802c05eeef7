/*
 * Drives LocModelForm through its own widgets, with simulated clicks and key presses, and checks
 * the outcome both in the window and in the loc_model table. A test adds groups and series to a
 * fresh database first and opens the form afterwards, so the form starts from known rows. Where a
 * click brings up a modal window, the answers are queued on a ModalAnswerer before the click, and
 * waitUntilAnswered() must succeed before what it recorded is compared. Two tests install SQLite
 * triggers to make a write fail on demand.
 */
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"

#include "storage/LocDataManager.h"
#include "ui/dialogs/LocModelForm.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>

using namespace CollectionFixture;
using namespace FormControls;

namespace {

// Counts the series of all groups together, so comparing it with 0 or 1 only works because each
// test starts on a fresh database.
int seriesCount()
{
    return TestSupport::scalar("SELECT COUNT(*) FROM loc_model").toInt();
}

// Finds the field through its label, so rewording that label in the form means changing the text
// here too.
QLineEdit* nameField(QWidget* form)
{
    return FormDriver::buddyOf<QLineEdit>(form, "Name der neuen Baureihe:");
}

}

// Qt Test runs the private slots as tests, apart from init() and cleanup(), which surround each
// test and each data row. A slot ending in _data feeds the test of the same name, so the two names
// must change together.
class tst_LocModelForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowLayout();
    void buttonEnabling();
    void addNewSeries_data();
    void addNewSeries();
    void moveSeries_data();
    void moveSeries();
    void deleteSeries_data();
    void deleteSeries();
    void failedInsert();
    void failedDelete();
    void enterKeepsTheTypedName();
    void addingAsksForTheRowAgain();

private:
    // Held by pointer so that each test gets a new directory and cleanup() can release it at a
    // chosen moment, after the database is closed.
    std::unique_ptr<TempWorkDir> m_dir;
};

void tst_LocModelForm::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
}

void tst_LocModelForm::cleanup()
{
    // The database closes before the directory goes, the reverse of the order in init(). Qt Test
    // calls this after a failed test as well, so the next one still starts afresh.
    TestSupport::closeDatabase();
    m_dir.reset();
}

// A group without series: the empty table keeps its header until the
// first refresh.
void tst_LocModelForm::windowLayout()
{
    LocModelForm form(addGroup("Ellok"), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), QString("Baureihen"));
    QCOMPARE(form.maximumHeight(), 450);
    QVERIFY(!form.windowIcon().isNull());
    auto* box = form.findChild<QGroupBox*>();
    QCOMPARE(box->title(), QString("Baureihe erfassen / entfernen"));
    // QFont::family() returns the family that was asked for, not the one the system substituted,
    // so this holds even where the font is not installed.
    QCOMPARE(box->font().family(), QString("Helvetica [Cronyx]"));
    QCOMPARE(box->font().pointSize(), 9);
    // focusWidget() also names the child that will get the focus once the window becomes active,
    // so waiting for exposure is enough here.
    QCOMPARE(form.focusWidget(), nameField(&form));
    QCOMPARE(roleOf(&form, "Speichern"), QDialogButtonBox::ActionRole);
    QCOMPARE(roleOf(&form, "Baureihe verschieben"), QDialogButtonBox::ActionRole);
    QCOMPARE(roleOf(&form, "Baureihe entfernen"), QDialogButtonBox::ActionRole);
    // Only a button with AcceptRole makes the button box emit accepted(); the three with
    // ActionRole just report their click.
    QCOMPARE(roleOf(&form, "Schliessen"), QDialogButtonBox::AcceptRole);

    QTableView* view = FormDriver::buddyOf<QTableView>(&form, "Liste der Baureihen");
    QVERIFY(view);
    QCOMPARE(view->model()->rowCount(), 0);
    QVERIFY(view->horizontalHeader()->isVisible());
    QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QString("Id"));
    QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QString("Name"));
    QVERIFY(!view->isColumnHidden(0));
    QVERIFY(view->isColumnHidden(2));
}

void tst_LocModelForm::buttonEnabling()
{
    const int groupId = addGroup("Ellok");
    addSeries("E 10", groupId);
    LocModelForm form(groupId, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A series is listed but no row has been clicked and no name typed, so all three buttons must
    // start disabled.
    for (const QString& action : QStringList { "Speichern", "Baureihe verschieben", "Baureihe entfernen" })
        QVERIFY2(!button(&form, action)->isEnabled(), qPrintable(action));

    QTest::keyClicks(nameField(&form), "E");
    QVERIFY(button(&form, "Speichern")->isEnabled());
    QTest::keyClick(nameField(&form), Qt::Key_Backspace);
    QVERIFY(!button(&form, "Speichern")->isEnabled());

    QVERIFY(clickRow(table(&form), "E 10"));
    QVERIFY(button(&form, "Baureihe verschieben")->isEnabled());
    QVERIFY(button(&form, "Baureihe entfernen")->isEnabled());
    // Selecting a row does not enable saving, which depends on the name field, and that is empty
    // again after the backspace.
    QVERIFY(!button(&form, "Speichern")->isEnabled());
}

void tst_LocModelForm::addNewSeries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // These four UTF-8 bytes form one character, which a QString stores as two UTF-16 units; the
    // cut row below depends on that.
    const QString loco = QString::fromUtf8("\xF0\x9F\x9A\x82");
    QTest::newRow("plain") << "E 10"
                           << "E 10";
    // The text must come back unchanged, which it would not if the name were pasted into the SQL
    // statement unescaped.
    QTest::newRow("quotes and semicolons") << "BR '01\"; DELETE FROM loc_model;--"
                                           << "BR '01\"; DELETE FROM loc_model;--";
    QTest::newRow("umlauts and emoji") << QString::fromUtf8("Triebwagen Ä ö ü ß ") + loco
                                       << QString::fromUtf8("Triebwagen Ä ö ü ß ") + loco;
    // Names are cut to 38 UTF-16 units: 38 times "a" plus "b" makes 39, and the "b" is dropped.
    QTest::newRow("39 characters") << QString(38, 'a') + "b" << QString(38, 'a');
    // 37 units, then two for the emoji, then "b". A plain cut at 38 would keep half of the emoji,
    // so the whole character must go and 37 units remain.
    QTest::newRow("emoji across the cut") << QString(37, 'a') + loco + "b" << QString(37, 'a');
}

// The new series is listed under its group only and can be looked up by id
// at once, through the data layer's cache.
void tst_LocModelForm::addNewSeries()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const int groupId = addGroup("Ellok");
    // A series in another group, which makes the empty list below prove that the form filters by
    // group.
    addSeries("V 200", addGroup("Diesel"));
    LocModelForm form(groupId, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(table(&form)->model()->rowCount() == 0);

    QLineEdit* name = nameField(&form);
    FormDriver::typeText(name, typed);
    // The field still holds the full text, even for the overlong rows, so the shortening happens
    // on saving and not while typing.
    QCOMPARE(name->text(), typed);
    button(&form, "Speichern")->click();

    QSqlQuery query(QString("SELECT id, modelname FROM loc_model WHERE locid = %1").arg(groupId));
    QVERIFY_SQL(query, next());
    QCOMPARE(query.value(1).toString(), stored);
    QCOMPARE(LocDataManager::instance()->getModelName(query.value(0).toInt()), stored);
    QCOMPARE(listed(table(&form)), QStringList { stored });
    QVERIFY(name->text().isEmpty());
    // After a save the field is both emptied and disabled.
    QVERIFY(!name->isEnabled());
    QVERIFY(!button(&form, "Speichern")->isEnabled());
}

void tst_LocModelForm::moveSeries_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("moved");
    QTest::newRow("moved to the other group") << "Speichern" << true;
    QTest::newRow("move window closed") << "Schliessen" << false;
}

void tst_LocModelForm::moveSeries()
{
    QFETCH(QString, pressed);
    QFETCH(bool, moved);
    const int from = addGroup("Ellok");
    const int to = addGroup("Diesel");
    const int seriesId = addSeries("E 10", from);
    addSeries("E 40", from);
    LocModelForm form(from, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "E 10"));

    // Filled inside the callback and compared afterwards, since a failing QCOMPARE in a lambda
    // would only leave the lambda and not the test.
    QStringList offered;
    QString seriesShown;
    ModalAnswerer answerer;
    answerer.act([&](QWidget* moveWindow) {
        offered = listed(table(moveWindow));
        seriesShown = moveWindow->findChild<QLineEdit*>()->text();
        // The target is selected in both data rows, so the "Schliessen" row shows that a selection
        // alone moves nothing.
        clickRow(table(moveWindow), "Diesel");
        clickButton(moveWindow, pressed);
    });
    button(&form, "Baureihe verschieben")->click();
    QVERIFY(answerer.waitUntilAnswered());

    // value(0) yields a default entry when nothing was recorded, so the comparison fails instead
    // of reading past the end.
    QCOMPARE(answerer.seen.value(0).title, QString("Baureihe-Gruppen"));
    // The group the series already belongs to is not offered as a target.
    QCOMPARE(offered, QStringList { "Diesel" });
    QCOMPARE(seriesShown, QString("E 10"));
    const int locid = TestSupport::scalar(QString("SELECT locid FROM loc_model WHERE id = %1").arg(seriesId)).toInt();
    QCOMPARE(locid, moved ? to : from);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(listed(table(&form)), moved ? QStringList { "E 40" } : (QStringList { "E 10", "E 40" }));
    // Both buttons go off even when the move window was just closed, so a row has to be clicked
    // again first.
    QVERIFY(!button(&form, "Baureihe verschieben")->isEnabled());
    QVERIFY(!button(&form, "Baureihe entfernen")->isEnabled());
}

void tst_LocModelForm::deleteSeries_data()
{
    QTest::addColumn<bool>("withEntry");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("series with an entry") << true << "OK"
                                          << "Daten vorhanden" << false;
    QTest::newRow("empty series, Ja") << false << "Ja"
                                      << "Baureihe entfernen" << true;
    QTest::newRow("empty series, Nein") << false << "Nein"
                                        << "Baureihe entfernen" << false;
    // Escape must count as "Nein" and leave the series in place.
    QTest::newRow("empty series, Escape") << false << "Escape"
                                          << "Baureihe entfernen" << false;
}

// The group's only series: removing it empties the table, whose header
// then hides.
void tst_LocModelForm::deleteSeries()
{
    QFETCH(bool, withEntry);
    QFETCH(QString, answer);
    QFETCH(QString, boxTitle);
    QFETCH(bool, deleted);
    const int groupId = addGroup("Ellok");
    const int seriesId = addSeries("E 10", groupId);
    if (withEntry)
        addEntry(seriesId, "110 262", "Basel", "", QDate(2011, 3, 7));
    LocModelForm form(groupId, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "E 10"));

    ModalAnswerer answerer;
    answerer.press(answer);
    button(&form, "Baureihe entfernen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    // Exactly one box: a series with entries is refused without being asked about first, and a
    // confirmed removal reports nothing more. The check also guards the first() calls below.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, boxTitle);
    if (withEntry)
        QCOMPARE(answerer.seen.first().text,
            QString("Die Baureihe kann nicht entfernt werden, da sich noch Lok-Einträge darunter befinden!"));
    else
        QCOMPARE(answerer.seen.first().buttons, (QStringList { "Ja", "Nein" }));

    QCOMPARE(seriesCount(), deleted ? 0 : 1);
    QCOMPARE(listed(table(&form)), deleted ? QStringList() : QStringList { "E 10" });
    QCOMPARE(table(&form)->horizontalHeader()->isVisible(), !deleted);
    // Declining keeps the row selected and both buttons enabled, unlike a closed move window or a
    // failed delete.
    QCOMPARE(button(&form, "Baureihe verschieben")->isEnabled(), !deleted);
    QCOMPARE(button(&form, "Baureihe entfernen")->isEnabled(), !deleted);
}

void tst_LocModelForm::failedInsert()
{
    const int groupId = addGroup("Ellok");
    // RAISE(ABORT) undoes the insert and passes on its message, which the error box has to show.
    TestSupport::exec("CREATE TRIGGER ro BEFORE INSERT ON loc_model BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    LocModelForm form(groupId, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(nameField(&form), "E 10");

    ModalAnswerer answerer;
    answerer.press("OK");
    button(&form, "Speichern")->click();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.value(0).title, QString("DB-Insert"));
    QVERIFY2(answerer.seen.value(0).text.contains("read-only"), qPrintable(answerer.seen.value(0).text));
    QCOMPARE(seriesCount(), 0);
    // The typed name is lost on failure too: the field ends up cleared and disabled just as after
    // a successful save.
    QVERIFY(nameField(&form)->text().isEmpty());
    QVERIFY(!nameField(&form)->isEnabled());
    QVERIFY(!button(&form, "Speichern")->isEnabled());
}

void tst_LocModelForm::failedDelete()
{
    const int groupId = addGroup("Ellok");
    addSeries("E 10", groupId);
    TestSupport::exec("CREATE TRIGGER ro BEFORE DELETE ON loc_model BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    LocModelForm form(groupId, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "E 10"));

    ModalAnswerer answerer;
    // Answers are used in order: "Ja" confirms the removal, then "OK" closes the error box, which
    // is therefore entry 1 in seen.
    answerer.press("Ja").press("OK");
    button(&form, "Baureihe entfernen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.value(1).title, QString("DB-Delete"));
    QVERIFY2(answerer.seen.value(1).text.contains("read-only"), qPrintable(answerer.seen.value(1).text));
    QCOMPARE(seriesCount(), 1);
    QCOMPARE(listed(table(&form)), QStringList { "E 10" });
    // The series is still listed, but the failed attempt has dropped the selection, so both
    // buttons are off.
    QVERIFY(!button(&form, "Baureihe verschieben")->isEnabled());
    QVERIFY(!button(&form, "Baureihe entfernen")->isEnabled());
}

void tst_LocModelForm::enterKeepsTheTypedName()
{
    LocModelForm form(addGroup("Ellok"), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClicks(nameField(&form), "E 10");
    // Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both are tried.
    QTest::keyClick(nameField(&form), Qt::Key_Return);
    QTest::keyClick(nameField(&form), Qt::Key_Enter);

    QVERIFY(form.isVisible());
    // Had either key triggered a save, the field would now be empty and the button disabled.
    QCOMPARE(nameField(&form)->text(), QString("E 10"));
    QVERIFY(button(&form, "Speichern")->isEnabled());
    button(&form, "Speichern")->click();
    QCOMPARE(TestSupport::scalar("SELECT modelname FROM loc_model").toString(), QString("E 10"));
}

// The insert reads the table again; its current row is then no longer the
// one the user clicked.
void tst_LocModelForm::addingAsksForTheRowAgain()
{
    const int groupId = addGroup("Ellok");
    addSeries("E 10", groupId);
    LocModelForm form(groupId, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "E 10"));
    QTest::keyClicks(nameField(&form), "E 40");
    button(&form, "Speichern")->click();

    QCOMPARE(listed(table(&form)), (QStringList { "E 10", "E 40" }));
    QVERIFY(!button(&form, "Baureihe verschieben")->isEnabled());
    QVERIFY(!button(&form, "Baureihe entfernen")->isEnabled());
    // Clicking the new row brings the buttons back, so the insert only cleared the selection.
    QVERIFY(clickRow(table(&form), "E 40"));
    QVERIFY(button(&form, "Baureihe verschieben")->isEnabled());
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included at its end.
QTEST_MAIN(tst_LocModelForm)
#include "tst_LocModelForm.moc"
