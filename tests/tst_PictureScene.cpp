/*
 * Builds listings of seen entries in a PictureScene and checks what the user gets: tiles,
 * captions, buttons, badges and scene size. seriesWithEntries() fills a fresh collection, list()
 * shows it, and press() or click() work a tile's button. Pages are read back through
 * currentScene(), since a press may rebuild the page or switch to another level. Level 0 is the
 * listing of a series, level 1 the view of one number opened from a count badge. Items found
 * before a press may no longer exist after it, so they are looked up again.
 */
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/FormControls.h"
#include "support/ModalAnswerer.h"
#include "support/SceneCollection.h"
#include "support/SceneItems.h"
#include "support/SceneWorkspace.h"
#include "support/StatementWatch.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/TextItem.h"

#include <QComboBox>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

using namespace SceneCollection;
using namespace SceneItems;

namespace {

// The user's edit in the entry form: the entry's place changes, or with a
// new number given, its number as well.
class EditingPrompt : public RecordingPrompt {
public:
    // The base class records the question, which the tests read from messages; its answer is
    // replaced here. The result is the same entry again, and with changes false the number is left
    // as it was passed.
    bool editEntry(int entryId, int* resultEntryId, QString* number) override
    {
        RecordingPrompt::editEntry(entryId, resultEntryId, number);
        *resultEntryId = entryId;
        if (!changes)
            return false;
        // The row is really changed in the database, so a rebuilt page shows new data and an
        // untouched page still shows the old.
        TestSupport::exec(QString("UPDATE loc_seen SET ort = 'Geändert' WHERE id = %1").arg(entryId));
        if (!newNumber.isEmpty())
            TestSupport::exec(QString("UPDATE loc_seen SET nummer = '%1' WHERE id = %2").arg(newNumber).arg(entryId));
        *number = LocDataManager::instance()->getNummerOfLocseen(entryId);
        return true;
    }

    // The default makes each edit report a change. An empty newNumber limits that change to the
    // place, so the entry stays in its number group.
    bool changes = true;
    QString newNumber;
};

// Texts carry no name, so their position identifies them, and it has to be exact: a change in the
// layout needs new coordinates in the callers. Gives null when no text stands there.
TextItem* textAt(QGraphicsScene* scene, const QPointF& position)
{
    for (QGraphicsItem* item : scene->items())
        if (auto* text = qgraphicsitem_cast<TextItem*>(item); text && text->pos() == position)
            return text;
    return nullptr;
}

TextItem* caption(QGraphicsScene* scene)
{
    return textAt(scene, QPointF(350, 20));
}

// Both ends are included: range(41, 41) is one id, and a last below first gives an empty list.
QList<int> range(int first, int last)
{
    QList<int> ids;
    for (int id = first; id <= last; ++id)
        ids.append(id);
    return ids;
}

// Calls atEntry with the entry id and the page's progress dialog whenever a
// tile reads its entry's pictures, while the page is being built.
StatementWatch watchTileReads(std::function<void(int, QProgressDialog*)> atEntry)
{
    // The $ restricts the match to statements that end with the entry id. The object is static, so
    // the lambda can use it after this function has returned, without a capture.
    static const QRegularExpression pictureRead("FROM loc_picture WHERE locpictureid = (\\d+)$");
    // atEntry is captured by value, because the returned watch outlives the parameter. What the
    // callback itself refers to must live as long as the watch.
    return StatementWatch([atEntry](const QString& sql) {
        const QRegularExpressionMatch match = pictureRead.match(sql);
        if (match.hasMatch())
            atEntry(match.captured(1).toInt(), progressDialog());
    });
}

// Finds a box by one of the entries it offers, so the item must be one that no earlier box also
// has. Gives null when no box offers it.
QComboBox* comboOffering(QWidget* dialog, const QString& item)
{
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
        if (box->findText(item) >= 0)
            return box;
    return nullptr;
}

}

class tst_PictureScene : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paging_data();
    void paging();
    void progressRangeIsThePage_data();
    void progressRangeIsThePage();
    void cancelStopsThePageWhereItIs();
    void sortOrders_data();
    void sortOrders();
    void queryFromTheDialog();
    void captionOfOneEntry();
    void editRebuildsThePageFromItsStart_data();
    void editRebuildsThePageFromItsStart();
    void rightButtonDeleteAsksFirst_data();
    void rightButtonDeleteAsksFirst();
    void rebuildCentresOnThePressedTile_data();
    void rebuildCentresOnThePressedTile();
    void arrowsPageThroughThePictures();
    void countBadgeOpensTheNumberView();
    void backRebuildsOnlyAfterChanges_data();
    void backRebuildsOnlyAfterChanges();
    void pressesWithoutEffect();
    void navigatorEnds();

