/*
 * Drives the list of picture buttons through a real database, image files on disk and mouse and
 * key events, and checks what its buttons show and what a press on them opens. Qt Test runs init()
 * before and cleanup() after each test function and each data row, so no groups carry over. A test
 * writes its groups first and then builds a list, since later additions appear only after a
 * reload. The list is built in two ways: alone, or with groups read beforehand whose icons may
 * still be pending. Modal dialogs are answered by an answer queued before the click.
 */
#include "pictures/ImageFile.h"
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/scene/PictureItem.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/PictureScrollList.h"
#include "ui/scene/SceneNavigator.h"

#include <QComboBox>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGridLayout>
#include <QMainWindow>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

using namespace CollectionFixture;
using FormDriver::buddyOf;

// A slot ending in _data supplies the rows for the slot of the same name; the other private slots
// run once each, apart from init() and cleanup(), which frame every run.
class tst_PictureScrollList : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void groupsStandInNameOrder();
    void iconFitsTheLongerSide_data();
    void iconFitsTheLongerSide();
    void eachButtonShowsItsOwnPicture();
    void onlyTheLeftButtonAsks_data();
    void onlyTheLeftButtonAsks();
    void groupWithoutSeriesSaysKeineDaten();
    void searchShowsTheSeriesAtTheChosenPosition();
    void choicesAreRememberedAfterSearchOnly();
    void groupsReadAheadGiveTheSameList();
    void aButtonPaintedEarlyShowsItsPicture();
    void aListGoesWhileItsPicturesDecode();

private:
    QList<PictureItem*> buttons(PictureScrollList& list);
    QStringList captions();
    // Groups with pictures of different sizes, and every seventh without one.
    void addPictureGroups(int count);
    // Presses the group's picture; the query dialog is answered by action.
    void askGroup(PictureItem* item, std::function<void(QWidget*)> action);

    // Declared in order of dependence: destruction runs in reverse, which matches the order in
    // which cleanup() resets them.
    std::unique_ptr<TempWorkDir> m_work;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<SceneNavigator> m_navigator;
    std::unique_ptr<QGraphicsView> m_view;
};

void tst_PictureScrollList::init()
{
    m_work = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
    m_window = std::make_unique<QMainWindow>();
    m_navigator = std::make_unique<SceneNavigator>(m_window.get());
    m_navigator->openLevel(0);
    // The view takes the scene that is current at this moment, so the level has to be opened
    // first.
    m_view = std::make_unique<QGraphicsView>(m_navigator->current());
    // The singleton outlasts a single test and receives plain pointers, while ownership stays with
    // the members. They are set again for each test because the objects are new each time.
    ColorSetting::instance()->navigator = m_navigator.get();
    ColorSetting::instance()->graphicsView = m_view.get();
}

void tst_PictureScrollList::cleanup()
{
    // The view shows a scene of the navigator, and the navigator was given the window, so they go
    // in that order. The database closes after the widgets and before the working directory is
    // dropped.
    m_view.reset();
    m_navigator.reset();
    m_window.reset();
    TestSupport::closeDatabase();
    m_work.reset();
}

QList<PictureItem*> tst_PictureScrollList::buttons(PictureScrollList& list)
{
    // Gives the buttons in the index order of the layout, which says nothing about their rows.
    // Other widgets in the grid are skipped, and a list without a grid layout gives an empty
    // result instead of a crash.
    QList<PictureItem*> items;
    auto* grid = qobject_cast<QGridLayout*>(list.layout());
    for (int i = 0; grid && i < grid->count(); ++i)
        if (auto* item = qobject_cast<PictureItem*>(grid->itemAt(i)->widget()))
            items.append(item);
    return items;
}

