/*
 * Drives the picture scene by keyboard and checks which cell the focus frame stands around, what
 * the view shows and which questions are asked. Most tests fill a new workspace through listing,
 * send keys with press and read the frame back with framedCell, which works from positions in the
 * scene alone. The prompt is usually a recording one, so edits and deletions leave messages
 * instead of opening dialogs. Tests that depend on scrolling or keyboard focus show the window
 * first.
 */
#include "storage/ColorSetting.h"
#include "support/FormControls.h"
#include "support/ModalAnswerer.h"
#include "support/SceneCollection.h"
#include "support/SceneItems.h"
#include "support/SceneWorkspace.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/FocusFrame.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureItem.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/PictureScrollList.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QScrollBar>

using namespace SceneCollection;
using namespace SceneItems;

namespace {

// A cell as the tests name it: the entry and its photo from the left
// (0, 1), or -1 for the data box.
struct Cell {
    int entryId;
    int photo;
    bool operator==(const Cell& other) const { return entryId == other.entryId && photo == other.photo; }
};

char* toString(const Cell& cell)
{
    // QCOMPARE finds this overload through the type's namespace and prints its text on a mismatch.
    // It also frees the returned string, so it has to come from QTest::toString.
    return QTest::toString(QString("entry %1 photo %2").arg(cell.entryId).arg(cell.photo));
}

using Keys = QList<QKeyCombination>;

QGraphicsView* view()
{
    // Fetched anew on each call. The view stays the same while the scene inside it changes when a
    // number view opens or closes.
    return ColorSetting::instance()->graphicsView;
}

void press(const Keys& keys)
{
    // The keys go straight to the view whichever widget has the focus, so tests can use this
    // without showing the window.
    for (const QKeyCombination& key : keys)
        QTest::keyClick(view(), key.key(), key.keyboardModifiers());
}

// The data box the frame stands around, or the photo it frames; the
// entry is known by the edit button inside the box of its row.
Cell framedCell()
{
    FocusFrame* frame = FocusFrame::of(currentScene());
    // Photo -2 matches no expected cell, so a missing frame fails a comparison rather than passing
    // for a data box.
    if (!frame)
        return { 0, -2 };
    const QPointF centre = frame->rect().center();
    Cell cell { 0, -1 };
    QList<Picture*> photos;
    // Photos whose middle is less than 100 units above or below the frame's middle count as the
    // same row.
    for (Picture* photo : picturesOf(currentScene(), Photo))
        if (qAbs(photo->sceneBoundingRect().center().y() - centre.y()) < 100)
            photos.append(photo);
    // If no photo contains the frame's middle, the value stays -1 and the frame counts as standing
    // around the data box.
    for (int k = 0; k < photos.size(); ++k)
        if (photos.at(k)->sceneBoundingRect().contains(centre))
            cell.photo = k;
    // A data box is recognised by its left edge at 30 and by spanning the height of the frame's
    // middle. The edit button inside it carries the entry's id; if none is found the id stays 0,
    // which no entry has.
    for (QGraphicsItem* item : currentScene()->items())
        if (auto* box = qgraphicsitem_cast<QGraphicsRectItem*>(item);
            box && box->rect().left() == 30 && box->rect().top() <= centre.y() && box->rect().bottom() >= centre.y())
            for (Picture* edit : picturesOf(currentScene(), EditButton))
                if (box->rect().contains(edit->pos()))
                    cell.entryId = edit->id();
    return cell;
}

// What the frame encloses must be exactly one cell, drawn around it.
bool frameEncloses(const QRectF& cell)
{
    // The last condition rejects a frame that is 10 or more units away on all four sides. For a
    // cell from 0 to 100, a margin of 4 grows to -24..124, which does not contain -30..130, and
    // passes; a margin of 12 grows to -32..132 and fails.
    const QRectF frame = FocusFrame::of(currentScene())->rect();
    return frame.contains(cell) && frame.adjusted(10, 10, -10, -10).intersects(cell)
        && !frame.adjusted(-20, -20, 20, 20).contains(cell.adjusted(-30, -30, 30, 30));
}

}