private:
    int seriesWithEntries(int count, int distinctNumbers = 0, int picturedEntries = 0);
    void list(bool onlyOnce, bool withPictures, const QString& sort, int start = 1);
    void press(Picture* item);
    void click(Picture* item, Qt::MouseButton button);

    std::unique_ptr<SceneWorkspace<EditingPrompt>> m_workspace;
    int m_seriesId = 0;
};

void tst_PictureScene::init()
{
    m_workspace = std::make_unique<SceneWorkspace<EditingPrompt>>();
}

void tst_PictureScene::cleanup()
{
    m_workspace.reset();
}

// Entry i (its id, from 1) is seen on day i, so date order is id order;
// numbers are "N001".. or, with distinctNumbers, repeat in that cycle.
int tst_PictureScene::seriesWithEntries(int count, int distinctNumbers, int picturedEntries)
{
    m_seriesId = addSeries("Re 4/4", addGroup("Loks"));
    // One transaction for the whole series keeps thousands of inserts from being committed one at
    // a time.
    inTransaction([&] {
        for (int i = 1; i <= count; ++i) {
            // With 10 distinct numbers, entry 10 gets N010 and entry 11 starts over with N001.
            // With 0, the number follows the id.
            const int n = distinctNumbers > 0 ? (i - 1) % distinctNumbers + 1 : i;
            const int id = addEntry(m_seriesId, QString("N%1").arg(n, 3, 10, QChar('0')), QDate(2020, 1, 1).addDays(i));
            // The pictured entries are the first ones, which lets the tests work out a tile's
            // height from its id.
            if (i <= picturedEntries)
                addPicture(id, 60, 40);
        }
    });
    return m_seriesId;
}

void tst_PictureScene::list(bool onlyOnce, bool withPictures, const QString& sort, int start)
{
    PictureScene* scene = currentScene();
    // The query and the start have to be set before showEntries(), which builds the page from
    // them.
    scene->setQuery(EntryQuery(m_seriesId, onlyOnce, withPictures, sort));
    scene->setStartIndex(start);
    scene->showEntries(false);
}

void tst_PictureScene::press(Picture* item)
{
    // A null item comes from value() on a list that is too short. The failure is reported here,
    // but the check returns from this helper only, not from the calling test.
    QVERIFY(item);
    // Goes straight to the handler and needs no visible window. The item may be deleted by the
    // rebuild it causes, so callers read what they need from it beforehand.
    PictureScene::handlePress(item);
}

// A real mouse click on the item, through the shown window's view.
void tst_PictureScene::click(Picture* item, Qt::MouseButton button)
{
    QVERIFY(item);
    // Most tests do without a window. It is shown at the first click, because the event needs a
    // laid-out viewport.
    if (!m_workspace->window()->isVisible()) {
        m_workspace->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_workspace->window()));
    }
    QGraphicsView* view = ColorSetting::instance()->graphicsView;
    // Scrolling changes the mapping from scene to viewport, so it comes before the position is
    // computed. The click goes 10 units inside the item's upper left corner.
    view->ensureVisible(item);
    QTest::mouseClick(view->viewport(), button, {}, view->mapFromScene(item->pos() + QPointF(10, 10)));
}