QStringList tst_PictureScrollList::captions()
{
    // Collects the text of each text item in the current scene, in stacking order rather than
    // reading order, so callers should look for a text and not for its position.
    QStringList texts;
    for (QGraphicsItem* item : m_navigator->current()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            texts.append(text->toPlainText());
    return texts;
}

void tst_PictureScrollList::askGroup(PictureItem* item, std::function<void(QWidget*)> action)
{
    // The action must be queued before the click, because the click does not return while the
    // dialog is open. A failing QVERIFY here leaves only this helper: the test is marked as
    // failed, but its next lines still run.
    ModalAnswerer answerer;
    answerer.act(std::move(action));
    QTest::mouseClick(item, Qt::LeftButton);
    QVERIFY(answerer.waitUntilAnswered());
}

namespace {

// Looks the name up through the button's group id, so comparing names also proves that each button
// carries the right id.
QString groupName(const PictureItem* item)
{
    return TestSupport::scalar(QString("SELECT name FROM locomotive WHERE id = %1").arg(item->groupId())).toString();
}

}

void tst_PictureScrollList::groupsStandInNameOrder()
{
    // Added out of order on purpose: a list sorted by insertion would give C, A, B.
    for (const char* name : { "C", "A", "B" })
        addGroup(name);
    PictureScrollList list(m_navigator.get());
    auto* grid = qobject_cast<QGridLayout*>(list.layout());
    QVERIFY(grid);
    // With this constraint the layout holds the list at its size hint, so it grows and shrinks
    // with its content.
    QCOMPARE(grid->sizeConstraint(), QLayout::SetFixedSize);

    QStringList names;
    QList<int> rows;
    for (PictureItem* item : buttons(list)) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(item), &row, &column, &rowSpan, &columnSpan);
        rows.append(row);
        QCOMPARE(columnSpan, 3);
        QCOMPARE(item->iconSize(), QSize(100, 100));
        names.append(groupName(item));
    }
    QCOMPARE(names, QStringList({ "A", "B", "C" }));
    // Each group takes two grid rows, so button n stands in row 2n.
    QCOMPARE(rows, QList<int>({ 0, 2, 4 }));

    // A group added later finds its place in the order at the next reload.
    addGroup("AB");
    list.reloadGroups();
    names.clear();
    for (PictureItem* item : buttons(list))
        names.append(groupName(item));
    QCOMPARE(names, QStringList({ "A", "AB", "B", "C" }));
    // Counts all child buttons, not just those in the layout. Three old buttons left alive by the
    // reload would make this 7 instead of 4.
    QCOMPARE(list.findChildren<PictureItem*>().size(), 4);
}

void tst_PictureScrollList::iconFitsTheLongerSide_data()
{
    // The longer side becomes 120 and the other follows in proportion: 800x600 gives 120 and 600 *
    // 120 / 800 = 90, while 60x30 is doubled to 120x60. An invalid pictureSize means a group
    // without a path; an invalid iconImage means a null icon is expected.
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QSize>("iconImage");
    QTest::newRow("landscape") << QSize(800, 600) << true << QSize(120, 90);
    QTest::newRow("portrait") << QSize(600, 800) << true << QSize(90, 120);
    QTest::newRow("small is enlarged") << QSize(60, 30) << true << QSize(120, 60);
    QTest::newRow("no picture") << QSize() << true << QSize();
    QTest::newRow("not an image") << QSize(800, 600) << false << QSize();
}

void tst_PictureScrollList::iconFitsTheLongerSide()
{
    QFETCH(QSize, pictureSize);
    QFETCH(bool, readable);
    QFETCH(QSize, iconImage);
    QString path;
    if (pictureSize.isValid()) {
        path = "./Data/Pictures/AuxFolder/group.jpg";
        TestSupport::writeImage(path, pictureSize.width(), pictureSize.height());
        // Overwrites the image with text, so the path exists but cannot be decoded. The file is
        // closed at the end of this block, which puts the text on disk before the list reads it.
        if (!readable) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("no picture in here");
        }
    }
    const int group = addGroup("Dampf", path);
    // Without a series the press at the end would bring up the "Keine Daten" message instead of
    // the query dialog.
    addSeries("01", group);
    PictureScrollList list(m_navigator.get());
    QCOMPARE(buttons(list).size(), 1);
    PictureItem* item = buttons(list).first();

    // The display size stays at 100x100 whatever the picture; the pixmap inside the icon is the
    // one measured by its 120 side.
    QCOMPARE(item->iconSize(), QSize(100, 100));
    if (!iconImage.isValid()) {
        QVERIFY(item->icon().isNull());
    } else {
        QCOMPARE(item->icon().availableSizes(), QList<QSize>({ iconImage }));
    }
    // With or without a picture, the group can be asked.
    askGroup(item, [](QWidget* dialog) { QVERIFY(clickButton(dialog, "Schliessen")); });
}