class tst_SceneKeys : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void arrowsWalkTheTiles_data();
    void arrowsWalkTheTiles();
    void sidewaysPastThePhotosPagesThem();
    void framedTileScrollsIntoSight();
    void pageKeysScrollOneViewHeight();
    void keysPressTheFramedEntrysButtons_data();
    void keysPressTheFramedEntrysButtons();
    void deleteAsksAndFrameStaysInItsRow_data();
    void deleteAsksAndFrameStaysInItsRow();
    void rebuiltPageKeepsTheFrame();
    void countBadgeAndBackByKey_data();
    void countBadgeAndBackByKey();
    void otherViewsStartWithoutAFrame();
    void endPressesMoreOnTheLastTile();
    void emptyListingTakesKeysQuietly();
    void groupButtonsByTab_data();
    void groupButtonsByTab();
    void focusReturnsAfterEveryDialog_data();
    void focusReturnsAfterEveryDialog();

private:
    void listing(int entries, const QList<int>& photos, bool onlyOnce = false, const QStringList& numbers = {});
    void showWindow();

    std::unique_ptr<SceneWorkspace<RecordingPrompt>> m_workspace;
    int m_seriesId = 0;
};

void tst_SceneKeys::init()
{
    // A new workspace for each test lets the entry ids start at 1 again, which the expected lists
    // of ids depend on.
    m_workspace = std::make_unique<SceneWorkspace<RecordingPrompt>>();
}

void tst_SceneKeys::cleanup()
{
    m_workspace.reset();
}

// Entry i (its id) is seen on day i and holds photos.value(i - 1) photos;
// numbers repeat in the given cycle, else each entry has its own.
void tst_SceneKeys::listing(int entries, const QList<int>& photos, bool onlyOnce, const QStringList& numbers)
{
    m_seriesId = addSeries("Re 4/4", addGroup("Loks"));
    inTransaction([&] {
        for (int i = 1; i <= entries; ++i) {
            // The cycle wraps by remainder: with the numbers 100 and 200, entries 1 to 4 get 100,
            // 200, 100, 200.
            const QString number = numbers.isEmpty() ? QString("N%1").arg(i) : numbers.at((i - 1) % numbers.size());
            // Dates rise with the id, so sorting by "Datum" shows the entries in the order of
            // their ids.
            const int id = addEntry(m_seriesId, number, QDate(2020, 1, 1).addDays(i));
            // value gives 0 past the end of the list, so an empty list means entries without
            // photos. The widths 60, 61 and so on make the photos of one entry differ.
            for (int k = 0; k < photos.value(i - 1); ++k)
                addPicture(id, 60 + k, 40);
        }
    });
    PictureScene* scene = currentScene();
    // The query and the start index both have to be set before showEntries, which builds the page
    // from them. Index 1 is the first entry.
    scene->setQuery(EntryQuery(m_seriesId, onlyOnce, false, "Datum"));
    scene->setStartIndex(1);
    scene->showEntries(false);
}

void tst_SceneKeys::showWindow()
{
    m_workspace->window()->show();
    // Waits until the window is active, because before that the viewport has no final size and no
    // widget holds the keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(m_workspace->window()));
}

