/*
 * Checks the query dialog OptionDialog: its wording and choices, the entry count and start
 * positions it works out, the ways of closing it, and the new-entry form it can open. Each test
 * first stores the series and entries it needs in a fresh database, then builds the dialog from
 * the records that seriesOf() reads. Most tests send keys to a dialog that is not running modally;
 * those that call exec() or open the entry form queue their actions in a ModalAnswerer first.
 */
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/OptionDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace CollectionFixture;
using FormDriver::buddyOf;

// The fixture is just one group without series, because the tests differ in how many series and
// entries they need.
class tst_OptionDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void looksAsDesigned();
    void headerNamesTheGroup_data();
    void headerNamesTheGroup();
    void startEntryChoices_data();
    void startEntryChoices();
    void switchingSeriesRecounts();
    void closingWays_data();
    void closingWays();
    void enterSearchesWhateverHadFocus_data();
    void enterSearchesWhateverHadFocus();
    void choicesComeFromAndGoToTheSettings();
    void captureGoesToTheFirstSeriesOfThatName();

private:
    // Reads the series at the time of the call, so it must come after the addSeries() calls whose
    // rows the dialog should list.
    QList<QSqlRecord> seriesOf(int groupId);

    std::unique_ptr<TempWorkDir> m_work;
    int m_group = 0;
};

void tst_OptionDialog::init()
{
    // Same order as when leaving, reversed: the work directory is there before the database opens
    // and until it has been closed.
    m_work = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
    m_group = addGroup("Dampf");
}

void tst_OptionDialog::cleanup()
{
    TestSupport::closeDatabase();
    m_work.reset();
}

QList<QSqlRecord> tst_OptionDialog::seriesOf(int groupId)
{
    QList<QSqlRecord> series;
    LocDataManager::instance()->getLocModels(groupId, series);
    return series;
}

// Reads the entries in displayed order, so comparing the lists checks the sequence as well as the
// wording.
static QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

void tst_OptionDialog::looksAsDesigned()
{
    addSeries("01", m_group);
    OptionDialog dialog(seriesOf(m_group), m_group);

    QCOMPARE(dialog.windowTitle(), QString("Benutzereingabe"));
    QCOMPARE(dialog.maximumSize(), QSize(530, 380));
    QVERIFY(!dialog.windowIcon().isNull());
    QStringList titles;
    // Child widgets are returned in the order in which they were added, so the comparison of the
    // titles below also fixes the order of the boxes.
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        titles.append(box->title());
        QCOMPARE(box->font().pointSize(), 9);
        QVERIFY(!box->font().italic());
    }
    QCOMPARE(titles, QStringList({ "Baureihen", "Abfragen", "Erfassen" }));

    // The texts have to match the labels exactly, including the space at the end of "Suche starten
    // ab Eintrag # ".
    const QStringList labels = { "Auswahl:", "Anzahl Einträge:", "Suche starten ab Eintrag # ",
        "gleiche Lok-Nummer:", "nur mit Bilder:", "Sortierung:" };
    for (const QString& label : labels)
        QVERIFY2(buddyOf<QWidget>(&dialog, label), qPrintable(label));
    // The count is for display only, so the user cannot edit it.
    QVERIFY(!buddyOf<QLineEdit>(&dialog, "Anzahl Einträge:")->isEnabled());
    QCOMPARE(itemsOf(buddyOf<QComboBox>(&dialog, "gleiche Lok-Nummer:")), QStringList({ "immer", "nur einmal" }));
    QCOMPARE(itemsOf(buddyOf<QComboBox>(&dialog, "nur mit Bilder:")), QStringList({ "nein alle", "ja" }));
    QCOMPARE(itemsOf(buddyOf<QComboBox>(&dialog, "Sortierung:")), QStringList({ "Datum", "Nummer", "Ort" }));

    QPushButton* search = FormControls::button(&dialog, "Suchen");
    // The default button is the one Enter triggers; enterSearchesWhateverHadFocus() relies on
    // this. The first half avoids using a null pointer if the button is not found.
    QVERIFY(search && search->isDefault());
}