void tst_PictureScene::paging_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("distinctNumbers");
    QTest::addColumn<int>("picturedEntries");
    QTest::addColumn<bool>("onlyOnce");
    QTest::addColumn<bool>("withPictures");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("morePresses");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<bool>("moreButton");
    QTest::addColumn<int>("badges");
    QTest::addColumn<QString>("label");

    // Pages end at multiples of 40 entries. A total of exactly 40 leaves nothing for a further
    // page, and 41 is the first that needs the button.
    QTest::newRow("40 entries fit one page")
        << 40 << 0 << 0 << false << false << 1 << 0 << range(1, 40) << false << 0 << " 40 Einträge laden...";
    QTest::newRow("41 entries, page 1") << 41 << 0 << 0 << false << false << 1 << 0 << range(1, 40) << true << 0
                                        << "40 von 41 Einträge laden...";
    QTest::newRow("41 entries, more") << 41 << 0 << 0 << false << false << 1 << 1 << range(41, 41) << false << 0
                                      << "Weitere 40 von 41 Einträge laden...";
    QTest::newRow("81 entries from 41") << 81 << 0 << 0 << false << false << 41 << 0 << range(41, 80) << true << 0
                                        << "Weitere 40 von 81 Einträge laden...";
    QTest::newRow("81 entries, page 3") << 81 << 0 << 0 << false << false << 1 << 2 << range(81, 81) << false << 0
                                        << "Weitere 40 von 81 Einträge laden...";
    // Each of the 10 numbers occurs six times, which gives 10 tiles with 10 badges. As repeats
    // fill no tile, the page runs on through all 60 entries and needs no button for more.
    QTest::newRow("60 entries of 10 numbers, nur einmal")
        << 60 << 10 << 0 << true << false << 1 << 0 << range(1, 10) << false << 10 << "20*n von 60 Einträge laden...";
    // Entries without a picture are skipped but still use up the page: 40 are looked at and 10
    // shown, and the button leads on to the remaining 5.
    QTest::newRow("with pictures only, the page still ends at 40")
        << 45 << 0 << 10 << false << true << 1 << 0 << range(1, 10) << true << 0 << "40 von 45 Einträge laden...";
}

void tst_PictureScene::paging()
{
    QFETCH(int, total);
    QFETCH(int, distinctNumbers);
    QFETCH(int, picturedEntries);
    QFETCH(bool, onlyOnce);
    QFETCH(bool, withPictures);
    QFETCH(int, start);
    QFETCH(int, morePresses);
    QFETCH(QList<int>, entries);
    QFETCH(bool, moreButton);
    QFETCH(int, badges);
    QFETCH(QString, label);

    seriesWithEntries(total, distinctNumbers, picturedEntries);
    list(onlyOnce, withPictures, "Datum", start);
    for (int k = 0; k < morePresses; ++k) {
        // Looked up anew for each press, since the pressed button belongs to the page that is
        // being replaced.
        const QList<Picture*> more = picturesOf(currentScene(), MoreButton);
        QCOMPARE(more.size(), 1);
        press(more.first());
    }

    PictureScene* scene = currentScene();
    QCOMPARE(shownEntries(scene), entries);
    QCOMPARE(scene->progressLabel(), label);
    QCOMPARE(picturesOf(scene, CountBadge).size(), badges);
    // The caption gives the total of the series, not the number of tiles on this page.
    QCOMPARE(caption(scene)->toPlainText(), QString("%1 Einträge der Baureihe Re 4/4").arg(total));

    // Every tile below the last one: 200 high with a photo, 90 without, 30 apart.
    int y = 80;
    // 40 tiles without a photo end at 80 + 40 * 120 = 4880. With the button for more, which sits
    // at 4870, the scene is 4910 high.
    for (int id : entries)
        y += (id <= picturedEntries ? 200 : 90) + 30;
    const QList<Picture*> more = picturesOf(scene, MoreButton);
    QCOMPARE(more.size(), moreButton ? 1 : 0);
    if (moreButton) {
        QCOMPARE(more.first()->pos(), QPointF(950, y - 10));
        y += 30;
    }
    QCOMPARE(scene->sceneRect().top(), 0.0);
    QCOMPARE(scene->sceneRect().height(), qreal(y));
}

void tst_PictureScene::progressRangeIsThePage_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("distinctNumbers");
    QTest::addColumn<bool>("onlyOnce");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("lastIndex");
    QTest::addColumn<int>("firstMaximum");
    QTest::addColumn<int>("grownMaximum");

    QTest::newRow("first page of 4000") << 4000 << 0 << false << 1 << 40 << 40 << 40;
    QTest::newRow("second page of 81") << 81 << 0 << false << 41 << 80 << 80 << 80;
    QTest::newRow("last page, shorter") << 45 << 0 << false << 41 << 45 << 45 << 45;
    // The page ends with the stretch its start lies in. From 30 it runs to 40, not to 69.
    QTest::newRow("start inside a stretch") << 100 << 0 << false << 30 << 40 << 40 << 40;
    // The first stretch ends at 40. The next would reach 80 but is cut to the 60 entries there
    // are.
    QTest::newRow("nur einmal runs on") << 60 << 10 << true << 1 << 60 << 40 << 60;
}

