/*
 * Drives the number search from the main window's action to the number view it opens, using key
 * presses and mouse clicks as a user would. Most tests fill the collection, hand search() a
 * function that works the open dialog, and check the current scene once the dialog is closed. The
 * table's contents are compared with totals computed separately by referenceRows(). The scenes
 * belong to a workspace that is built anew for each run, so no test sees another's sightings or
 * open views.
 */
#include "storage/NumberKey.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/SceneCollection.h"
#include "support/SceneItems.h"
#include "support/SceneWorkspace.h"
#include "ui/dialogs/FoundNumberTable.h"
#include "ui/dialogs/NumberSearchDialog.h"
#include "ui/scene/TextItem.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <map>

using namespace SceneCollection;
using namespace SceneItems;

namespace {

// The field is found through its label, so a changed label text makes the tests that type into it
// fail.
QLineEdit* numberField(QWidget* dialog)
{
    return FormDriver::buddyOf<QLineEdit>(dialog, "Nummer:");
}

// Every row of the table as the user reads it, columns joined by " | ".
QStringList rowsShown(QTableView* table)
{
    // Note rows come out with their empty cells too: a note in the first of six columns is
    // followed by five separators.
    QStringList rows;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->model()->columnCount(); ++column)
            cells.append(table->model()->index(row, column).data().toString());
        rows.append(cells.join(" | "));
    }
    return rows;
}

// The caption of the scene shown: count, words and number of a number view.
QString caption()
{
    // The caption is recognised by its position alone, so moving it in the scene means changing
    // the point here. Without a text item there the result is a null string, which fails the
    // comparison with an expected caption.
    for (QGraphicsItem* item : currentScene()->items())
        if (auto* text = qgraphicsitem_cast<TextItem*>(item); text && text->pos() == QPointF(350, 20))
            return text->toPlainText();
    return QString();
}

// The sightings of a collection the way a careful reader would total them
// by hand: per series and reduced number, in the search's order.
struct ReferenceSighting {
    // The id settles which of two sightings on the same date is the later one; the date is invalid
    // where the row has none or holds text that is no date.
    int id;
    QString number;
    QString series;
    QString group;
    QDate date;
    int pictures;
};

// Groups the matching sightings by key, series and group, then condenses each group to one row.
// The matching itself comes from NumberKey, so the comparison tests grouping, totals, order and
// the choice of the latest sighting rather than the wildcard rules.
QStringList referenceRows(const QList<ReferenceSighting>& sightings, const QString& typed)
{
    const NumberKey::Pattern pattern(typed);
    // The map's order is the expected row order: by key first, then series, then group. The same
    // number in two series therefore stays two rows.
    std::map<std::tuple<QString, QString, QString>, QList<ReferenceSighting>> numbers;
    for (const ReferenceSighting& sighting : sightings) {
        const QString key = NumberKey::reduce(sighting.number);
        if (pattern.matches(key))
            numbers[{ key, sighting.series, sighting.group }].append(sighting);
    }
    QStringList rows;
    for (const auto& [identity, seen] : numbers) {
        ReferenceSighting latest = seen.first();
        int pictures = 0;
        for (const ReferenceSighting& sighting : seen) {
            pictures += sighting.pictures;
            // Any dated sighting outranks an undated one, a later date outranks an earlier one,
            // and the higher id wins a tie. With "10 2" undated as id 5 and "10-2" dated as id 3,
            // both under key 102, the row shows "10-2" and counts two sightings.
            const auto rank = [](const ReferenceSighting& s) {
                return std::make_tuple(s.date.isValid(), s.date.isValid() ? s.date.toJulianDay() : 0, s.id);
            };
            if (rank(sighting) > rank(latest))
                latest = sighting;
        }
        // Spelling and date come from the latest sighting, the count and the pictures from the
        // whole group. An invalid date turns into an empty cell.
        rows.append(QStringList { latest.number, latest.series, latest.group, QString::number(seen.size()),
            latest.date.toString("dd.MM.yyyy"), QString::number(pictures) }
                        .join(" | "));
    }
    return rows;
}

}

