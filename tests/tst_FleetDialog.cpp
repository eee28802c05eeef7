/*
 * Operates the fleet dialog as a user would, through its combo boxes, buttons, table and mouse,
 * and checks the result in the widgets and in the database. init() writes one series with four
 * fleet numbers, two of them seen, plus a sighting outside the fleet, and the expected figures
 * follow from these rows. Most tests build the dialog directly; two open it from the main window.
 * Where a modal dialog or message appears, its answers are queued in a ModalAnswerer before the
 * click that opens it, and the values noted while it was open are compared afterwards.
 */
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/FleetDialog.h"
#include "ui/dialogs/FleetTableModel.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/TextItem.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace CollectionFixture;
using namespace FormControls;

namespace {

int addFleet(int seriesId, const QString& number)
{
    return insert("INSERT INTO fleet_number (seriesid, nummer) VALUES (?, ?)", { seriesId, number });
}

// The combo box a label names as its buddy.
QComboBox* comboAfter(QWidget* dialog, const QString& label)
{
    // The ampersand that marks a shortcut letter is dropped before comparing, so callers pass the
    // label as it reads on screen. text() returns a copy, and the label itself stays as it is.
    for (QLabel* candidate : dialog->findChildren<QLabel*>())
        if (candidate->text().remove('&') == label)
            return qobject_cast<QComboBox*>(candidate->buddy());
    return nullptr;
}

QStringList items(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// The filter hides rows in the view and leaves them in the model, so the row count alone would not
// show its effect.
QStringList visibleNumbers(QTableView* view)
{
    QStringList numbers;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (!view->isRowHidden(row))
            numbers.append(view->model()->index(row, FleetTableModel::Number).data().toString());
    return numbers;
}

// Recognises the summary line by its wording, " gesehen (", and gives an empty string when no
// label has it, which makes the caller's comparison fail.
QString header(QWidget* dialog)
{
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text().contains(" gesehen ("))
            return label->text();
    return QString();
}

// Gives -1 for a number that is not listed. Tests look rows up by number, so they do not depend on
// where the table sorts them.
int rowOf(QTableView* view, const QString& number)
{
    return listed(view, FleetTableModel::Number).indexOf(number);
}

}

// The "Bestand" dialog through its own controls, alone and from the main
// window.
class tst_FleetDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsOnTheShownSeries_data();
    void startsOnTheShownSeries();
    void tableShowsTheFleetThenTheNumbersOutside();
    void filterShowsSeenOrNotSeen_data();
    void filterShowsSeenOrNotSeen();
    void addingTakesARangeOrAList_data();
    void addingTakesARangeOrAList();
    void tooLongARangeIsRefusedWithAMessage();
    void removingAsksFirst_data();
    void removingAsksFirst();
    void statusAndNoteAreEditedInTheTable();
    void doubleClickOnASeenNumberShowsItsNumberView();

private:
    std::unique_ptr<TempWorkDir> m_work;
    int m_elektro = 0;
    int m_re460 = 0;
    int m_latest001 = 0;
};

// The fleet is 460 001 to 460 004. Two sightings in different spellings fall on 460 001 and one on
// 460 003, so the summary reads 2 of 4, 50 percent. "460 0011" has no fleet row and appears as a
// number outside. The picture belongs to the later sighting of 460 001, which makes one number
// photographed.
void tst_FleetDialog::init()
{
    m_work = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
    addSeries("Am 843", addGroup("Diesel"));
    m_elektro = addGroup("Elektro");
    m_re460 = addSeries("Re 460", m_elektro);
    addSeries("Re 450", m_elektro);
    for (const char* number : { "460 003", "460 001", "460 002", "460 004" })
        addFleet(m_re460, number);
    addEntry(m_re460, "460-001", QDate(2014, 3, 2));
    m_latest001 = addEntry(m_re460, "460 001", QDate(2019, 8, 30));
    addPicture(m_latest001, "./Data/Pictures/Folder001/a.jpg");
    addEntry(m_re460, "460 003", QDate(2016, 1, 5));
    addEntry(m_re460, "460 0011", QDate(2020, 2, 2));
    // The series names the number view shows are read once, as at start.
    LocDataManager::instance()->reloadLocModels();
}

void tst_FleetDialog::cleanup()
{
    // The database is closed before its directory goes, since some systems refuse to delete a file
    // that is still open.
    TestSupport::closeDatabase();
    m_work.reset();
}

void tst_FleetDialog::startsOnTheShownSeries_data()
{
    QTest::addColumn<bool>("listing");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("series");
    QTest::addColumn<QString>("header");
    QTest::newRow("series listing shown")
        << true << "Elektro" << QStringList({ "Re 450", "Re 460" }) << "Re 460: 2 von 4 gesehen (50 %), 1 mit Bild";
    // With no listing to go by, the dialog falls back to the first group and its first series. Am
    // 843 has no fleet, so this also covers the percentage of an empty fleet, which has to be 0
    // and not a division by zero.
    QTest::newRow("start view shown") << false << "Diesel" << QStringList({ "Am 843" })
                                      << "Am 843: 0 von 0 gesehen (0 %), 0 mit Bild";
}