// The pictures are decoded side by side; each button still shows its own
// group's picture, pixel for pixel as one decode after the other gives it.
void tst_PictureScrollList::eachButtonShowsItsOwnPicture()
{
    QStringList paths;
    // Groups 4 and 9 get no picture. Odd numbers are portrait and even ones landscape, each with
    // its own proportions (0 is 640x320, 1 is 311x493), so a picture on the wrong button already
    // shows in the icon size.
    for (int i = 0; i < 12; ++i) {
        QString path;
        if (i % 5 != 4) {
            path = QString("./Data/Pictures/AuxFolder/group%1.jpg").arg(i);
            const bool portrait = i % 2;
            TestSupport::writeImage(path, portrait ? 300 + 11 * i : 640 - 13 * i, portrait ? 500 - 7 * i : 320 + 9 * i);
        }
        paths.append(path);
        // The number is padded to two digits so that name order equals creation order; unpadded,
        // "Gruppe 10" would sort before "Gruppe 2" and paths.at(i) would no longer belong to
        // button i.
        addGroup(QString("Gruppe %1").arg(i, 2, 10, QChar('0')), path);
    }
    PictureScrollList list(m_navigator.get());
    const QList<PictureItem*> items = buttons(list);
    QCOMPARE(items.size(), paths.size());
    for (int i = 0; i < items.size(); ++i) {
        const QImage expected = PictureItem::iconImage(paths.at(i));
        QCOMPARE(items.at(i)->icon().isNull(), expected.isNull());
        if (expected.isNull())
            continue;
        QCOMPARE(items.at(i)->icon().availableSizes(), QList<QSize>({ expected.size() }));
        const QImage shown = items.at(i)->icon().pixmap(expected.size()).toImage();
        // The passage through a pixmap can change the image format, so both sides are brought to
        // one format and only the pixels count.
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }
}

void tst_PictureScrollList::onlyTheLeftButtonAsks_data()
{
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<bool>("asks");
    QTest::newRow("left") << Qt::LeftButton << true;
    QTest::newRow("right") << Qt::RightButton << false;
    QTest::newRow("middle") << Qt::MiddleButton << false;
}

void tst_PictureScrollList::onlyTheLeftButtonAsks()
{
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(bool, asks);
    addSeries("01", addGroup("Dampf"));
    PictureScrollList list(m_navigator.get());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    PictureItem* item = buttons(list).first();
    QSignalSpy clicked(item, &QToolButton::clicked);

    // The answer is queued for the right and middle buttons as well. Should one of them open a
    // dialog, Escape closes it and the test fails on the pending count instead of hanging.
    ModalAnswerer answerer;
    answerer.press("Escape");
    // A left press returns only once the query dialog it opened is answered.
    QTest::mouseClick(item, mouseButton);
    // Gives a dialog that opens late the time to appear before its absence is checked.
    QTest::qWait(50);

    // A used answer leaves 0 pending, an unused one 1. The title is read only when a dialog was
    // expected, as the list of seen dialogs is otherwise empty.
    QCOMPARE(answerer.pending(), asks ? 0 : 1);
    if (asks)
        QCOMPARE(answerer.seen.first().title, QString("Benutzereingabe"));
    QVERIFY(!item->isDown());
    // Zero for the left button too: the dialog opens without the button's clicked signal, and the
    // button must not stay pressed afterwards.
    QCOMPARE(clicked.count(), 0);
}