// The progress dialog measures the page being built, so that Qt's estimate
// of the time left is that of the page: from the entry before the page's
// first (its value before any step) to the page's last, and with "nur
// einmal" one more stretch of 40 each time the page runs past one. After
// each entry its value is the index before it.
void tst_PictureScene::progressRangeIsThePage()
{
    QFETCH(int, total);
    QFETCH(int, distinctNumbers);
    QFETCH(bool, onlyOnce);
    QFETCH(int, start);
    QFETCH(int, lastIndex);
    QFETCH(int, firstMaximum);
    QFETCH(int, grownMaximum);
    seriesWithEntries(total, distinctNumbers);

    QStringList seen;
    // Ids equal list indexes here, because the fresh database counts from 1 and the sort is by
    // ascending date.
    const StatementWatch watch = watchTileReads([&seen](int entry, QProgressDialog* progress) {
        QVERIFY(progress);
        seen.append(QString("%1: %2..%3 at %4")
                        .arg(entry)
                        .arg(progress->minimum())
                        .arg(progress->maximum())
                        .arg(progress->value()));
    });
    QVERIFY(watch.active());
    // The watch is already in place, so the callback runs from inside this call, once for each
    // entry whose pictures are read.
    list(onlyOnce, false, "Datum", start);

    QStringList expected;
    // The loop covers the entries looked at, not the tiles shown: with "nur einmal" all 60 are
    // read, although 10 numbers give 10 tiles.
    for (int i = start; i <= lastIndex; ++i)
        expected.append(QString("%1: %2..%3 at %4")
                            .arg(i)
                            .arg(start - 1)
                            .arg(i <= firstMaximum + 1 ? firstMaximum : grownMaximum)
                            .arg(i - 2));
    QCOMPARE(seen, expected);
    QVERIFY(!progressDialog());
}

// "abbrechen" pressed while entry 5 is built: that tile is the last.
void tst_PictureScene::cancelStopsThePageWhereItIs()
{
    seriesWithEntries(4000);
    // These start with values that differ from the expected ones, so the comparisons fail if the
    // callback does not reach entry 5.
    QWidget* parent = m_workspace->window();
    Qt::WindowModality modality = Qt::NonModal;
    QString label;
    const StatementWatch watch = watchTileReads([&](int entry, QProgressDialog* progress) {
        if (entry != 5)
            return;
        parent = progress->parentWidget();
        modality = progress->windowModality();
        label = progress->labelText();
        // The click happens while tile 5 is still being built. That tile is completed, and the
        // page stops before the next entry.
        if (QPushButton* cancel = FormControls::button(progress, "abbrechen"))
            cancel->click();
    });
    QVERIFY(watch.active());
    list(false, false, "Datum");

    QCOMPARE(label, QString("40 von 4000 Einträge laden..."));
    QCOMPARE(parent, nullptr);
    QCOMPARE(modality, Qt::WindowModal);
    PictureScene* scene = currentScene();
    QCOMPARE(shownEntries(scene), range(1, 5));
    // The index stands behind the last tile built. There is no button for more after a cancel,
    // although 3995 entries remain, and so the height lacks the extra 30 units of such a button.
    QCOMPARE(scene->nextIndex(), 6);
    QVERIFY(picturesOf(scene, MoreButton).isEmpty());
    QCOMPARE(scene->sceneRect().height(), 80.0 + 120 * 5);
}

void tst_PictureScene::sortOrders_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("onlyOnce");
    QTest::addColumn<QList<int>>("entries");

    QTest::newRow("Datum") << "Datum" << false << QList<int> { 5, 2, 3, 1, 4, 6 };
    // Number 300 was first seen as entry 5, 100 as entry 2 and 200 as entry 3, and these keep
    // their order by date.
    QTest::newRow("Datum, nur einmal: first sighting") << "Datum" << true << QList<int> { 5, 2, 3 };
    QTest::newRow("Nummer, dates ascend") << "Nummer" << false << QList<int> { 2, 4, 6, 3, 1, 5 };
    // The same numbers in numeric order, each with its last sighting: 100 in May is entry 6, 200
    // in March is entry 1, 300 is entry 5.
    QTest::newRow("Nummer, nur einmal: latest sighting") << "Nummer" << true << QList<int> { 6, 1, 5 };
    // Within one place the dates ascend: Aarau has entry 3 from February before entry 6 from May.
    QTest::newRow("Ort") << "Ort" << false << QList<int> { 3, 6, 5, 2, 1, 4 };
}

