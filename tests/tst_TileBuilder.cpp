/*
 * Checks where tiles, count badges, the start view and the statistics put their boxes, texts and
 * pictures, and with which fonts and colours. Most tests store rows in a new workspace, read them
 * back through LocDataManager and let a builder fill the shared scene; the listing test asks the
 * navigator's current scene instead. Items are found again by type, exact position or kind, so the
 * coordinates written here are the expected layout. The shared scene is emptied before and after
 * each test, or items of an earlier row would be counted again.
 */
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/SceneCollection.h"
#include "support/SceneWorkspace.h"
#include "support/TestSupport.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/StartView.h"
#include "ui/scene/TextItem.h"
#include "ui/scene/TileBuilder.h"
#include "ui/scene/TilePicture.h"
#include "ui/scene/TileRecord.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLocale>

using namespace SceneCollection;

namespace {

// Expected back in full at both comment widths, 350 beside photos and 610 without, so a shortened
// text would fail.
const QString LongComment = "Mit dem Güterzug nach Chiasso, bei strahlendem Wetter kurz vor der Einfahrt in den "
                            "Bahnhof, hinter ihr eine zweite Lok derselben Serie";

// The cast compares the item's type number, so it finds only items reporting exactly that type.
// The scene lists its items topmost first, and the result keeps that order.
template <typename Item> QList<Item*> itemsOf(QGraphicsScene* scene)
{
    QList<Item*> found;
    for (QGraphicsItem* item : scene->items())
        if (auto* cast = qgraphicsitem_cast<Item*>(item))
            found.append(cast);
    return found;
}

// The topmost text whose own position is x, y, or null if there is none. A text moved by one pixel
// is therefore not found.
TextItem* textAt(QGraphicsScene* scene, int x, int y)
{
    for (TextItem* text : itemsOf<TextItem>(scene))
        if (text->pos() == QPointF(x, y))
            return text;
    return nullptr;
}

// Gives the topmost picture of the kind, or null. Where several can exist, as with photos, callers
// count them in a loop of their own.
Picture* pictureOf(QGraphicsScene* scene, int kind)
{
    for (Picture* picture : itemsOf<Picture>(scene))
        if (picture->kind() == kind)
            return picture;
    return nullptr;
}

// Takes the bare rectangles, without the width of the pen. Sorting from left to right makes the
// result independent of stacking order: in a tile without photos, the box at 30 comes before the
// comment box at 415.
QList<QRectF> boxes(QGraphicsScene* scene)
{
    QList<QRectF> rects;
    for (QGraphicsRectItem* box : itemsOf<QGraphicsRectItem>(scene))
        rects.append(box->rect());
    std::sort(rects.begin(), rects.end(), [](const QRectF& a, const QRectF& b) { return a.x() < b.x(); });
    return rects;
}

// An unknown id gives an empty record, since value(0) on an empty list returns a default one.
QSqlRecord entryRecord(int entryId)
{
    QList<QSqlRecord> entries;
    LocDataManager::instance()->getLocseen(entryId, entries);
    return entries.value(0);
}

// Only the first picture of the entry, which is enough for the start view tests; they store one
// each.
QSqlRecord pictureRecord(int entryId)
{
    QList<QSqlRecord> pictures;
    LocDataManager::instance()->getPicturesOfLocseen(entryId, pictures);
    return pictures.value(0);
}

QFont fontAt(int index)
{
    return ColorSetting::instance()->fontAt(index);
}

}

class tst_TileBuilder : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tileGeometry_data();
    void tileGeometry();
    void countBadge_data();
    void countBadge();
    void countBadgeOnlyInOnlyOnceListings_data();
    void countBadgeOnlyInOnlyOnceListings();
    void missingSeriesGivesAnEmptyName();
    void startView_data();
    void startView();
    void statistics_data();
    void statistics();
    void weekdayNames_data();
    void weekdayNames();

private:
    // Stores the entry under m_seriesId and returns its id, so it may be called only once init()
    // has added the series.
    int addSundayEntry();

    std::unique_ptr<SceneWorkspace<RecordingPrompt>> m_workspace;
    // Lives as long as the test object, across all rows, while the workspace is made anew for
    // each.
    QGraphicsScene m_scene;
    int m_seriesId = 0;
};