void tst_PictureScrollList::groupWithoutSeriesSaysKeineDaten()
{
    addGroup("Leer");
    PictureScrollList list(m_navigator.get());
    ModalAnswerer answerer;
    answerer.press("OK");
    QTest::mouseClick(buttons(list).first(), Qt::LeftButton);
    QVERIFY(answerer.waitUntilAnswered());

    // Exactly one dialog: no query dialog may come before or after the message.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("Keine Daten"));
    QCOMPARE(answerer.seen.first().text, QString("Es wurden noch keine Baureihen unter dieser Gruppe erfasst!"));
    QCOMPARE(answerer.seen.first().buttons, QStringList({ "OK" }));
}

// Two series of one name: the position chosen in the dialog decides.
void tst_PictureScrollList::searchShowsTheSeriesAtTheChosenPosition()
{
    const int group = addGroup("Diesel");
    addEntries(addSeries("218", group), 1);
    addEntries(addSeries("218", group), 3);
    LocDataManager::instance()->reloadLocModels();
    PictureScrollList list(m_navigator.get());

    askGroup(buttons(list).first(), [](QWidget* dialog) {
        // End moves to the last entry. Both entries read 218, so only the position separates the
        // series with 3 entries from the one with 1.
        QTest::keyClick(buddyOf<QComboBox>(dialog, "Auswahl:"), Qt::Key_End);
        QVERIFY(clickButton(dialog, "Suchen"));
    });

    QVERIFY2(captions().contains("3 Einträge der Baureihe 218"), qPrintable(captions().join(" | ")));
    QCOMPARE(ColorSetting::instance()->tileRecords().size(), 3);
}

void tst_PictureScrollList::choicesAreRememberedAfterSearchOnly()
{
    addEntries(addSeries("01", addGroup("Dampf")), 2);
    PictureScrollList list(m_navigator.get());
    PictureItem* item = buttons(list).first();
    const QStringList labels = { "gleiche Lok-Nummer:", "nur mit Bilder:", "Sortierung:" };
    // Pairs labels and texts by index. Home makes the walk start at the first entry whatever was
    // selected before, and the index check ends it at the last entry if the text is not there.
    auto choose = [labels](QWidget* dialog, const QStringList& texts) {
        for (int i = 0; i < labels.size(); ++i) {
            auto* box = buddyOf<QComboBox>(dialog, labels.at(i));
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Home);
            while (box->currentText() != texts.at(i) && box->currentIndex() < box->count() - 1)
                QTest::keyClick(box, Qt::Key_Down);
        }
    };
    auto shown = [labels](QWidget* dialog) {
        QStringList texts;
        for (const QString& label : labels)
            texts.append(buddyOf<QComboBox>(dialog, label)->currentText());
        return texts;
    };
    const QStringList chosen = { "nur einmal", "ja", "Ort" };

    // Three rounds: the first finds the defaults and searches with other values, the second finds
    // those values, changes them and closes without searching, and the third must still find the
    // values of the first.
    askGroup(item, [&](QWidget* dialog) {
        QCOMPARE(shown(dialog), QStringList({ "immer", "nein alle", "Datum" }));
        choose(dialog, chosen);
        QVERIFY(clickButton(dialog, "Suchen"));
    });
    askGroup(item, [&](QWidget* dialog) {
        QCOMPARE(shown(dialog), chosen);
        choose(dialog, { "immer", "nein alle", "Nummer" });
        QVERIFY(clickButton(dialog, "Schliessen"));
    });
    askGroup(item, [&](QWidget* dialog) {
        QCOMPARE(shown(dialog), chosen);
        QVERIFY(clickButton(dialog, "Schliessen"));
    });
}