void tst_PictureScene::sortOrders()
{
    QFETCH(QString, sort);
    QFETCH(bool, onlyOnce);
    QFETCH(QList<int>, entries);

    m_seriesId = addSeries("Ae 6/6", addGroup("Loks"));
    // The ids run from 1 to 6 in this order, while numbers, dates and places are mixed so that the
    // sort orders give different lists.
    addEntry(m_seriesId, "200", QDate(2021, 3, 1), "Chur");
    addEntry(m_seriesId, "100", QDate(2021, 1, 1), "Bern");
    addEntry(m_seriesId, "200", QDate(2021, 2, 1), "Aarau");
    addEntry(m_seriesId, "100", QDate(2021, 4, 1), "Chur");
    addEntry(m_seriesId, "300", QDate(2020, 12, 1), "Bern");
    addEntry(m_seriesId, "100", QDate(2021, 5, 1), "Aarau");

    list(onlyOnce, false, sort);
    QCOMPARE(shownEntries(currentScene()), entries);
}

void tst_PictureScene::queryFromTheDialog()
{
    seriesWithEntries(81);
    QList<QSqlRecord> series;
    LocDataManager::instance()->getLocModels(0, series);
    OptionDialog dialog(series, 1);
    // The choice "40" skips forty entries, so the listing begins with entry 41.
    comboOffering(&dialog, "40")->setCurrentText("40");
    comboOffering(&dialog, "nur einmal")->setCurrentText("nur einmal");
    comboOffering(&dialog, "Nummer")->setCurrentText("Nummer");

    ColorSetting::instance()->navigator->showSeries(&dialog, m_seriesId);

    PictureScene* scene = currentScene();
    QCOMPARE(scene->query()->orderClause(), QString("ORDER BY nummer, locseendate DESC"));
    QVERIFY(scene->query()->onlyOnce());
    QVERIFY(!scene->query()->withPictures());
    // The 81 numbers differ and rise with the ids. Neither the sort by number nor "nur einmal"
    // changes the list here, and entry 81 is left for the next page.
    QCOMPARE(shownEntries(scene), range(41, 80));
    QCOMPARE(scene->progressLabel(), QString("Weitere 20*n von 81 Einträge laden..."));
    QCOMPARE(picturesOf(scene, MoreButton).size(), 1);
    // Reading the choices stored them for the next opening.
    QCOMPARE(ColorSetting::instance()->getQueryType("SingleOrMulti"), 1);
    QCOMPARE(ColorSetting::instance()->getQueryType("InclPictures"), 0);
    QCOMPARE(ColorSetting::instance()->getQueryType("Sort"), 1);
}

void tst_PictureScene::captionOfOneEntry()
{
    seriesWithEntries(1);
    list(false, false, "Datum");
    QCOMPARE(caption(currentScene())->toPlainText(), QString("1 Eintrag der Baureihe Re 4/4"));
    QCOMPARE(caption(currentScene())->font(), ColorSetting::instance()->fontAt(0));
}

void tst_PictureScene::editRebuildsThePageFromItsStart_data()
{
    QTest::addColumn<bool>("changes");
    QTest::newRow("changed") << true;
    QTest::newRow("unchanged") << false;
}

void tst_PictureScene::editRebuildsThePageFromItsStart()
{
    QFETCH(bool, changes);
    seriesWithEntries(43);
    list(false, false, "Datum");
    press(picturesOf(currentScene(), MoreButton).value(0));
    QCOMPARE(shownEntries(currentScene()), range(41, 43));
    // The pointer turns null when the caption is deleted, which tells a rebuilt page from an
    // untouched one even where both show the same text.
    const QPointer<TextItem> before = caption(currentScene());

    m_workspace->prompt().changes = changes;
    // Set in both rows, but with changes false the prompt does not apply it, so the number stays
    // N042.
    m_workspace->prompt().newNumber = "999";
    // The page starts at 41, so the second button belongs to entry 42.
    press(picturesOf(currentScene(), EditButton).value(1));

    QCOMPARE(m_workspace->prompt().messages.size(), 1);
    QCOMPARE(m_workspace->prompt().messages.first().title, QString("42"));
    PictureScene* scene = currentScene();
    QCOMPARE(before.isNull(), changes);
    // A rebuild goes back to the start of the page on show, not to entry 1.
    QCOMPARE(shownEntries(scene), range(41, 43));
    // The second tile begins at 80 + 120 = 200, and its number stands 7 units lower.
    QCOMPARE(textAt(scene, QPointF(168, 80 + 120 + 7))->toPlainText(), changes ? QString("999") : QString("N042"));
}