// The workspace has to stand before the group and series are added. That series is in every test's
// database until the test deletes it.
void tst_TileBuilder::init()
{
    m_workspace = std::make_unique<SceneWorkspace<RecordingPrompt>>();
    m_scene.clear();
    m_seriesId = addSeries("Re 4/4", addGroup("Loks"));
}

// The items go while the workspace they were built in still exists.
void tst_TileBuilder::cleanup()
{
    m_scene.clear();
    m_workspace.reset();
}

// 7 March 2021 was a Sunday.
int tst_TileBuilder::addSundayEntry()
{
    return addEntry(m_seriesId, "11234", QDate(2021, 3, 7), "Erstfeld", LongComment);
}

// The height follows the photos that can be shown, not the rows stored: a picture whose copy file
// is missing gives the same 90 as no picture at all. Of three pictures, two are placed.
void tst_TileBuilder::tileGeometry_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<bool>("writeCopies");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("photos");

    QTest::newRow("without pictures") << 0 << true << 90 << 0;
    QTest::newRow("one picture") << 1 << true << 200 << 1;
    QTest::newRow("three pictures") << 3 << true << 200 << 2;
    QTest::newRow("copy file missing") << 1 << false << 90 << 0;
}

void tst_TileBuilder::tileGeometry()
{
    QFETCH(int, pictures);
    QFETCH(bool, writeCopies);
    QFETCH(int, height);
    QFETCH(int, photos);

    const int id = addSundayEntry();
    for (int k = 0; k < pictures; ++k)
        addPicture(id, 750, 500, writeCopies);
    const int t = 230;
    TileRecord tile(Entry::fromRecord(entryRecord(id)), t, false, true);
    QCOMPARE(TileBuilder::buildTile(&m_scene, tile), height);
    // The photos placed are items of their own; nothing else needs the tile pictures.
    qDeleteAll(tile.tilePictures());
    tile.release();

    // Without photos the tile at 230 is 90 high and ends at 320. The comment box then runs from
    // 240 to 310, leaving 10 above and below. With photos there is only the left box, now 200
    // high.
    QList<QRectF> expectedBoxes { QRectF(30, t, 355, height) };
    if (photos == 0)
        expectedBoxes.append(QRectF(415, t + 10, 624, 70));
    QCOMPARE(boxes(&m_scene), expectedBoxes);

    ColorScheme& colors = ColorSetting::instance()->colorScheme();
    for (QGraphicsRectItem* box : itemsOf<QGraphicsRectItem>(&m_scene)) {
        QCOMPARE(box->pen().width(), 3);
        QCOMPARE(box->pen().color(), colors.frameColor());
        QCOMPARE(box->pen().capStyle(), Qt::RoundCap);
        QCOMPARE(box->pen().joinStyle(), Qt::RoundJoin);
        QCOMPARE(box->brush(), QBrush(colors.tileColor(), Qt::SolidPattern));
    }

    // A width of -1 is what a QGraphicsTextItem reports when no wrapping width was set; only the
    // comment has one.
    struct Expected {
        int x, y, font;
        QString text;
        int width;
    };
    // The weekday is expected in German, but the date follows the system locale, so the test does
    // not depend on the machine's date format.
    const QString date = "So, " + QLocale::system().toString(QDate(2021, 3, 7), QLocale::ShortFormat);
    // With photos the comment moves below the place and date, to y 305 for t = 230. Without them
    // it stands in the box of its own, at 420, 245.
    const Expected comment
        = photos > 0 ? Expected { 38, t + 75, 4, LongComment, 350 } : Expected { 420, t + 15, 4, LongComment, 610 };
    for (const Expected& e : { Expected { 38, t + 7, 0, "Re 4/4", -1 }, Expected { 168, t + 7, 0, "11234", -1 },
             Expected { 38, t + 41, 1, "Erstfeld", -1 }, Expected { 238, t + 43, 3, date, -1 }, comment }) {
        TextItem* text = textAt(&m_scene, e.x, e.y);
        QVERIFY2(text, qPrintable(QString("no text at %1, %2").arg(e.x).arg(e.y)));
        QCOMPARE(text->toPlainText(), e.text);
        QCOMPARE(text->font(), fontAt(e.font));
        QCOMPARE(text->textWidth(), qreal(e.width));
        QCOMPARE(text->defaultTextColor(), colors.textColor());
    }
    // In a tile the number's tag is the series id; in the start view the same text carries the
    // entry id.
    QCOMPARE(textAt(&m_scene, 168, t + 7)->tag(), m_seriesId);
    // Series, number, place, date and comment, and nothing more: an extra text such as a count
    // would show up here.
    QCOMPARE(itemsOf<TextItem>(&m_scene).size(), 5);

    // The buttons hang from the bottom edge: with t = 230 they are at y 295 in a tile 90 high and
    // at 405 in one 200 high.
    QCOMPARE(pictureOf(&m_scene, DeleteButton)->pos(), QPointF(328, t + height - 25));
    QCOMPARE(pictureOf(&m_scene, EditButton)->pos(), QPointF(358, t + height - 25));
    QCOMPARE(pictureOf(&m_scene, DeleteButton)->id(), id);
    QCOMPARE(pictureOf(&m_scene, EditButton)->id(), id);
    QVERIFY(!pictureOf(&m_scene, CountBadge));

    int shownPhotos = 0;
    for (Picture* picture : itemsOf<Picture>(&m_scene))
        shownPhotos += picture->kind() == Photo;
    QCOMPARE(shownPhotos, photos);
    // The arrow is expected only where there are more pictures than the two photos shown.
    QCOMPARE(bool(pictureOf(&m_scene, RightArrow)), pictures == 3);
}