void tst_OptionDialog::headerNamesTheGroup_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("header");
    QTest::newRow("existing group") << true << "Gruppe Dampf";
    QTest::newRow("group gone") << false << "Gruppe Unbekannt";
}

void tst_OptionDialog::headerNamesTheGroup()
{
    QFETCH(bool, known);
    QFETCH(QString, header);
    addSeries("01", m_group);
    // The series list is the same in both rows, and only the group id differs. The fresh database
    // holds a single group, so an id 7 higher matches none.
    OptionDialog dialog(seriesOf(m_group), known ? m_group : m_group + 7);

    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts.append(label->text());
    // On failure all label texts are printed, which shows what the header said instead.
    QVERIFY2(texts.contains(header), qPrintable(texts.join(" | ")));
}

void tst_OptionDialog::startEntryChoices_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QStringList>("choices");
    // The choices go up in steps of 40. With 60 entries there is still only the beginning, the
    // 61st brings in 40, and at 80, 120 and 200 the last choice equals the number of entries.
    QTest::newRow("60") << 60 << QStringList({ "1" });
    QTest::newRow("61") << 61 << QStringList({ "1", "40" });
    QTest::newRow("80") << 80 << QStringList({ "1", "40", "80" });
    QTest::newRow("120") << 120 << QStringList({ "1", "40", "80", "120" });
    QTest::newRow("200") << 200 << QStringList({ "1", "40", "80", "120", "160", "200" });
}

void tst_OptionDialog::startEntryChoices()
{
    QFETCH(int, entries);
    QFETCH(QStringList, choices);
    addEntries(addSeries("01", m_group), entries);
    OptionDialog dialog(seriesOf(m_group), m_group);

    QCOMPARE(buddyOf<QLineEdit>(&dialog, "Anzahl Einträge:")->text(), QString::number(entries));
    auto* start = buddyOf<QComboBox>(&dialog, "Suche starten ab Eintrag # ");
    QCOMPARE(itemsOf(start), choices);
    QCOMPARE(start->currentText(), QString("1"));
    // The listing begins after the offered entry; "1" is the very first one.
    QCOMPARE(dialog.getStartEntry(), 1);
    for (int i = 1; i < choices.size(); ++i) {
        QTest::keyClick(start, Qt::Key_Down);
        // Choosing 40 gives 41, because 40 entries are skipped. The first choice is the exception
        // and stays 1.
        QCOMPARE(dialog.getStartEntry(), choices.at(i).toInt() + 1);
    }
}

void tst_OptionDialog::switchingSeriesRecounts()
{
    // The sizes are chosen so that the first series offers several start positions and the second
    // just one.
    addEntries(addSeries("01", m_group), 90);
    addEntries(addSeries("03", m_group), 5);
    OptionDialog dialog(seriesOf(m_group), m_group);
    auto* series = buddyOf<QComboBox>(&dialog, "Auswahl:");
    auto* start = buddyOf<QComboBox>(&dialog, "Suche starten ab Eintrag # ");
    // The field is recognised by its content, the name of the first series, so it has to be found
    // before the series is switched.
    QLineEdit* name = nullptr;
    for (QLineEdit* field : dialog.findChildren<QLineEdit*>())
        if (field->text() == "01")
            name = field;
    QVERIFY(name);
    // Moves away from the first choice, so that the return to 1 after the switch is a real reset.
    QTest::keyClick(start, Qt::Key_Down);
    QCOMPARE(start->currentText(), QString("40"));

    QTest::keyClick(series, Qt::Key_Down);

    // Positions count from 1, so the second series is 2.
    QCOMPARE(dialog.getModelPosition(), 2);
    QCOMPARE(name->text(), QString("03"));
    QCOMPARE(buddyOf<QLineEdit>(&dialog, "Anzahl Einträge:")->text(), QString("5"));
    QCOMPARE(itemsOf(start), QStringList({ "1" }));
    QCOMPARE(start->currentText(), QString("1"));
}