void tst_PictureScene::rightButtonDeleteAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<int>>("entries");
    QTest::newRow("Ja") << "Ja" << QList<int> { 1, 3 };
    QTest::newRow("Nein") << "Nein" << QList<int> { 1, 2, 3 };
}

void tst_PictureScene::rightButtonDeleteAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(QList<int>, entries);
    // This test needs the real question on screen instead of the recorded one. The prompt lives on
    // the stack, so the workspace's own is installed again before the function ends.
    DialogPrompt realPrompt;
    UserPrompt::install(&realPrompt);
    seriesWithEntries(3);
    addPicture(2, 60, 40);
    list(false, false, "Datum");

    Picture* deleteButton = picturesOf(currentScene(), DeleteButton).value(1);
    QCOMPARE(deleteButton->id(), 2);
    // The answerer has to be ready before the click, which opens the modal question and waits for
    // it.
    ModalAnswerer answerer;
    answerer.press(answer);
    click(deleteButton, Qt::RightButton);
    QVERIFY(answerer.waitUntilAnswered());
    UserPrompt::install(&m_workspace->prompt());

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("Eintrag Entfernen"));
    QCOMPARE(shownEntries(currentScene()), entries);
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_seen").toInt(), entries.size());
    // "Ja" takes the picture row and its file along with the entry, and "Nein" leaves all three.
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_picture").toInt(), answer == "Ja" ? 0 : 1);
    QCOMPARE(QFile::exists("./Data/Pictures/Folder001/copy1.jpg"), answer != "Ja");
}

void tst_PictureScene::rebuildCentresOnThePressedTile_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("kind");

    QTest::newRow("edit in the listing") << 0 << int(EditButton);
    QTest::newRow("delete in the listing") << 0 << int(DeleteButton);
    QTest::newRow("edit in the number view") << 1 << int(EditButton);
    QTest::newRow("delete in the number view") << 1 << int(DeleteButton);
}

// A user far down a page stays where he pressed, not at the page's top.
void tst_PictureScene::rebuildCentresOnThePressedTile()
{
    QFETCH(int, level);
    QFETCH(int, kind);
    // For the number view the 40 entries share one number. The listing then has a single tile,
    // whose badge opens a page of 40.
    seriesWithEntries(40, level == 1 ? 1 : 0);
    list(level == 1, false, "Datum");
    if (level == 1)
        press(picturesOf(currentScene(), CountBadge).value(0));
    m_workspace->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_workspace->window()));
    // Lets the delete rows go through; the edit rows do not depend on it.
    m_workspace->prompt().answer = true;
    // The 30th tile begins at 80 + 29 * 120 = 3560. It lies far below the top, yet ten tiles
    // follow it, so the view has room to centre on it even with one tile fewer.
    Picture* button = picturesOf(currentScene(), kind).value(29);
    QVERIFY(button);
    // Copied before the press, because the rebuild deletes the button.
    const QPointF pressed = button->pos();
    QVERIFY(pressed.y() > 3000);

    press(button);

    QCOMPARE(shownEntries(currentScene()).size(), kind == DeleteButton ? 39 : 40);
    QGraphicsView* view = ColorSetting::instance()->graphicsView;
    // The part of the scene on show, taken from the viewport. One unit of tolerance allows for
    // rounding to whole pixels.
    const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
    QVERIFY2(qAbs(visible.center().y() - pressed.y()) <= 1,
        qPrintable(QString("%1 around %2").arg(visible.center().y()).arg(pressed.y())));
}