// The text starts 3 further left for each added digit up to three: 294, 291, 288. For 1000 it is
// expected at 294 again. A textX of -1 means that neither badge nor count may appear.
void tst_TileBuilder::countBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("textX");

    QTest::newRow("1: no badge") << 1 << -1;
    QTest::newRow("2") << 2 << 294;
    QTest::newRow("12") << 12 << 291;
    QTest::newRow("100") << 100 << 288;
    QTest::newRow("1000") << 1000 << 294;
}

void tst_TileBuilder::countBadge()
{
    QFETCH(int, count);
    QFETCH(int, textX);

    // The count keeps its blue where every other text turns white.
    ColorSetting::instance()->colorScheme().setBackgroundColor(Qt::black);
    const int id = addSundayEntry();
    const int t = 80;
    TileRecord tile(Entry::fromRecord(entryRecord(id)), t, false, true);
    // The count must be set before the tile is built, because buildTile() reads it to decide on
    // the badge.
    tile.setNumberCount(count);
    TileBuilder::buildTile(&m_scene, tile);

    Picture* badge = pictureOf(&m_scene, CountBadge);
    QCOMPARE(bool(badge), textX > 0);
    if (!badge) {
        QCOMPARE(itemsOf<TextItem>(&m_scene).size(), 5);
        return;
    }
    // The entry has no pictures, so the tile is 90 high: with t = 80 the badge is at y 145, and
    // its count on the same line.
    QCOMPARE(badge->pos(), QPointF(283, t + 90 - 25));
    QCOMPARE(badge->id(), id);
    // The badge carries the entry's number as well as its id.
    QCOMPARE(badge->text(), QString("11234"));
    TextItem* text = textAt(&m_scene, textX, t + 90 - 25);
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), QString::number(count));
    QCOMPARE(text->font(), fontAt(5));
    QCOMPARE(text->defaultTextColor(), QColor(12, 15, 118));
    QCOMPARE(textAt(&m_scene, 38, t + 41)->defaultTextColor(), QColor(Qt::white));
}

void tst_TileBuilder::countBadgeOnlyInOnlyOnceListings_data()
{
    QTest::addColumn<bool>("onlyOnce");
    QTest::newRow("nur einmal") << true;
    QTest::newRow("immer") << false;
}