class tst_NumberSearch : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function and, where there is a data
    // table, around each of its rows.
    void init();
    void cleanup();

    void actionInTheCollectionToolBar();
    void chosenNumberOpensItsNumberView_data();
    void chosenNumberOpensItsNumberView();
    void enterWithSeveralRowsMovesIntoTheTable();
    void escapeChangesNothing();
    void rowsAgreeWithAReferenceCount_data();
    void rowsAgreeWithAReferenceCount();
    void moreThanTwoHundredRows();
    void backOverTheStartViewDrawsItAgain();
    void changeInAnEarlierNumberViewStillRebuildsTheListing();
    void refusedReadIsShown();

private:
    // Opens the search, lets act drive it, and waits until it is closed.
    void search(const std::function<void(NumberSearchDialog*)>& act);

    std::unique_ptr<SceneWorkspace<RecordingPrompt>> m_workspace;
    int m_re460 = 0;
    int m_e10 = 0;
};

// The workspace has to exist before the groups and series are added. The ids are assigned afresh
// on each run because they belong to that run's collection.
void tst_NumberSearch::init()
{
    m_workspace = std::make_unique<SceneWorkspace<RecordingPrompt>>();
    const int group = addGroup("SBB");
    m_re460 = addSeries("Re 460", group);
    m_e10 = addSeries("E 10", addGroup("DB"));
}

void tst_NumberSearch::cleanup()
{
    m_workspace.reset();
}

void tst_NumberSearch::search(const std::function<void(NumberSearchDialog*)>& act)
{
    ModalAnswerer answerer;
    // The answer is registered before the action is triggered, so that it is ready when the dialog
    // appears.
    answerer.act([&](QWidget* modal) {
        auto* dialog = qobject_cast<NumberSearchDialog*>(modal);
        QVERIFY(dialog);
        act(dialog);
        // A failed check inside act normally returns from act alone, so control still gets here
        // and the dialog is closed instead of staying open. A test that expects the dialog to
        // close by itself must therefore check that within act.
        if (dialog->isVisible())
            dialog->reject();
    });
    FormControls::action(m_workspace->window(), "Nummer suchen")->trigger();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.first().title, QString("Nummer suchen"));
}

void tst_NumberSearch::actionInTheCollectionToolBar()
{
    const QList<QToolBar*> bars = m_workspace->window()->findChildren<QToolBar*>();
    QCOMPARE(bars.size(), 3);
    QCOMPARE(bars.at(2)->windowTitle(), QString("Sammlung"));
    QCOMPARE(bars.at(2)->actions().first()->text(), QString("Nummer suchen"));
    QAction* action = FormControls::action(m_workspace->window(), "Nummer suchen");
    QCOMPARE(action->shortcut(), QKeySequence("Ctrl+F"));
    // Without a tooltip of its own a QAction returns its text, so a difference proves that one was
    // set.
    QVERIFY(action->toolTip() != action->text());
    QCOMPARE(action->icon().availableSizes(), QList<QSize>({ QSize(32, 32) }));

    m_workspace->window()->show();
    // The key press below reaches the shortcut only if the window is active, hence the wait.
    QVERIFY(QTest::qWaitForWindowActive(m_workspace->window()));
    ModalAnswerer answerer;
    answerer.press("Escape");
    QTest::keyClick(m_workspace->window(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.first().className, QString("NumberSearchDialog"));
    QCOMPARE(answerer.seen.first().title, QString("Nummer suchen"));
}

// The tile counts follow from the sightings added in the test. 4600 finds the keys 4600015 and
// 460002, in that order because 1 sorts before 2 at the sixth sign, so the second row is 460 002
// with two sightings and the first is 460 001-5 with three.
void tst_NumberSearch::chosenNumberOpensItsNumberView_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("shownCaption");
    QTest::addColumn<int>("tiles");
    QTest::newRow("one row, Enter in the field") << "e10"
                                                 << "enter in field"
                                                 << "1 Einträge der E 10 E 10 228" << 1;
    QTest::newRow("Enter on the second row") << "4600"
                                             << "enter on row 2"
                                             << "2 Einträge der Re 460 460 002" << 2;
    QTest::newRow("double click on the first row") << "460 0"
                                                   << "double click row 1"
                                                   << "3 Einträge der Re 460 460 001-5" << 3;
}