void tst_PictureScene::arrowsPageThroughThePictures()
{
    seriesWithEntries(1);
    for (int k = 0; k < 3; ++k)
        addPicture(1, 300, 200);
    list(false, false, "Datum");
    PictureScene* scene = currentScene();

    // Reads the photos afresh at each call, because an arrow replaces them while the scene stays
    // the same.
    auto photoKeys = [scene] {
        QStringList keys;
        for (Picture* photo : picturesOf(scene, Photo))
            keys.append(photo->key());
        return keys;
    };
    // Two photos fit side by side and share a key made of the tile's top, 80, and the index of the
    // first picture on show, 0.
    QCOMPARE(photoKeys(), QStringList({ "80-0", "80-0" }));
    QVERIFY(picturesOf(scene, LeftArrow).isEmpty());
    const QList<Picture*> right = picturesOf(scene, RightArrow);
    QCOMPARE(right.size(), 1);

    // Paging moves on by two, so the third picture stands alone with index 2. Nothing follows it,
    // and the right arrow gives way to a left one.
    press(right.first());
    QCOMPARE(photoKeys(), QStringList({ "80-2" }));
    QCOMPARE(picturesOf(scene, Photo).first()->pos(), QPointF(415, 80));
    QCOMPARE(picturesOf(scene, Photo).first()->imagePath(), QString("./Data/Pictures/Folder001/copy3.jpg"));
    QVERIFY(picturesOf(scene, RightArrow).isEmpty());
    const QList<Picture*> left = picturesOf(scene, LeftArrow);
    QCOMPARE(left.size(), 1);
    // The arrow is placed by the middle of the 200 high photo, 50 units above it: 80 + 100 - 50 =
    // 130.
    QCOMPARE(left.first()->pos(), QPointF(390, 80 + 100 - 50));

    press(left.first());
    QCOMPARE(photoKeys(), QStringList({ "80-0", "80-0" }));
    QCOMPARE(picturesOf(scene, RightArrow).size(), 1);
    QVERIFY(picturesOf(scene, LeftArrow).isEmpty());
}

void tst_PictureScene::countBadgeOpensTheNumberView()
{
    m_seriesId = addSeries("Re 460", addGroup("Loks"));
    for (int k = 0; k < 3; ++k)
        addEntry(m_seriesId, "100", QDate(2021, 1, 1 + k));
    addEntry(m_seriesId, "200", QDate(2021, 2, 1));
    // With "nur einmal" the first sighting of each number stays: entry 1 for 100 and entry 4 for
    // 200. Number 200 occurs once and gets no badge.
    list(true, false, "Datum");
    PictureScene* level0 = currentScene();
    QCOMPARE(shownEntries(level0), QList<int>({ 1, 4 }));
    const QList<Picture*> badges = picturesOf(level0, CountBadge);
    QCOMPARE(badges.size(), 1);
    QCOMPARE(badges.first()->text(), QString("100"));

    click(badges.first(), Qt::LeftButton);

    PictureScene* level1 = currentScene();
    QVERIFY(level1 != level0);
    QCOMPARE(level1->level(), 1);
    QCOMPARE(ColorSetting::instance()->graphicsView->scene(), level1);
    // The listing remembers where the badge was pressed, so that it can return to that spot. The
    // new level remembers entry 1, whose badge opened it.
    QCOMPARE(level0->savedPosition(), QPointF(283, 80 + 90 - 25));
    QCOMPARE(level1->originEntryId(), 1);
    QCOMPARE(caption(level1)->toPlainText(), QString("3 Einträge der Re 460 100"));
    QCOMPARE(shownEntries(level1), QList<int>({ 1, 2, 3 }));
    QVERIFY(picturesOf(level1, CountBadge).isEmpty());
    QCOMPARE(picturesOf(level1, BackButton).size(), 1);
    QCOMPARE(picturesOf(level1, BackButton).first()->pos(), QPointF(10, 22));
    // The tile records now belong to the number view, one for each of its three tiles.
    QCOMPARE(ColorSetting::instance()->tileRecords().size(), 3);

    click(picturesOf(level1, BackButton).value(0), Qt::LeftButton);
    QCOMPARE(currentScene(), level0);
    QCOMPARE(ColorSetting::instance()->graphicsView->scene(), level0);
    // Going back empties the left level but keeps the scene object, so level1 may still be used
    // here.
    QVERIFY(level1->items().isEmpty());
    QVERIFY(level1->tilePictures().isEmpty());
}

void tst_PictureScene::backRebuildsOnlyAfterChanges_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<int>("badgeCount");

    QTest::newRow("nothing done") << QStringList() << false << 3;
    // The listing shows entry 1 for this number. A new place for entry 2 is not visible there, so
    // the listing can stay as it is.
    QTest::newRow("edit of another entry") << QStringList({ "edit 2" }) << false << 3;
    QTest::newRow("edit of the opening entry") << QStringList({ "edit 1" }) << true << 3;
    // The badge has to drop from 3 to 2, so a deletion calls for a rebuild whichever entry it
    // hits.
    QTest::newRow("delete") << QStringList({ "delete 3" }) << true << 2;
    // The later edit would not need a rebuild by itself and must not cancel the one the deletion
    // asked for.
    QTest::newRow("delete, then edit of another") << QStringList({ "delete 3", "edit 2" }) << true << 2;
}