// Twelve entries share the number 100 and one has 200. Listed only once, the twelve become a
// single tile with a badge of 12; listed in full, there is no badge.
void tst_TileBuilder::countBadgeOnlyInOnlyOnceListings()
{
    QFETCH(bool, onlyOnce);
    inTransaction([this] {
        for (int k = 0; k < 12; ++k)
            addEntry(m_seriesId, "100", QDate(2021, 1, 1).addDays(k));
    });
    const int single = addEntry(m_seriesId, "200", QDate(2022, 1, 1));
    addPicture(single, 750, 500);

    // showEntries() fills the navigator's scene, so the searches below use that one and not
    // m_scene.
    PictureScene* scene = ColorSetting::instance()->navigator->current();
    scene->setQuery(EntryQuery(m_seriesId, onlyOnce, false, "Datum"));
    scene->showEntries(false);

    QList<Picture*> badges;
    for (Picture* picture : itemsOf<Picture>(scene))
        if (picture->kind() == CountBadge)
            badges.append(picture);
    QCOMPARE(badges.size(), onlyOnce ? 1 : 0);
    if (!onlyOnce)
        return;
    // The first tile starts at 80 and is 90 high, its entries having no pictures. The next one
    // starts 30 below its end, at 200.
    QCOMPARE(badges.first()->pos(), QPointF(283, 80 + 90 - 25));
    QCOMPARE(textAt(scene, 291, 80 + 90 - 25)->toPlainText(), QString("12"));
    // The number seen once has its photo tile, without a badge, below.
    QCOMPARE(pictureOf(scene, Photo)->pos().y(), 80.0 + 90 + 30);
}

// The entry refers to series 99, which has no row. The tile must still get its usual height and
// its other texts; only the name at 38, 87 is empty.
void tst_TileBuilder::missingSeriesGivesAnEmptyName()
{
    const int id = addEntry(99, "4711", QDate(2021, 3, 8), "Olten");
    TileRecord tile(Entry::fromRecord(entryRecord(id)), 80, false, true);
    QCOMPARE(TileBuilder::buildTile(&m_scene, tile), 90);
    QCOMPARE(textAt(&m_scene, 38, 87)->toPlainText(), QString());
    QCOMPARE(textAt(&m_scene, 168, 87)->toPlainText(), QString("4711"));
    QCOMPARE(textAt(&m_scene, 38, 121)->toPlainText(), QString("Olten"));
}

// h is minus half the shown width, in whole numbers, and moves the layout left as the photo grows:
// 750 gives -375, and 301 gives -150. The portrait copy of 600 by 800 is scaled to 600 high, hence
// 450 wide and -225. A missing copy counts as width 0.
void tst_TileBuilder::startView_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("writeCopy");
    QTest::addColumn<int>("shownWidth");
    QTest::addColumn<int>("h");

    QTest::newRow("landscape copy") << 750 << 500 << true << 750 << -375;
    QTest::newRow("portrait copy fitted to 600 high") << 600 << 800 << true << 450 << -225;
    QTest::newRow("odd width") << 301 << 200 << true << 301 << -150;
    QTest::newRow("copy missing") << 750 << 500 << false << 0 << 0;
}

void tst_TileBuilder::startView()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, writeCopy);
    QFETCH(int, shownWidth);
    QFETCH(int, h);

    const int id = addSundayEntry();
    addPicture(id, width, height, writeCopy);
    StartView::showSinglePicture(&m_scene, entryRecord(id), pictureRecord(id));

    // Box and photo share their left edge: 550 - 375 = 175 for the landscape copy.
    QCOMPARE(boxes(&m_scene), QList<QRectF> { QRectF(550 + h, 40, 400, 180) });
    QCOMPARE(textAt(&m_scene, 558 + h, 62)->toPlainText(), QString("Re 4/4"));
    QCOMPARE(textAt(&m_scene, 688 + h, 62)->toPlainText(), QString("11234"));
    QCOMPARE(textAt(&m_scene, 688 + h, 62)->tag(), id);
    QCOMPARE(textAt(&m_scene, 558 + h, 96)->toPlainText(), QString("Erstfeld"));
    QVERIFY(textAt(&m_scene, 758 + h, 98)->toPlainText().startsWith("So, "));
    TextItem* comment = textAt(&m_scene, 558 + h, 130);
    QCOMPARE(comment->toPlainText(), LongComment);
    QCOMPARE(comment->textWidth(), 395.0);
    QCOMPARE(comment->font(), fontAt(4));
    QCOMPARE(textAt(&m_scene, 970 + h, 42)->toPlainText(), QString("Aktueller Bestand:"));

    const QList<Picture*> pictures = itemsOf<Picture>(&m_scene);
    // The photo item is expected even when the copy is missing; its picture then has width 0, but
    // both paths are still set.
    QCOMPARE(pictures.size(), 1);
    Picture* photo = pictures.first();
    QCOMPARE(photo->kind(), int(Photo));
    QCOMPARE(photo->pos(), QPointF(550 + h, 240));
    QCOMPARE(photo->picture().width(), shownWidth);
    QCOMPARE(photo->imagePath(), pictureRecord(id).value("pictAuxPath").toString());
    QCOMPARE(photo->sourcePath(), pictureRecord(id).value("pictOrigPath").toString());
    // Box at the bottom, texts on it, photo on top.
    const QList<QGraphicsItem*> stacked = m_scene.items(Qt::AscendingOrder);
    // Ascending order lists the bottom item first.
    QCOMPARE(stacked.first()->type(), int(QGraphicsRectItem::Type));
    QCOMPARE(stacked.last(), photo);
}