// The main window reads the groups and starts the decode of the first
// screenful of pictures before it builds the list; the list decodes the others
// itself. Once they are in, it is the list that reads everything at once.
void tst_PictureScrollList::groupsReadAheadGiveTheSameList()
{
    addPictureGroups(20);
    PictureScrollList readNow(m_navigator.get());
    const PictureScrollList::Groups groups = PictureScrollList::readGroups();
    // Both bounds matter: some icons must be started ahead and some left to the list, or only one
    // of the two ways would be tested.
    QVERIFY(groups.iconsAhead > 0);
    QVERIFY(groups.iconsAhead < 20);
    PictureScrollList readAhead(m_navigator.get(), groups);
    const QList<PictureItem*> expected = buttons(readNow);
    const QList<PictureItem*> shown = buttons(readAhead);
    QCOMPARE(shown.size(), 20);
    // Icons may still be pending after construction. The macro keeps the event loop running while
    // it waits, and fails if they do not arrive in time.
    QTRY_VERIFY(std::none_of(shown.begin(), shown.end(), [](PictureItem* item) { return item->iconPending(); }));
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown.at(i)->groupId(), expected.at(i)->groupId());
        QCOMPARE(shown.at(i)->picturePath(), expected.at(i)->picturePath());
        QCOMPARE(shown.at(i)->iconSize(), expected.at(i)->iconSize());
        QCOMPARE(shown.at(i)->icon().availableSizes(), expected.at(i)->icon().availableSizes());
        QCOMPARE(shown.at(i)->icon().pixmap(QSize(120, 120)).toImage(),
            expected.at(i)->icon().pixmap(QSize(120, 120)).toImage());
    }
    QCOMPARE(readAhead.sizeHint(), readNow.sizeHint());
}

// A button painted before its picture's decode has run shows the picture
// all the same, and does not wait for the decode.
void tst_PictureScrollList::aButtonPaintedEarlyShowsItsPicture()
{
    addPictureGroups(12);
    // Built before the hook is set, since decodes of its own on other threads would stop at the
    // semaphore.
    PictureScrollList readNow(m_navigator.get());
    // Starts without permits, so each read on another thread blocks until the release near the
    // end, whose 1000 permits are far more than the 12 groups can use. The main thread passes
    // freely, which lets painting fetch the picture itself.
    QSemaphore release;
    ImageFile::setBeforeReadHook([&release](const QString&) {
        if (QThread::currentThread() != qApp->thread())
            release.acquire();
    });
    auto early = std::make_unique<PictureScrollList>(m_navigator.get(), PictureScrollList::readGroups());
    const QList<PictureItem*> shown = buttons(*early);
    const QList<PictureItem*> expected = buttons(readNow);
    // The first and last button, both with a picture. Neither list is shown, so both buttons are
    // given the same size by hand before their renderings are compared.
    for (int i : { 0, 11 }) {
        QVERIFY(shown.at(i)->iconPending());
        shown.at(i)->resize(expected.at(i)->sizeHint());
        expected.at(i)->resize(expected.at(i)->sizeHint());
        QCOMPARE(shown.at(i)->grab().toImage(), expected.at(i)->grab().toImage());
        QVERIFY(!shown.at(i)->iconPending());
    }
    // The list waits for the decodes under way; the hook goes after them.
    release.release(1000);
    early.reset();
    ImageFile::setBeforeReadHook(nullptr);
}

// A list that goes while its pictures still decode leaves nothing behind
// that could reach its buttons.
void tst_PictureScrollList::aListGoesWhileItsPicturesDecode()
{
    addPictureGroups(20);
    auto list = std::make_unique<PictureScrollList>(m_navigator.get(), PictureScrollList::readGroups());
    list.reset();
    // Runs the event loop so that a late result meant for a deleted button would be delivered
    // here, within the test.
    QTest::qWait(50);
    PictureScrollList next(m_navigator.get());
    QCOMPARE(buttons(next).size(), 20);
}

// Names count down while i counts up, so with 20 groups the first one created is "Gruppe 20" and
// comes last in the list. Groups 3, 10 and 17 have no picture. Sizes run from 200x500 to 580x215
// at i = 19; the height stays positive only up to i = 33, which limits count to 34.
void tst_PictureScrollList::addPictureGroups(int count)
{
    for (int i = 0; i < count; ++i) {
        QString path;
        if (i % 7 != 3) {
            path = QString("./Data/Pictures/AuxFolder/ahead%1.jpg").arg(i);
            TestSupport::writeImage(path, 200 + 20 * i, 500 - 15 * i);
        }
        addGroup(QString("Gruppe %1").arg(count - i, 2, 10, QChar('0')), path);
    }
}

QTEST_MAIN(tst_PictureScrollList)
#include "tst_PictureScrollList.moc"