// The number view is the one a count badge opens from the number's latest
// sighting: its spelling, its series, all its sightings of that spelling.
void tst_NumberSearch::chosenNumberOpensItsNumberView()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, shownCaption);
    QFETCH(int, tiles);
    // The number 110 228 is there as a near miss: e10 must find E 10 228 alone, or Enter in the
    // field would not open it at once.
    inTransaction([this] {
        for (int day = 1; day <= 3; ++day)
            addEntry(m_re460, "460 001-5", QDate(2020, 5, day));
        addEntry(m_re460, "460 002", QDate(2021, 1, 1));
        addEntry(m_re460, "460 002", QDate(2021, 1, 2));
        addEntry(m_e10, "E 10 228", QDate(2019, 7, 7));
        addEntry(m_e10, "110 228", QDate(2019, 7, 8));
    });
    search([&](NumberSearchDialog* dialog) {
        FormDriver::typeText(numberField(dialog), typed);
        QTableView* table = FormControls::table(dialog);
        if (how == "enter in field") {
            QTest::keyClick(numberField(dialog), Qt::Key_Return);
        } else if (how == "enter on row 2") {
            // With two rows found, the first Enter only moves into the table and onto row one;
            // Down then reaches row two and the second Enter chooses it.
            QTest::keyClick(numberField(dialog), Qt::Key_Return);
            QTest::keyClick(table, Qt::Key_Down);
            QTest::keyClick(table, Qt::Key_Return);
        } else {
            const QPoint cell = table->visualRect(table->model()->index(0, 1)).center();
            // The item view takes a double click as such only on the cell that was pressed before,
            // so a single click comes first. Both go to the viewport, whose coordinates
            // visualRect() uses.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
        }
        // Checked here because search() would reject a dialog left open, which would hide that the
        // choice had not closed it.
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(currentScene()->level(), 1);
    QCOMPARE(caption(), shownCaption);
    QCOMPARE(shownEntries(currentScene()).size(), tiles);
    QCOMPARE(ColorSetting::instance()->graphicsView->scene(), currentScene());
}

void tst_NumberSearch::enterWithSeveralRowsMovesIntoTheTable()
{
    addEntry(m_re460, "460 001", QDate(2020, 1, 1));
    addEntry(m_re460, "460 002", QDate(2020, 1, 2));
    search([](NumberSearchDialog* dialog) {
        // Focus arrives through the event loop, so the check is repeated until it holds or times
        // out.
        QTRY_VERIFY(numberField(dialog)->hasFocus());
        FormDriver::typeText(numberField(dialog), "460");
        QTest::keyClick(numberField(dialog), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QTableView* table = FormControls::table(dialog);
        QVERIFY(table->hasFocus());
        QCOMPARE(table->currentIndex().row(), 0);
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    });
    // The dialog was still open when act ended, so search() rejected it; moving into the table
    // must not have opened a view.
    QCOMPARE(currentScene()->level(), 0);
}

void tst_NumberSearch::escapeChangesNothing()
{
    const int entry = addEntry(m_re460, "460 001", QDate(2020, 1, 1));
    currentScene()->setQuery(EntryQuery(m_re460, false, false, "Datum"));
    currentScene()->showEntries(false);
    PictureScene* listing = currentScene();
    search([](NumberSearchDialog* dialog) {
        FormDriver::typeText(numberField(dialog), "460");
        QTest::keyClick(FormControls::table(dialog), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
    });
    // Comparing the pointers shows that the very same scene is still current, not an equal one
    // built again; the scene count rules out a second one beneath or above it.
    QCOMPARE(currentScene(), listing);
    QCOMPARE(shownEntries(currentScene()), QList<int>({ entry }));
    QCOMPARE(ColorSetting::instance()->navigator->sceneCount(), 1);
}

void tst_NumberSearch::rowsAgreeWithAReferenceCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("nothing") << "";
    QTest::newRow("only signs") << " - ";
    QTest::newRow("one digit") << "1";
    QTest::newRow("prefix with blank") << "12 3";
    QTest::newRow("letters") << "re";
    QTest::newRow("star at the start") << "*3";
    QTest::newRow("question mark") << "1?2*";
    QTest::newRow("prefix, then a star") << "re1*2";
    QTest::newRow("nothing found") << "99999";
}

// A random collection: numbers spelt with blanks, hyphens and either case,
// dates missing or no date at all, pictures on some sightings.
void tst_NumberSearch::rowsAgreeWithAReferenceCount()
{
    QFETCH(QString, typed);
    // The fixed seed gives the same collection on each run, so a failing row can be repeated.
    // Changing the number or order of the random draws changes the whole collection.
    QRandomGenerator random(20240611);
    const QList<std::pair<int, QString>> series
        = { { m_re460, "Re 460" }, { m_e10, "E 10" }, { addSeries("Re 4/4", addGroup("BLS")), "Re 4/4" } };
    const QMap<QString, QString> groups = { { "Re 460", "SBB" }, { "E 10", "DB" }, { "Re 4/4", "BLS" } };
    // The first three spellings share a key such as 102, the last two one such as re102. With four
    // leading numbers, three endings and three series there are at most 72 rows, too few for the
    // note about further rows.
    const QStringList spellings = { "%1 %2", "%1-%2", "%1%2", "RE %1 %2", "re %1-%2" };
    QList<ReferenceSighting> sightings;
    inTransaction([&] {
        for (int i = 0; i < 150; ++i) {
            const auto& [seriesId, seriesName] = series.at(random.bounded(int(series.size())));
            const QString number = spellings.at(random.bounded(int(spellings.size())))
                                       .arg(random.bounded(10, 14))
                                       .arg(random.bounded(3));
            // Of the six kinds, 0 stores no date and 1 a text that is no date; both become an
            // invalid date in the reference. The other four give a day within 400 days from the
            // start of 2015.
            const int kind = random.bounded(6);
            const QVariant seen = kind == 0 ? QVariant()
                : kind == 1                 ? QVariant("unbekannt")
                                            : QVariant(QDate(2015, 1, 1).addDays(random.bounded(400)));
            const int id = CollectionFixture::insert(
                "INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, locseendate) VALUES (?, ?, 'Ort', '', ?)",
                { number, seriesId, seen });
            const int pictures = random.bounded(3);
            for (int k = 0; k < pictures; ++k)
                addPicture(id, "./Data/Pictures/Folder001/x.jpg");
            sightings.append({ id, number, seriesName, groups.value(seriesName), seen.toDate(), pictures });
        }
    });
    QStringList expected = referenceRows(sightings, typed);
    // An empty pattern leaves the table empty, while a real one that finds nothing shows a single
    // note row. The reference knows only numbers, so the note is added here.
    if (expected.isEmpty() && !NumberKey::Pattern(typed).isEmpty())
        expected = QStringList { "Keine Lok mit dieser Nummer |  |  |  |  | " };
    search([&](NumberSearchDialog* dialog) {
        FormDriver::typeText(numberField(dialog), typed);
        QCOMPARE(rowsShown(FormControls::table(dialog)), expected);
    });
}

void tst_NumberSearch::moreThanTwoHundredRows()
{
    inTransaction([this] {
        // Padding to three digits makes the text order equal the counting order, 460 000 to 460
        // 229. Row 199 is therefore 460 199, and the 30 numbers after it are summed up in the note
        // at row 200.
        for (int i = 0; i < 230; ++i)
            addEntry(m_re460, QString("460 %1").arg(i, 3, 10, QChar('0')), QDate(2020, 1, 1));
    });
    search([](NumberSearchDialog* dialog) {
        FormDriver::typeText(numberField(dialog), "46");
        QTableView* table = FormControls::table(dialog);
        QCOMPARE(table->model()->rowCount(), 201);
        QCOMPARE(table->model()->index(199, 0).data().toString(), QString("460 199"));
        QCOMPARE(table->model()->index(200, 0).data().toString(), QString("… und 30 weitere"));
        QCOMPARE(table->columnSpan(200, 0), int(FoundNumberTable::ColumnCount));
        // The note is no row to choose.
        table->setFocus();
        table->setCurrentIndex(table->model()->index(200, 0));
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        FormDriver::typeText(numberField(dialog), "0000");
        QCOMPARE(table->model()->rowCount(), 1);
        // The remaining row is an ordinary one whose first cell covers one column, unlike the note
        // before it.
        QCOMPARE(table->columnSpan(0, 0), 1);
    });
}

// Going back from a number view opened over the start view, after a
// sighting was deleted there, draws the start view again: there is no
// listing to rebuild.
void tst_NumberSearch::backOverTheStartViewDrawsItAgain()
{
    // The start view needs a photo to draw; the last check of this test relies on this picture,
    // whose sighting is not the one deleted.
    addPicture(addEntry(m_re460, "460 001", QDate(2020, 1, 1)), 750, 500);
    const int second = addEntry(m_re460, "460 001", QDate(2020, 2, 1));
    QVERIFY(currentScene()->startView());
    search([](NumberSearchDialog* dialog) {
        FormDriver::typeText(numberField(dialog), "4600");
        QTest::keyClick(numberField(dialog), Qt::Key_Return);
    });
    QCOMPARE(shownEntries(currentScene()).size(), 2);
    // The recorded prompt now agrees to the question asked before deleting.
    m_workspace->prompt().answer = true;
    for (Picture* press : picturesOf(currentScene(), DeleteButton))
        if (press->id() == second) {
            PictureScene::handlePress(press);
            // The press takes a tile out of the scene, so the remaining pointers in the list may
            // no longer be valid; the loop must end here.
            break;
        }
    QCOMPARE(shownEntries(currentScene()).size(), 1);
    PictureScene::handlePress(picturesOf(currentScene(), BackButton).first());
    QCOMPARE(currentScene()->level(), 0);
    QVERIFY(currentScene()->startView());
    QVERIFY(!picturesOf(currentScene(), Photo).isEmpty());
}

// A deletion in a number view asks for the listing to be rebuilt on the
// way back; a search that opens another number view keeps that.
void tst_NumberSearch::changeInAnEarlierNumberViewStillRebuildsTheListing()
{
    const int first = addEntry(m_re460, "460 001", QDate(2020, 1, 1));
    const int second = addEntry(m_re460, "460 001", QDate(2020, 1, 2));
    const int other = addEntry(m_re460, "460 002", QDate(2020, 1, 3));
    currentScene()->setQuery(EntryQuery(m_re460, false, false, "Datum"));
    currentScene()->showEntries(false);
    QCOMPARE(shownEntries(currentScene()), QList<int>({ first, second, other }));
    search([](NumberSearchDialog* dialog) {
        FormDriver::typeText(numberField(dialog), "460 001");
        QTest::keyClick(numberField(dialog), Qt::Key_Return);
    });
    m_workspace->prompt().answer = true;
    // The first delete button belongs to the earlier sighting, which is why the second remains.
    PictureScene::handlePress(picturesOf(currentScene(), DeleteButton).first());
    QCOMPARE(shownEntries(currentScene()), QList<int>({ second }));
    search([](NumberSearchDialog* dialog) {
        FormDriver::typeText(numberField(dialog), "460 002");
        QTest::keyClick(numberField(dialog), Qt::Key_Return);
    });
    QCOMPARE(shownEntries(currentScene()), QList<int>({ other }));
    // One step back from the second number view leads straight to level 0. If the request to
    // rebuild had been lost with the first number view, the listing would still show the deleted
    // sighting.
    PictureScene::handlePress(picturesOf(currentScene(), BackButton).first());
    QCOMPARE(currentScene()->level(), 0);
    QCOMPARE(shownEntries(currentScene()), QList<int>({ second, other }));
}

void tst_NumberSearch::refusedReadIsShown()
{
    // With the table renamed, reading the sightings fails, and the first dialog to appear has to
    // be the error message. The helper search() is not used because it insists on a
    // NumberSearchDialog.
    TestSupport::exec("ALTER TABLE loc_seen RENAME TO loc_seen_gone");
    ModalAnswerer answerer;
    answerer.press("OK");
    FormControls::action(m_workspace->window(), "Nummer suchen")->trigger();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.first().title, QString("DB-Fehler"));
    QVERIFY2(answerer.seen.first().text.contains("loc_seen"), qPrintable(answerer.seen.first().text));
}

QTEST_MAIN(tst_NumberSearch)
#include "tst_NumberSearch.moc"