void tst_OptionDialog::closingWays_data()
{
    QTest::addColumn<QString>("way");
    // The value that exec() returns: 1 means search and 0 means the dialog was left without
    // searching.
    QTest::addColumn<int>("result");
    QTest::newRow("Suchen") << "Suchen" << 1;
    QTest::newRow("Enter") << "Enter" << 1;
    QTest::newRow("Schliessen") << "Schliessen" << 0;
    QTest::newRow("Escape") << "Escape" << 0;
    QTest::newRow("window close") << "close" << 0;
}

void tst_OptionDialog::closingWays()
{
    QFETCH(QString, way);
    QFETCH(int, result);
    addSeries("01", m_group);
    OptionDialog dialog(seriesOf(m_group), m_group);
    ModalAnswerer answerer;
    // Queued before exec(), which blocks until the dialog has closed.
    answerer.act([way](QWidget* modal) {
        if (way == "Enter")
            QTest::keyClick(modal, Qt::Key_Return);
        else if (way == "Escape")
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (way == "close")
            modal->close();
        else
            clickButton(modal, way);
    });

    QCOMPARE(dialog.exec(), result);
    QVERIFY(answerer.waitUntilAnswered());
}

void tst_OptionDialog::enterSearchesWhateverHadFocus_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("Suchen had focus") << "Suchen";
    QTest::newRow("Neue Lok had focus") << "Neue Lok";
    QTest::newRow("Schliessen had focus") << "Schliessen";
    QTest::newRow("Tab eight times") << "Tab";
    QTest::newRow("Neue Lok pressed, entry form closed") << "capture";
}

// Whichever button had the focus before, Enter in a choice box afterwards
// starts the search and opens no entry form.
void tst_OptionDialog::enterSearchesWhateverHadFocus()
{
    QFETCH(QString, before);
    // With 90 entries and a second series each of the five boxes has at least two choices, so the
    // arrow key below can always move the selection.
    addEntries(addSeries("01", m_group), 90);
    addSeries("03", m_group);
    const QStringList boxes
        = { "Auswahl:", "Suche starten ab Eintrag # ", "gleiche Lok-Nummer:", "nur mit Bilder:", "Sortierung:" };
    for (const QString& label : boxes) {
        OptionDialog dialog(seriesOf(m_group), m_group);
        dialog.show();
        // Focus is reported only for the active window, so the keys below would have no target
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        ModalAnswerer answerer;
        if (before == "Tab") {
            // The receiver is looked up anew each time, because each Tab moves the focus on.
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } else if (before == "capture") {
            answerer.press("Schliessen");
            QPushButton* capture = FormControls::button(&dialog, "Neue Lok");
            QTest::mouseClick(capture, Qt::LeftButton);
            QVERIFY(answerer.waitUntilAnswered());
            // As the window system does when the entry form has gone.
            dialog.activateWindow();
            // The focus returns with a delay after the window is activated, so this waits for the
            // state in which the capture button has it again.
            QTRY_COMPARE(QApplication::focusWidget(), capture);
        } else {
            // In a Qt dialog a push button with the focus can take over the role of default
            // button. It has to give it back when the focus moves on to a box.
            FormControls::button(&dialog, before)->setFocus(Qt::TabFocusReason);
        }
        // An entry form that Enter opens by mistake is closed and counted.
        answerer.press("Schliessen");
        auto* box = buddyOf<QComboBox>(&dialog, label);
        box->setFocus(Qt::TabFocusReason);
        // Goes towards a neighbour that exists: down from the first entry, up from a later one.
        QTest::keyClick(box, box->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_Return);

        QVERIFY2(!dialog.isVisible(), qPrintable(label));
        QCOMPARE(dialog.result(), 1);
        // Counts the windows that were answered: one for the entry form opened on purpose in the
        // "capture" row, none otherwise. The answer queued above stays unused.
        QCOMPARE(answerer.seen.size(), before == "capture" ? 1 : 0);
    }
}