void tst_FleetDialog::startsOnTheShownSeries()
{
    QFETCH(bool, listing);
    QFETCH(QString, group);
    QFETCH(QStringList, series);
    QFETCH(QString, header);
    ApplWindow window;
    PictureScene* scene = ColorSetting::instance()->navigator->current();
    if (listing) {
        // Puts the scene on the listing of Re 460, the series the dialog is expected to take over
        // when it opens.
        scene->setQuery(EntryQuery(m_re460, false, false, "Datum"));
        scene->showEntries(false);
    }
    // Values are noted inside the callback and compared after it. A failing QCOMPARE there would
    // return from the lambda alone and skip the click that closes the dialog.
    QString groupShown;
    QStringList seriesOffered;
    QString seriesShown;
    QString headerShown;
    QString title;
    ModalAnswerer answerer;
    answerer.act([&](QWidget* dialog) {
        title = dialog->windowTitle();
        groupShown = comboAfter(dialog, "Gruppe:")->currentText();
        seriesOffered = items(comboAfter(dialog, "Baureihe:"));
        seriesShown = comboAfter(dialog, "Baureihe:")->currentText();
        // The leading colons are needed: the fetched variable of the same name hides the helper
        // function here.
        headerShown = ::header(dialog);
        clickButton(dialog, "Schliessen");
    });
    action(&window, "Bestand")->trigger();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(title, QString("Bestand"));
    QCOMPARE(groupShown, group);
    QCOMPARE(seriesOffered, series);
    QCOMPARE(seriesShown, listing ? QString("Re 460") : series.first());
    QCOMPARE(headerShown, header);
}

void tst_FleetDialog::tableShowsTheFleetThenTheNumbersOutside()
{
    FleetDialog dialog(m_re460, nullptr);
    QTableView* view = table(&dialog);
    QAbstractItemModel* model = view->model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers.append(model->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(headers, QStringList({ "Nummer", "Status", "Sichtungen", "Erstmals", "Zuletzt", "Bilder", "Notiz" }));
    // The fleet comes first in number order, though it was inserted as 003, 001, 002, 004. The
    // outside number follows at the end, even though its digits would sort it between 460 001 and
    // 460 002.
    QCOMPARE(
        listed(view, FleetTableModel::Number), QStringList({ "460 001", "460 002", "460 003", "460 004", "460 0011" }));
    const int first = rowOf(view, "460 001");
    QStringList row;
    for (int column = 0; column < model->columnCount(); ++column)
        row.append(model->index(first, column).data().toString());
    // The sightings "460-001" of 2014 and "460 001" of 2019 are merged: two sightings, the earlier
    // date as first, the later as last, and the one picture.
    QCOMPARE(row, QStringList({ "460 001", "im Einsatz", "2", "02.03.2014", "30.08.2019", "1", "" }));
    QCOMPARE(
        model->index(rowOf(view, "460 0011"), FleetTableModel::Status).data().toString(), QString("nicht im Bestand"));
    // The never seen stand out from the seen, and the outside rows from both.
    const QVariant seen = model->index(first, 0).data(Qt::ForegroundRole);
    // Validity is checked as well, because an invalid colour would also differ from a valid one
    // without making the row stand out.
    const QVariant neverSeen = model->index(rowOf(view, "460 002"), 0).data(Qt::ForegroundRole);
    QVERIFY(neverSeen.isValid() && neverSeen != seen);
    QVERIFY(model->index(rowOf(view, "460 0011"), 0).data(Qt::BackgroundRole)
        != model->index(first, 0).data(Qt::BackgroundRole));
}

void tst_FleetDialog::filterShowsSeenOrNotSeen_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("alle") << "alle" << QStringList({ "460 001", "460 002", "460 003", "460 004", "460 0011" });
    // 460 0011 belongs here although it is not in the fleet: an outside number is known only
    // through a sighting, so it is a seen one.
    QTest::newRow("gesehen") << "gesehen" << QStringList({ "460 001", "460 003", "460 0011" });
    QTest::newRow("nicht gesehen") << "nicht gesehen" << QStringList({ "460 002", "460 004" });
}

void tst_FleetDialog::filterShowsSeenOrNotSeen()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    FleetDialog dialog(m_re460, nullptr);
    dialog.show();
    QComboBox* box = comboAfter(&dialog, "Anzeigen:");
    QCOMPARE(items(box), QStringList({ "alle", "gesehen", "nicht gesehen" }));
    // Hides the seen rows first, so that "alle" and "gesehen" have to bring rows back and cannot
    // pass on the state the dialog opened with.
    box->setCurrentText("nicht gesehen");
    box->setCurrentText(filter);
    QCOMPARE(visibleNumbers(table(&dialog)), shown);
}