void tst_SceneKeys::arrowsWalkTheTiles_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<Cell>("framed");
    // Entry 1 has two photos, entry 2 none, entry 3 one.
    QTest::newRow("first Down frames the top") << Keys { Qt::Key_Down } << Cell { 1, -1 };
    QTest::newRow("first Up frames the top") << Keys { Qt::Key_Up } << Cell { 1, -1 };
    QTest::newRow("first Right frames the top") << Keys { Qt::Key_Right } << Cell { 1, -1 };
    QTest::newRow("first Left frames the top") << Keys { Qt::Key_Left } << Cell { 1, -1 };
    QTest::newRow("Right to a photo") << Keys { Qt::Key_Down, Qt::Key_Right } << Cell { 1, 0 };
    QTest::newRow("Right to the second photo") << Keys { Qt::Key_Down, Qt::Key_Right, Qt::Key_Right } << Cell { 1, 1 };
    QTest::newRow("Right stops at the row's end")
        << Keys { Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right } << Cell { 1, 1 };
    QTest::newRow("Left back to the box") << Keys { Qt::Key_Down, Qt::Key_Right, Qt::Key_Left } << Cell { 1, -1 };
    QTest::newRow("Left stops at the box") << Keys { Qt::Key_Down, Qt::Key_Left } << Cell { 1, -1 };
    QTest::newRow("Up stops at the first tile") << Keys { Qt::Key_Down, Qt::Key_Up } << Cell { 1, -1 };
    // The frame leaves the second photo of entry 1, and since entry 2 has no photo it falls back
    // to the data box.
    QTest::newRow("Down to a tile without photos")
        << Keys { Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down } << Cell { 2, -1 };
    // The column is not remembered across a tile without photos. From photo 0 of entry 1 the frame
    // drops to the box of entry 2 and then stays at the box of entry 3, although that entry has a
    // photo.
    QTest::newRow("Down keeps the column where it can")
        << Keys { Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down } << Cell { 3, -1 };
    QTest::newRow("Down stops at the last tile")
        << Keys { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down } << Cell { 3, -1 };
    QTest::newRow("first End frames the last tile") << Keys { Qt::Key_End } << Cell { 3, -1 };
    QTest::newRow("End on the last page stays") << Keys { Qt::Key_End, Qt::Key_End } << Cell { 3, -1 };
    // Pos1 goes to the data box of the first tile even when a photo was framed, and entry 1 does
    // have photos to keep the column on.
    QTest::newRow("Pos1 to the first tile") << Keys { Qt::Key_End, Qt::Key_Right, Qt::Key_Home } << Cell { 1, -1 };
    QTest::newRow("Up from the last tile") << Keys { Qt::Key_End, Qt::Key_Right, Qt::Key_Up } << Cell { 2, -1 };
}

void tst_SceneKeys::arrowsWalkTheTiles()
{
    QFETCH(Keys, keys);
    QFETCH(Cell, framed);
    listing(3, { 2, 0, 1 });
    // A freshly built page has no frame; the first arrow key draws it, whichever arrow it is.
    QVERIFY(!FocusFrame::of(currentScene()));

    press(keys);

    QCOMPARE(framedCell(), framed);
    QCOMPARE(shownEntries(currentScene()), QList<int>({ 1, 2, 3 }));
    if (framed.photo >= 0) {
        QList<Picture*> photos;
        for (Picture* photo : picturesOf(currentScene(), Photo))
            if (qAbs(photo->y() - FocusFrame::of(currentScene())->rect().center().y()) < 100)
                photos.append(photo);
        // Measured against the pixmap's own rectangle in scene coordinates, so the frame must fit
        // the visible photo.
        QVERIFY(frameEncloses(photos.at(framed.photo)->mapRectToScene(photos.at(framed.photo)->picture().rect())));
    }
}

// Entry 1 holds five photos: two in sight, the arrow pages to the next two.
void tst_SceneKeys::sidewaysPastThePhotosPagesThem()
{
    listing(1, { 5 });
    // The path of the leftmost photo tells the pages apart, since the number of photos in sight
    // may be the same on both.
    const QString first = picturesOf(currentScene(), Photo).value(0)->imagePath();
    press({ Qt::Key_Down, Qt::Key_Right, Qt::Key_Right });
    QCOMPARE(framedCell(), (Cell { 1, 1 }));

    press({ Qt::Key_Right });
    // The left arrow exists only once there are photos to go back to, so its presence marks the
    // second page. Right turned the page and framed the new leftmost photo.
    QCOMPARE(picturesOf(currentScene(), LeftArrow).size(), 1);
    QVERIFY(picturesOf(currentScene(), Photo).value(0)->imagePath() != first);
    QCOMPARE(framedCell(), (Cell { 1, 0 }));

    press({ Qt::Key_Left });
    QCOMPARE(picturesOf(currentScene(), LeftArrow).size(), 0);
    QCOMPARE(picturesOf(currentScene(), Photo).value(0)->imagePath(), first);
    // Going back frames the rightmost photo of the earlier page, so Left undoes exactly what Right
    // did.
    QCOMPARE(framedCell(), (Cell { 1, 1 }));
}