void tst_PictureScene::backRebuildsOnlyAfterChanges()
{
    QFETCH(QStringList, actions);
    QFETCH(bool, rebuilt);
    QFETCH(int, badgeCount);

    m_seriesId = addSeries("Re 460", addGroup("Loks"));
    for (int k = 0; k < 3; ++k)
        addEntry(m_seriesId, "100", QDate(2021, 1, 1 + k));
    addEntry(m_seriesId, "200", QDate(2021, 2, 1));
    list(true, false, "Datum");
    PictureScene* level0 = currentScene();
    // Turns null if the listing is rebuilt on the way back, since that replaces its caption.
    const QPointer<TextItem> level0Caption = caption(level0);
    press(picturesOf(level0, CountBadge).value(0));

    m_workspace->prompt().answer = true;
    for (const QString& action : actions) {
        const int id = action.section(' ', 1).toInt();
        Picture* button = nullptr;
        // Searched in the current page for each action, because the action before it may have
        // replaced the buttons. They are matched by entry id, as a deletion shifts their places in
        // the list.
        for (Picture* candidate : picturesOf(currentScene(), action.startsWith("edit") ? EditButton : DeleteButton))
            if (candidate->id() == id)
                button = candidate;
        press(button);
    }
    press(picturesOf(currentScene(), BackButton).value(0));

    QCOMPARE(currentScene(), level0);
    QCOMPARE(ColorSetting::instance()->graphicsView->scene(), level0);
    QCOMPARE(level0Caption.isNull(), rebuilt);
    QCOMPARE(picturesOf(level0, CountBadge).size(), 1);
    // The count is a text of its own, 11 units to the right of the badge's corner.
    QCOMPARE(textAt(level0, QPointF(283 + 11, 80 + 90 - 25))->toPlainText(), QString::number(badgeCount));
}

void tst_PictureScene::pressesWithoutEffect()
{
    seriesWithEntries(2, 1);
    list(true, false, "Datum");
    press(picturesOf(currentScene(), CountBadge).value(0));
    PictureScene* level1 = currentScene();
    const QPointer<TextItem> level1Caption = caption(level1);

    // The number view has no such button of its own, so one is put in by hand to reach the
    // handler. The scene owns both items once they are added and deletes them.
    auto* more = new Picture(MoreButton);
    level1->addItem(more);
    press(more);
    auto* photo = new Picture(QPixmap(10, 10), "copy.jpg", "own.jpg");
    level1->addItem(photo);
    press(photo);

    QCOMPARE(currentScene(), level1);
    // The caption survived, so the page was not rebuilt, not even with the same content.
    QVERIFY(!level1Caption.isNull());
    QCOMPARE(shownEntries(level1), QList<int>({ 1, 2 }));
}

void tst_PictureScene::navigatorEnds()
{
    // Works without a view. Before the first level is opened there is no current scene and no step
    // in either direction.
    SceneNavigator navigator(nullptr);
    QVERIFY(!navigator.current());
    QVERIFY(!navigator.back());
    QVERIFY(!navigator.forward());
    navigator.openLevel(0);
    PictureScene* level0 = navigator.current();
    // A new level is not empty: it holds one small invisible rectangle at the origin.
    QCOMPARE(level0->items().size(), 1);
    auto* anchor = qgraphicsitem_cast<QGraphicsRectItem*>(level0->items().first());
    QVERIFY(anchor);
    QCOMPARE(anchor->rect(), QRectF(0, 0, 5, 5));
    QCOMPARE(anchor->pen().color(), QColor(Qt::transparent));
    QCOMPARE(anchor->brush().style(), Qt::NoBrush);
    // Opening a level also makes it the current one, so nothing lies ahead of it.
    navigator.openLevel(1);
    QVERIFY(!navigator.forward());
    QCOMPARE(navigator.back(), level0);
    // A step beyond the first level gives null and leaves the current scene as it was.
    QVERIFY(!navigator.back());
    QCOMPARE(navigator.current(), level0);
    // Going back did not discard level 1; stepping forward finds it again.
    QCOMPARE(navigator.forward()->level(), 1);
}

// Scenes, pixmaps and dialogs need the full QApplication.
QTEST_MAIN(tst_PictureScene)
#include "tst_PictureScene.moc"