void tst_FleetDialog::addingTakesARangeOrAList_data()
{
    QTest::addColumn<bool>("range");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("fleet");
    // 460 002 to 460 008 are seven numbers. 002, 003 and 004 are in the fleet already, so four are
    // added and the fleet grows from 4 to 8.
    QTest::newRow("range over known numbers")
        << true << "460 002"
        << "460 008" << QString() << "Hinzugefügt: 4. Schon im Bestand und übersprungen: 3." << 8;
    // The ends may come in either order: 460 009 and 460 010 are both new, and the fleet grows to
    // 6.
    QTest::newRow("range backwards") << true << "460 010"
                                     << "460 009" << QString()
                                     << "Hinzugefügt: 2. Schon im Bestand und übersprungen: 0." << 6;
    // "460-001" is the fleet's 460 001 and "460.117" repeats 460 117, so two of the four numbers
    // are skipped. The blank line counts as nothing.
    QTest::newRow("list with known spellings and repeats")
        << false << QString() << QString() << "460-001\n\n460 117\n460 118\n460.117\n"
        << "Hinzugefügt: 2. Schon im Bestand und übersprungen: 2." << 6;
}

void tst_FleetDialog::addingTakesARangeOrAList()
{
    QFETCH(bool, range);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, list);
    QFETCH(QString, message);
    QFETCH(int, fleet);
    FleetDialog dialog(m_re460, nullptr);
    dialog.show();
    QString addTitle;
    ModalAnswerer answerer;
    // The first answer fills in the dialog for adding, the second closes the message that reports
    // the counts. In answerer.seen these are entries 0 and 1.
    answerer
        .act([&](QWidget* add) {
            addTitle = add->windowTitle();
            // The fields are taken by position: the first number, then the last. A line edit
            // placed before them in the dialog would shift both.
            const QList<QLineEdit*> fields = add->findChildren<QLineEdit*>();
            if (range) {
                fields.at(0)->setText(first);
                fields.at(1)->setText(last);
            } else {
                // The second radio button switches from range to list; the text goes in after
                // that.
                add->findChildren<QRadioButton*>().at(1)->click();
                add->findChild<QPlainTextEdit*>()->setPlainText(list);
            }
            clickButton(add, "Hinzufügen");
        })
        .press("OK");
    button(&dialog, "Nummern hinzufügen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(addTitle, QString("Nummern hinzufügen"));
    // value(1) gives an empty entry if the message never came, so the test fails on the text and
    // does not run past the end of the list.
    QCOMPARE(answerer.seen.value(1).text, message);
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM fleet_number").toInt(), fleet);
    // The added numbers have no sightings, so 2 stay seen and the percentage is 2 * 100 / fleet in
    // whole numbers: 25 for 8, 33 for 6.
    QCOMPARE(header(&dialog), QString("Re 460: 2 von %1 gesehen (%2 %), 1 mit Bild").arg(fleet).arg(200 / fleet));
}

void tst_FleetDialog::tooLongARangeIsRefusedWithAMessage()
{
    FleetDialog dialog(m_re460, nullptr);
    dialog.show();
    bool addStayedOpen = false;
    ModalAnswerer answerer;
    answerer
        .act([&](QWidget* add) {
            const QList<QLineEdit*> fields = add->findChildren<QLineEdit*>();
            fields.at(0)->setText("460 00001");
            // 00001 to 10001 makes 10,001 numbers, one more than a range may have.
            fields.at(1)->setText("460 10001");
            clickButton(add, "Hinzufügen");
            // Read after the refused attempt and before "Abbrechen": the dialog has to stay open
            // with its input so that the user can correct the range.
            addStayedOpen = add->isVisible();
            clickButton(add, "Abbrechen");
        })
        .press("OK");
    button(&dialog, "Nummern hinzufügen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    QVERIFY2(answerer.seen.value(1).text.contains("höchstens 10.000 Nummern"), qPrintable(answerer.seen.value(1).text));
    QVERIFY(addStayedOpen);
    // The four numbers from init(): a refused range adds nothing, not even its first 10,000.
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM fleet_number").toInt(), 4);
}

void tst_FleetDialog::removingAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("Ja") << "Ja" << QStringList({ "460 002", "460 004" });
    QTest::newRow("Nein") << "Nein" << QStringList({ "460 001", "460 002", "460 003", "460 004" });
}