void tst_SceneKeys::framedTileScrollsIntoSight()
{
    listing(12, QList<int>(12, 1));
    showWindow();
    // Maps the viewport to scene coordinates at each call, so the result follows the scroll
    // position of that moment.
    const auto visible = [] { return view()->mapToScene(view()->viewport()->rect()).boundingRect(); };
    press({ Qt::Key_End });
    QCOMPARE(framedCell(), (Cell { 12, -1 }));
    QVERIFY(visible().contains(FocusFrame::of(currentScene())->sceneBoundingRect()));
    // A point near the top of the first tile must be out of sight. Otherwise all twelve tiles
    // would fit in the view and the check above would hold without any scrolling.
    QVERIFY(!visible().contains(QPointF(30, 80)));

    press({ Qt::Key_Home });
    QCOMPARE(framedCell(), (Cell { 1, -1 }));
    QVERIFY(visible().contains(FocusFrame::of(currentScene())->sceneBoundingRect()));
    // The frame starts on entry 1 after Pos1, so five steps down end on entry 6.
    press({ Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down });
    QCOMPARE(framedCell(), (Cell { 6, -1 }));
    QVERIFY(visible().contains(FocusFrame::of(currentScene())->sceneBoundingRect()));
}

void tst_SceneKeys::pageKeysScrollOneViewHeight()
{
    listing(12, QList<int>(12, 1));
    showWindow();
    QScrollBar* bar = view()->verticalScrollBar();
    const int height = view()->viewport()->height();
    QCOMPARE(bar->value(), 0);
    press({ Qt::Key_PageDown });
    QCOMPARE(bar->value(), height);
    // From one view height down to two and back to one. This works only if the scroll range is at
    // least two view heights, which the twelve tiles provide.
    press({ Qt::Key_PageDown, Qt::Key_PageUp });
    QCOMPARE(bar->value(), height);
    // The first key returns to 0 and the second has nowhere to go, so the bar must stay at its
    // lower end.
    press({ Qt::Key_PageUp, Qt::Key_PageUp });
    QCOMPARE(bar->value(), 0);
    // Scrolling by page moves the view only and must not draw a frame.
    QVERIFY(!FocusFrame::of(currentScene()));
}

void tst_SceneKeys::keysPressTheFramedEntrysButtons_data()
{
    QTest::addColumn<Keys>("keys");
    // Each expected text is the kind of a recorded message and its title; for an edit the title is
    // the id of the entry.
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("Return edits the framed entry")
        << Keys { Qt::Key_Down, Qt::Key_Down, Qt::Key_Return } << QStringList { "edit 2" };
    QTest::newRow("Enter edits as well") << Keys { Qt::Key_Down, Qt::Key_Enter } << QStringList { "edit 1" };
    QTest::newRow("Return on a photo edits its entry")
        << Keys { Qt::Key_Down, Qt::Key_Right, Qt::Key_Return } << QStringList { "edit 1" };
    QTest::newRow("Entf asks to delete the framed entry")
        << Keys { Qt::Key_End, Qt::Key_Delete } << QStringList { "confirm Eintrag Entfernen" };
    // Return, Entf and the space bar need a framed entry to act on, and Backspace has no number
    // view to leave.
    QTest::newRow("no key acts before a frame is drawn")
        << Keys { Qt::Key_Return, Qt::Key_Delete, Qt::Key_Space, Qt::Key_Backspace } << QStringList();
    // The listing shows every sighting, so its tiles carry no count badge that the space bar could
    // press.
    QTest::newRow("Leertaste without a badge does nothing") << Keys { Qt::Key_Down, Qt::Key_Space } << QStringList();
}

void tst_SceneKeys::keysPressTheFramedEntrysButtons()
{
    QFETCH(Keys, keys);
    QFETCH(QStringList, asked);
    listing(3, { 1, 0, 0 });
    press(keys);
    QStringList messages;
    for (const RecordingPrompt::Message& message : m_workspace->prompt().messages)
        messages.append(message.kind + " " + message.title);
    QCOMPARE(messages, asked);
    QCOMPARE(currentScene()->level(), 0);
    // Holds for Entf too, because the recording prompt declines here unless a test sets its
    // answer.
    QCOMPARE(shownEntries(currentScene()), QList<int>({ 1, 2, 3 }));
}

void tst_SceneKeys::deleteAsksAndFrameStaysInItsRow_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<Cell>("framed");
    // After entry 2 is deleted, entry 3 moves up into the second row, and the frame stays in that
    // row rather than jumping to the top.
    QTest::newRow("Ja") << true << QList<int> { 1, 3 } << Cell { 3, -1 };
    QTest::newRow("Nein") << false << QList<int> { 1, 2, 3 } << Cell { 2, -1 };
}