void tst_TileBuilder::statistics_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("seriesLine");
    QTest::addColumn<QString>("picturesLine");

    QTest::newRow("empty database") << false << "0 Baureihen in 0 Gruppen"
                                    << "0 Bilder in 0 Einträgen";
    QTest::newRow("group pictures and rows without a copy path not counted") << true << "3 Baureihen in 2 Gruppen"
                                                                             << "2 Bilder in 4 Einträgen";
}

void tst_TileBuilder::statistics()
{
    QFETCH(bool, filled);
    QFETCH(QString, seriesLine);
    QFETCH(QString, picturesLine);

    // init() has already stored a group and a series, which would spoil the zeros of the empty
    // row.
    TestSupport::exec("DELETE FROM loc_model");
    TestSupport::exec("DELETE FROM locomotive");
    if (filled) {
        const int group = addGroup("Krokodile");
        // This group stays without a series and still counts: three series, all in the first
        // group, give "3 Baureihen in 2 Gruppen".
        addGroup("Ae");
        const int series = addSeries("Ce 6/8", group);
        addSeries("Be 6/8", group);
        addSeries("Ae 8/14", group);
        for (int k = 0; k < 4; ++k)
            addEntry(series, QString::number(k), QDate(2020, 5, 1 + k));
        addPicture(1, 60, 40);
        addPicture(2, 60, 40);
        // Neither this row, with locpictureid 0, nor the next, with no copy path, may be counted.
        // That leaves the two pictures added above, against four entries.
        TestSupport::exec("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
                          "VALUES ('./Data/Pictures/AuxFolder/g.jpg', '', 40, 60, 0)");
        TestSupport::exec("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
                          "VALUES (NULL, '', 40, 60, 3)");
    }

    // The point places the heading; the two lines follow at steps of 18, at 60 and 78.
    StartView::addStatistics(&m_scene, QPoint(600, 42));

    QCOMPARE(textAt(&m_scene, 600, 42)->toPlainText(), QString("Aktueller Bestand:"));
    QCOMPARE(textAt(&m_scene, 600, 42)->font(), fontAt(2));
    QCOMPARE(textAt(&m_scene, 600, 60)->toPlainText(), seriesLine);
    QCOMPARE(textAt(&m_scene, 600, 60)->font(), fontAt(3));
    QCOMPARE(textAt(&m_scene, 600, 78)->toPlainText(), picturesLine);
    QCOMPARE(textAt(&m_scene, 600, 78)->font(), fontAt(3));
}

// Qt numbers the days from 1 for Monday to 7 for Sunday. The rows go one beyond at either end: 0
// and 8 are both expected to give "So".
void tst_TileBuilder::weekdayNames_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("name");
    const QStringList names { "So", "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So", "So" };
    for (int day = 0; day <= 8; ++day)
        QTest::addRow("%d", day) << day << names.at(day);
}

void tst_TileBuilder::weekdayNames()
{
    QFETCH(int, day);
    QFETCH(QString, name);
    QCOMPARE(TileBuilder::weekdayName(day), name);
}

QTEST_MAIN(tst_TileBuilder)
#include "tst_TileBuilder.moc"