void tst_FleetDialog::removingAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    FleetDialog dialog(m_re460, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView* view = table(&dialog);
    view->selectRow(rowOf(view, "460 001"));
    // Adds a second row to the selection without clearing the first. The two rows are not
    // neighbours, and 460 002 between them has to survive the removal.
    view->selectionModel()->select(
        view->model()->index(rowOf(view, "460 003"), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ModalAnswerer answerer;
    answerer.press(answer);
    button(&dialog, "Entfernen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.value(0).title, QString("Entfernen"));
    QCOMPARE(answerer.seen.value(0).buttons, QStringList({ "Ja", "Nein" }));
    QCOMPARE(TestSupport::column("SELECT nummer FROM fleet_number ORDER BY nummer"), left);
    // Removing numbers from the fleet leaves the sightings alone: the four from init() remain,
    // whichever answer was given.
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_seen").toInt(), 4);
}

void tst_FleetDialog::statusAndNoteAreEditedInTheTable()
{
    FleetDialog dialog(m_re460, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView* view = table(&dialog);
    const int row = rowOf(view, "460 002");
    const QModelIndex status = view->model()->index(row, FleetTableModel::Status);
    // Opens the delegate's editor, which the view creates as a child of its viewport; that is
    // where the combo box is looked up.
    view->edit(status);
    auto* box = view->viewport()->findChild<QComboBox*>();
    QVERIFY(box);
    // The order matters beyond the display: choosing index 2 is expected to store status 2 in the
    // database, as the query below shows.
    QCOMPARE(items(box), QStringList({ "im Einsatz", "abgestellt", "ausgemustert" }));
    box->setCurrentIndex(2);
    QTest::keyClick(box, Qt::Key_Return);
    // The delegate commits and closes its editor queued.
    QTRY_COMPARE(status.data().toString(), QString("ausgemustert"));
    const QModelIndex note = view->model()->index(row, FleetTableModel::Note);
    view->edit(note);
    auto* line = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(line);
    QCOMPARE(line->maxLength(), 200);
    // The quotes in the note check that typed text reaches the database unchanged and does not end
    // an SQL string.
    QTest::keyClicks(line, "Brand 2021 'Gotthard'");
    QTest::keyClick(line, Qt::Key_Return);
    // In SQLite, joining with NULL gives NULL, so this comparison cannot succeed until the status
    // and the note have both been written.
    QTRY_COMPARE(TestSupport::column("SELECT status || '/' || note FROM fleet_number WHERE nummer = '460 002'"),
        QStringList({ "2/Brand 2021 'Gotthard'" }));
    // The rows outside the fleet have neither.
    QVERIFY(!(view->model()->flags(view->model()->index(rowOf(view, "460 0011"), FleetTableModel::Note))
        & Qt::ItemIsEditable));
}

void tst_FleetDialog::doubleClickOnASeenNumberShowsItsNumberView()
{
    ApplWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool stayedOpen = false;
    ModalAnswerer answerer;
    answerer.act([&](QWidget* dialog) {
        QTableView* view = table(dialog);
        // The group comes first, because the series on offer are those of the chosen group.
        comboAfter(dialog, "Gruppe:")->setCurrentText("Elektro");
        comboAfter(dialog, "Baureihe:")->setCurrentText("Re 460");
        // A press first, as a real double click has: the view opens only the
        // row the press was on.
        const auto doubleClick = [&](const QString& number) {
            // visualRect() is in viewport coordinates, and an item view takes its mouse events
            // there, so the clicks go to the viewport and not to the view.
            const QPoint centre = view->visualRect(view->model()->index(rowOf(view, number), 0)).center();
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        };
        // 460 002 has no sighting to show, so its double click must leave the dialog open.
        doubleClick("460 002");
        stayedOpen = dialog->isVisible();
        // Lets the double-click interval run out, so that the next press begins a new click and is
        // not joined to the previous ones.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        doubleClick("460 001");
        // If the double click did not close the dialog, it is closed here; otherwise trigger()
        // would not return and the test would hang instead of failing.
        if (dialog->isVisible())
            clickButton(dialog, "Schliessen");
    });
    action(&window, "Bestand")->trigger();
    QVERIFY(answerer.waitUntilAnswered());
    QVERIFY(stayedOpen);
    PictureScene* scene = ColorSetting::instance()->navigator->current();
    QCOMPARE(scene->level(), 1);
    QStringList texts;
    for (QGraphicsItem* item : scene->items())
        if (auto* text = dynamic_cast<TextItem*>(item))
            texts.append(text->toPlainText());
    // The count is 1 although the table merges two sightings: the number view lists the latest
    // spelling, "460 001", and "460-001" is not part of it.
    QVERIFY2(texts.contains("1 Einträge der Re 460 460 001"), qPrintable(texts.join(" | ")));
}

// Widgets need a full QApplication, which this macro sets up.
QTEST_MAIN(tst_FleetDialog)
#include "tst_FleetDialog.moc"