void tst_SceneKeys::deleteAsksAndFrameStaysInItsRow()
{
    QFETCH(bool, answer);
    QFETCH(QList<int>, entries);
    QFETCH(Cell, framed);
    listing(3, { 0, 1, 0 });
    m_workspace->prompt().answer = answer;
    press({ Qt::Key_Down, Qt::Key_Down, Qt::Key_Delete });
    QCOMPARE(m_workspace->prompt().messages.size(), 1);
    QCOMPARE(shownEntries(currentScene()), entries);
    // The table is counted as well as the page, so an entry that is merely hidden does not pass
    // for a deleted one.
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_seen").toInt(), entries.size());
    QCOMPARE(framedCell(), framed);
}

// A page built anew by the mouse's edit keeps the frame on its entry, in
// its column, though the entry moved down a row.
void tst_SceneKeys::rebuiltPageKeepsTheFrame()
{
    class ChangingPrompt : public RecordingPrompt {
    public:
        bool editEntry(int entryId, int* resultEntryId, QString* number) override
        {
            RecordingPrompt::editEntry(entryId, resultEntryId, number);
            // Stands in for a user who changes the date in the edit form. The new day lies before
            // those listing hands out in 2020, so the entry sorts to the top when the page is
            // rebuilt.
            TestSupport::exec(QString("UPDATE loc_seen SET locseendate = '2019-01-01' WHERE id = %1").arg(entryId));
            return true;
        }
    } prompt;
    UserPrompt::install(&prompt);
    listing(3, { 1, 1, 1 });
    press({ Qt::Key_Down, Qt::Key_Down, Qt::Key_Right });
    QCOMPARE(framedCell(), (Cell { 2, 0 }));

    // The third edit button belongs to entry 3 while the frame is on entry 2. The order becomes 3,
    // 1, 2, so entry 2 slides from the second row to the third and the frame has to follow.
    PictureScene::handlePress(picturesOf(currentScene(), EditButton).value(2));

    QCOMPARE(shownEntries(currentScene()), QList<int>({ 3, 1, 2 }));
    QCOMPARE(framedCell(), (Cell { 2, 0 }));
    // The local prompt ends with this function, so the workspace's prompt is put back before
    // anything can call a destroyed object.
    UserPrompt::install(&m_workspace->prompt());
}

void tst_SceneKeys::countBadgeAndBackByKey_data()
{
    QTest::addColumn<QKeyCombination>("back");
    QTest::newRow("Rücktaste") << QKeyCombination(Qt::Key_Backspace);
    QTest::newRow("Alt+Links") << QKeyCombination(Qt::AltModifier, Qt::Key_Left);
}

// Entries 1 and 3 share a number; "nur einmal" shows 1 with its badge and 2.
void tst_SceneKeys::countBadgeAndBackByKey()
{
    QFETCH(QKeyCombination, back);
    listing(3, {}, true, { "100", "200", "100" });
    PictureScene* listingScene = currentScene();
    QCOMPARE(shownEntries(listingScene), QList<int>({ 1, 2 }));
    // There is no level above the listing, so going back here must leave the same scene in place.
    press({ back });
    QCOMPARE(currentScene(), listingScene);

    press({ Qt::Key_Down, Qt::Key_Space });
    PictureScene* numberView = currentScene();
    QCOMPARE(numberView->level(), 1);
    QCOMPARE(view()->scene(), numberView);
    QCOMPARE(shownEntries(numberView), QList<int>({ 1, 3 }));
    QVERIFY(!FocusFrame::of(numberView));
    // The new view has no frame yet, so neither key may act on the entry that was framed in the
    // listing.
    press({ Qt::Key_Space, Qt::Key_Return });
    QVERIFY(m_workspace->prompt().messages.isEmpty());

    press({ Qt::Key_Up });
    QCOMPARE(framedCell(), (Cell { 1, -1 }));
    // The first End frames the last tile, and the second finds no further page to open, so the
    // frame stays on entry 3.
    press({ Qt::Key_End, Qt::Key_End });
    QCOMPARE(framedCell(), (Cell { 3, -1 }));
    press({ Qt::Key_Return });
    QCOMPARE(m_workspace->prompt().messages.size(), 1);
    QCOMPARE(m_workspace->prompt().messages.first().title, QString("3"));

    press({ back });
    // The very same scene object returns, which is why its frame is still on entry 1, the tile
    // whose badge was pressed.
    QCOMPARE(currentScene(), listingScene);
    QCOMPARE(view()->scene(), listingScene);
    QCOMPARE(framedCell(), (Cell { 1, -1 }));
    press({ back });
    QCOMPARE(currentScene(), listingScene);
}