void tst_OptionDialog::choicesComeFromAndGoToTheSettings()
{
    addSeries("01", m_group);
    ColorSetting* settings = ColorSetting::instance();
    // The settings hold positions in the boxes, starting at 0; 1 is the second entry and, for the
    // sorting, 2 is the third, "Ort".
    settings->setQueryType("SingleOrMulti", 1);
    settings->setQueryType("InclPictures", 1);
    settings->setQueryType("Sort", 2);
    OptionDialog dialog(seriesOf(m_group), m_group);
    auto* same = buddyOf<QComboBox>(&dialog, "gleiche Lok-Nummer:");
    auto* pictures = buddyOf<QComboBox>(&dialog, "nur mit Bilder:");
    auto* sort = buddyOf<QComboBox>(&dialog, "Sortierung:");
    QCOMPARE(same->currentText(), QString("nur einmal"));
    QCOMPARE(pictures->currentText(), QString("ja"));
    QCOMPARE(sort->currentText(), QString("Ort"));

    QTest::keyClick(same, Qt::Key_Up);
    QTest::keyClick(pictures, Qt::Key_Up);
    QTest::keyClick(sort, Qt::Key_Up);
    // Choosing alone stores nothing; reading the choice does.
    QCOMPARE(settings->getQueryType("Sort"), 2);

    // These getters also store the chosen position, so they have to be called before the settings
    // are checked. The sorting goes from 2 to 1 this way.
    QCOMPARE(dialog.getSingleOrMultiText(), QString("immer"));
    QCOMPARE(dialog.getPicturesText(), QString("nein alle"));
    QCOMPARE(dialog.getSortText(), QString("Nummer"));
    QCOMPARE(settings->getQueryType("SingleOrMulti"), 0);
    QCOMPARE(settings->getQueryType("InclPictures"), 0);
    QCOMPARE(settings->getQueryType("Sort"), 1);
}

// Both series are named "101"; the capture finds its series by name, so
// the first in database order receives the entry, and the count shown
// stays as it was before the capture.
void tst_OptionDialog::captureGoesToTheFirstSeriesOfThatName()
{
    const int first = addSeries("101", m_group);
    const int second = addSeries("101", m_group);
    // Only the second series has entries, so the count shown is 3 and would reveal a switch to the
    // other series.
    addEntries(second, 3);
    OptionDialog dialog(seriesOf(m_group), m_group);
    auto* series = buddyOf<QComboBox>(&dialog, "Auswahl:");
    QTest::keyClick(series, Qt::Key_End);
    QCOMPARE(dialog.getModelPosition(), 2);
    auto* count = buddyOf<QLineEdit>(&dialog, "Anzahl Einträge:");
    const QString countBefore = count->text();

    bool stayedOpen = false;
    ModalAnswerer answerer;
    // The click returns when the entry form has closed, so the next line sees whether the query
    // dialog is still open behind it. If the action fails earlier, the flag stays false and the
    // check below fails as well.
    answerer.act([&stayedOpen](QWidget* query) {
        QVERIFY(clickButton(query, "Neue Lok"));
        stayedOpen = query->isVisible();
        query->close();
    });
    // Runs inside the click above, while the query dialog is waiting for the entry form.
    answerer.act([](QWidget* form) {
        FormDriver::typeText(buddyOf<QLineEdit>(form, "Nummer:"), "101 001");
        FormDriver::typeText(buddyOf<QLineEdit>(form, "Ort:"), "Hamm");
        FormDriver::typeText(buddyOf<QTextEdit>(form, "Kommentar:"), "Sonderzug");
        QVERIFY(clickButton(form, "Speichern"));
        QVERIFY(clickButton(form, "Schliessen"));
    });
    dialog.exec();
    QVERIFY(answerer.waitUntilAnswered());

    // Two windows in the order they opened: the query dialog first and the entry form at index 1.
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.at(1).title, QString("Edit Ravo-Eintrag"));
    QVERIFY(stayedOpen);
    // The second series was selected, but the entry belongs to the first one.
    QCOMPARE(TestSupport::scalar("SELECT locseenid FROM loc_seen WHERE nummer = '101 001'").toInt(), first);
    QCOMPARE(count->text(), countBefore);
}

// Supplies main() with an application object; the moc output is included after it because the test
// class has no header of its own.
QTEST_MAIN(tst_OptionDialog)
#include "tst_OptionDialog.moc"