// Numbers 100 and 200 seen twice each: both tiles of "nur einmal" have a
// badge. A number view the mouse opens from the other tile, and a new
// listing, start without the frame the keys left elsewhere.
void tst_SceneKeys::otherViewsStartWithoutAFrame()
{
    listing(4, {}, true, { "100", "200" });
    PictureScene* listingScene = currentScene();
    // The last Down is sent to the number view of 100 and gives it a frame of its own, which the
    // view opened below must not take over.
    press({ Qt::Key_Down, Qt::Key_Space, Qt::Key_Down });
    QCOMPARE(framedCell(), (Cell { 1, -1 }));
    press({ Qt::Key_Backspace });
    QCOMPARE(currentScene(), listingScene);
    QCOMPARE(framedCell(), (Cell { 1, -1 }));

    // The second badge belongs to number 200, which entries 2 and 4 share.
    PictureScene::handlePress(picturesOf(listingScene, CountBadge).value(1));
    QCOMPARE(shownEntries(currentScene()), QList<int>({ 2, 4 }));
    QVERIFY(!FocusFrame::of(currentScene()));
    press({ Qt::Key_Backspace });
    QCOMPARE(framedCell(), (Cell { 1, -1 }));

    const int other = addSeries("Ae 6/6", addGroup("Alte"));
    addEntry(other, "11402", QDate(2020, 6, 1));
    // The scene is reused for another series, so its old frame has to go when the new query is
    // shown. The added entry has id 5, after the four above.
    listingScene->setQuery(EntryQuery(other, false, false, "Datum"));
    listingScene->setStartIndex(1);
    listingScene->showEntries(false);
    QCOMPARE(shownEntries(listingScene), QList<int>({ 5 }));
    QVERIFY(!FocusFrame::of(listingScene));
    press({ Qt::Key_Return });
    QVERIFY(m_workspace->prompt().messages.isEmpty());
}

// 45 entries: page 1 holds 40 and "mehr", page 2 the last five.
void tst_SceneKeys::endPressesMoreOnTheLastTile()
{
    listing(45, {});
    QCOMPARE(picturesOf(currentScene(), MoreButton).size(), 1);
    press({ Qt::Key_End });
    // The first End stops at the last tile of the page and does not press "mehr" yet.
    QCOMPARE(framedCell(), (Cell { 40, -1 }));
    QCOMPARE(shownEntries(currentScene()).size(), 40);

    press({ Qt::Key_End });
    QCOMPARE(shownEntries(currentScene()), QList<int>({ 41, 42, 43, 44, 45 }));
    // The second End opens the next page and frames its first tile, 41, so no entry is skipped on
    // the way.
    QCOMPARE(framedCell(), (Cell { 41, -1 }));
    QVERIFY(picturesOf(currentScene(), MoreButton).isEmpty());

    // From entry 41 the first End reaches 45. The second must change nothing, as there is no
    // "mehr" button on the last page.
    press({ Qt::Key_End, Qt::Key_End });
    QCOMPARE(framedCell(), (Cell { 45, -1 }));
    QCOMPARE(shownEntries(currentScene()), QList<int>({ 41, 42, 43, 44, 45 }));
}

void tst_SceneKeys::emptyListingTakesKeysQuietly()
{
    listing(0, {});
    QVERIFY(shownEntries(currentScene()).isEmpty());
    // Sends every key the other tests use, so each handler meets a page with no tile to frame, no
    // button to press and nothing to scroll.
    press({ Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Return,
        Qt::Key_Delete, Qt::Key_Space, Qt::Key_Backspace, Qt::Key_PageDown, Qt::Key_PageUp });
    QVERIFY(!FocusFrame::of(currentScene()));
    QVERIFY(m_workspace->prompt().messages.isEmpty());
    QCOMPARE(currentScene()->level(), 0);
}

void tst_SceneKeys::groupButtonsByTab_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("Return") << QKeyCombination(Qt::Key_Return);
    QTest::newRow("Leertaste") << QKeyCombination(Qt::Key_Space);
}

// A group without series answers as its click does: with the warning.
void tst_SceneKeys::groupButtonsByTab()
{
    QFETCH(QKeyCombination, key);
    addGroup("Loks");
    addGroup("Dampf");
    // The groups were added after the window was made, so its list must be read again before there
    // are buttons to tab to.
    m_workspace->window()->findChild<PictureScrollList*>()->reloadGroups();
    showWindow();
    QCOMPARE(QApplication::focusWidget(), view());

    QTest::keyClick(view(), Qt::Key_Tab);
    auto* first = qobject_cast<PictureItem*>(QApplication::focusWidget());
    QVERIFY(first);
    QTest::keyClick(first, Qt::Key_Tab);
    auto* second = qobject_cast<PictureItem*>(QApplication::focusWidget());
    QVERIFY(second && second != first);
    // Tab has to follow the order on screen, so the second button must lie below the first.
    QVERIFY(second->y() > first->y());
    // The warning is modal and keeps keyClick from returning until it is closed, so the answer has
    // to be arranged before the key is sent.
    ModalAnswerer answerer;
    answerer.press("OK");
    QTest::keyClick(second, key.key(), key.keyboardModifiers());
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("Keine Daten"));
    // Asks the window for its own focus widget, which it remembers even if it has not become
    // active again after the dialog closed.
    QCOMPARE(m_workspace->window()->focusWidget(), view());
}

void tst_SceneKeys::focusReturnsAfterEveryDialog_data()
{
    // "group" presses the focused group button, "Return" and "Entf" are keys for the scene, and
    // other values are names of actions in the window.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("answer");
    QTest::newRow("query dialog") << "group"
                                  << "Escape";
    QTest::newRow("group form") << "Baureihe-Gruppen bearbeiten"
                                << "Escape";
    QTest::newRow("information") << "Info"
                                 << "OK";
    QTest::newRow("entry form") << "Return"
                                << "Escape";
    QTest::newRow("question before deleting") << "Entf"
                                              << "Nein";
}

// The focus is on a group button when the dialog opens, from there or
// from the scene.
void tst_SceneKeys::focusReturnsAfterEveryDialog()
{
    QFETCH(QString, opener);
    QFETCH(QString, answer);
    DialogPrompt realPrompt;
    // Real dialogs are needed here, because the recording prompt opens none and so would never
    // take the focus away.
    UserPrompt::install(&realPrompt);
    m_seriesId = addSeries("Re 4/4", addGroup("Loks"));
    addEntry(m_seriesId, "N1", QDate(2020, 1, 1));
    m_workspace->window()->findChild<PictureScrollList*>()->reloadGroups();
    PictureScene* scene = currentScene();
    scene->setQuery(EntryQuery(m_seriesId, false, false, "Datum"));
    scene->showEntries(false);
    showWindow();
    QCOMPARE(QApplication::focusWidget(), view());

    // Down frames the entry so that Return and Entf have something to act on; Tab then moves the
    // focus to the group button.
    press({ Qt::Key_Down, Qt::Key_Tab });
    QWidget* groupButton = QApplication::focusWidget();
    QVERIFY(qobject_cast<PictureItem*>(groupButton));
    ModalAnswerer answerer;
    answerer.press(answer);
    if (opener == "group")
        QTest::keyClick(groupButton, Qt::Key_Return);
    else if (opener == "Return" || opener == "Entf")
        press({ opener == "Return" ? Qt::Key_Return : Qt::Key_Delete });
    else
        FormControls::action(m_workspace->window(), opener)->trigger();
    QVERIFY(answerer.waitUntilAnswered());
    // Comes before the comparisons, because a failing one returns at once and would leave the
    // destroyed local prompt installed.
    UserPrompt::install(&m_workspace->prompt());
    QCOMPARE(answerer.seen.size(), 1);
    // The view must have the focus, not the group button that held it when the dialog opened, so
    // arrow keys work again straight away.
    QCOMPARE(m_workspace->window()->focusWidget(), view());
}

QTEST_MAIN(tst_SceneKeys)
#include "tst_SceneKeys.moc"
