/*
 * Checks how an entry's pictures are sized, placed, keyed and decoded for a tile. Except for
 * fitInto, which works on bare numbers, the tests write image files and loc_picture rows, read the
 * rows through LocDataManager and hand them to TilePicture::makeTilePictures. The results are
 * checked on the TilePicture itself and on the Picture items that place() puts into a
 * QGraphicsScene. The expected numbers rest on two columns 300 wide, starting at x 415 and x 740,
 * and on a band 200 high.
 */
#include "storage/LocDataManager.h"
#include "support/TestSupport.h"
#include "ui/scene/Picture.h"
#include "ui/scene/TilePicture.h"

#include <QBuffer>
#include <QFile>
#include <QGraphicsScene>
#include <QImageReader>
#include <QPainter>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// The expected keys begin with this number ("80-0") and the arrows' y of 129 is reckoned from it.
// Both are written out as literals, so a change here has to be carried through to them.
const int Top = 80;
const int EntryId = 7;
// Expected as the key when an entry has two pictures, in place of the "80-0" form that longer
// entries get.
const QString SinglePairKey = QString(QChar(0x00FF));

// Picture 1 of the entry gives ./Data/Pictures/Folder001/7-1.jpg. The path is relative, so it is
// resolved against whatever directory is current when it is used.
QString copyPath(int k)
{
    return QString("./Data/Pictures/Folder001/%1-%2.jpg").arg(EntryId).arg(k);
}

// The row takes its size from the caller and not from the file, and goes through the default
// connection, so the database must be open. The original path is built from the copy's file name,
// which lets layout() tell imagePath() and sourcePath() apart.
void insertPictureRow(const QString& copy, const QSize& stored)
{
    QSqlQuery query;
    query.prepare("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
                  "VALUES (:aux, :orig, :h, :w, :entry)");
    query.bindValue(":aux", copy);
    query.bindValue(":orig", "/home/fotos/" + QFileInfo(copy).fileName());
    query.bindValue(":h", stored.height());
    query.bindValue(":w", stored.width());
    query.bindValue(":entry", EntryId);
    QVERIFY_SQL(query, exec());
}

// The entry's copies as the import leaves them: a JPEG per size and its
// loc_picture row; answers the rows as the tile reads them.
QList<QSqlRecord> entryPictures(const QList<QSize>& sizes)
{
    // The order counts: the tests expect record k to belong to sizes[k].
    for (int k = 0; k < sizes.size(); ++k) {
        TestSupport::writeImage(copyPath(k), sizes[k].width(), sizes[k].height());
        insertPictureRow(copyPath(k), sizes[k]);
    }
    QList<QSqlRecord> records;
    LocDataManager::instance()->getPicturesOfLocseen(EntryId, records);
    return records;
}

QList<QSize> copies(int count, const QSize& size)
{
    return QList<QSize>(count, size);
}

// Sharp edges, where a smoothing scaler and a nearest-pixel one differ most.
QImage checkerboard(const QSize& size, int square)
{
    const QColor light(240, 240, 240);
    const QColor dark(20, 40, 120);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // A new QImage is uninitialised, so the squares have to cover it completely. The last ones may
    // reach past the edge, where the painter clips them: at 750 wide and a square of 16, the 47th
    // column starts at 736 and shows 14 pixels.
    for (int y = 0; y < size.height(); y += square)
        for (int x = 0; x < size.width(); x += square)
            painter.fillRect(x, y, square, square, (x / square + y / square) % 2 ? light : dark);
    return image;
}

// Answers the photos, or with photos false every other Picture, which in these scenes means the
// arrows. The order is the stacking order from the bottom up; items that are no Picture drop out
// because the cast gives null.
QList<Picture*> picturesOfKind(QGraphicsScene& scene, bool photos)
{
    QList<Picture*> found;
    for (QGraphicsItem* item : scene.items(Qt::AscendingOrder)) {
        Picture* picture = qgraphicsitem_cast<Picture*>(item);
        if (picture && (picture->kind() == Photo) == photos)
            found.append(picture);
    }
    return found;
}

}

// Qt Test calls init() and cleanup() around each test function, and around each single row where a
// _data slot supplies rows. A row therefore starts with its own TempWorkDir and a freshly opened
// database.
class tst_TilePicture : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fitInto_data();
    void fitInto();
    void layout_data();
    void layout();
    void keysAndArrows_data();
    void keysAndArrows();
    void missingCopy_data();
    void missingCopy();
    void unreadableCopy_data();
    void unreadableCopy();
    void shownPixels_data();
    void shownPixels();
    void decodesWhenFirstPlaced();

private:
    std::unique_ptr<TempWorkDir> m_dir;
    // Kept as a member because a failing QCOMPARE leaves the test function at once, and cleanup()
    // must still be able to delete the pictures.
    QList<TilePicture*> m_pictures;
};

void tst_TilePicture::init()
{
    // Made first and dropped last, so that the directory outlives the open database.
    m_dir = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
}

void tst_TilePicture::cleanup()
{
    // The scene was local to the test function, so it and the items placed in it are already gone.
    // Clearing the list afterwards matters: fitInto never refills it, and its cleanup would
    // otherwise delete stale pointers.
    qDeleteAll(m_pictures);
    m_pictures.clear();
    TestSupport::closeDatabase();
    m_dir.reset();
}

void tst_TilePicture::fitInto_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("bound");
    QTest::addColumn<QSizeF>("fitted");

    QTest::newRow("3:2 fills the column") << QSizeF(750, 500) << 300.0 << QSizeF(300, 200);
    QTest::newRow("16:9 fills the column") << QSizeF(640, 360) << 300.0 << QSizeF(300, 168.75);
    // At the full width of 300 it would be 225 high, so the limit of 200 decides: 800 * 200 / 600
    // = 266.67 wide.
    QTest::newRow("4:3 limited to 200 high") << QSizeF(800, 600) << 300.0 << QSizeF(800.0 / 3, 200);
    QTest::newRow("portrait") << QSizeF(500, 750) << 199.98 << QSizeF(133.32, 199.98);
    // Both sides are below the bound, so the size is kept and the limit of 200 does not apply.
    QTest::newRow("small stays, though higher than 200") << QSizeF(250, 220) << 300.0 << QSizeF(250, 220);
    QTest::newRow("small is rounded") << QSizeF(250.4, 99.6) << 300.0 << QSizeF(250, 100);
    QTest::newRow("one side at the bound scales") << QSizeF(300, 100) << 300.0 << QSizeF(300, 100);
    QTest::newRow("square") << QSizeF(600, 600) << 300.0 << QSizeF(200, 200);
}

void tst_TilePicture::fitInto()
{
    QFETCH(QSizeF, size);
    QFETCH(double, bound);
    QFETCH(QSizeF, fitted);
    const QSizeF result = TilePicture::fitInto(size.width(), size.height(), bound);
    // Values such as 800.0 / 3 have no exact double, hence a tolerance instead of equality.
    QVERIFY2(qAbs(result.width() - fitted.width()) < 1e-9 && qAbs(result.height() - fitted.height()) < 1e-9,
        qPrintable(QString("%1 x %2").arg(result.width(), 0, 'f', 4).arg(result.height(), 0, 'f', 4)));
}

void tst_TilePicture::layout_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<int>("index");
    QTest::addColumn<QSizeF>("scaled");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("portraitLayout");

    const QSize landscape(750, 500);
    const QSize portrait(500, 750);
    QTest::newRow("750x500") << QList<QSize> { landscape } << 0 << QSizeF(300, 200) << QPoint(415, Top) << false;
    // The flag belongs to the entry: a portrait next to it turns it on for the landscape picture
    // too, while that picture's size and position stay as in the row above.
    QTest::newRow("750x500 beside a portrait")
        << QList<QSize> { landscape, portrait } << 0 << QSizeF(300, 200) << QPoint(415, Top) << true;
    // A height of 168.75 leaves 31.25 of the band free; half of that, 15.625, is expected as 16.
    QTest::newRow("640x360 centred in the band")
        << QList<QSize> { QSize(640, 360) } << 0 << QSizeF(300, 168.75) << QPoint(415, Top + 16) << false;
    // Half of the free width is (300 - 266.67) / 2 = 16.67 and is expected as 16, cut off and not
    // rounded up.
    QTest::newRow("800x600 centred in the column")
        << QList<QSize> { QSize(800, 600) } << 0 << QSizeF(800.0 / 3, 200) << QPoint(415 + 16, Top) << false;
    QTest::newRow("500x750 portrait") << QList<QSize> { portrait } << 0 << QSizeF(133.32, 199.98)
                                      << QPoint(415 + 83, Top) << true;
    // The picture sits (300 - 250) / 2 = 25 into the column. Being higher than the band it starts
    // at Top, and the height reported for it is still 200.
    QTest::newRow("250x220 kept") << QList<QSize> { QSize(250, 220) } << 0 << QSizeF(250, 220) << QPoint(415 + 25, Top)
                                  << false;
    QTest::newRow("right column 640x360")
        << QList<QSize> { landscape, QSize(640, 360) } << 1 << QSizeF(300, 168.75) << QPoint(740, Top + 16) << false;
    QTest::newRow("right column portrait")
        << QList<QSize> { landscape, portrait } << 1 << QSizeF(133.32, 199.98) << QPoint(740 + 83, Top) << true;
    QTest::newRow("third picture back in the left column")
        << QList<QSize> { landscape, landscape, QSize(800, 600) } << 2 << QSizeF(800.0 / 3, 200)
        << QPoint(415 + 16, Top) << false;
}

void tst_TilePicture::layout()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(int, index);
    QFETCH(QSizeF, scaled);
    QFETCH(QPoint, position);
    QFETCH(bool, portraitLayout);

    m_pictures = TilePicture::makeTilePictures(entryPictures(sizes), Top, EntryId);
    QCOMPARE(m_pictures.size(), sizes.size());
    const TilePicture* picture = m_pictures[index];
    QCOMPARE(picture->index(), index);
    QCOMPARE(picture->entryId(), EntryId);
    QCOMPARE(picture->width(), sizes[index].width());
    QCOMPARE(picture->height(), sizes[index].height());
    QCOMPARE(picture->scaledSize(), scaled);
    QCOMPARE(QPoint(picture->x(), picture->y()), position);
    QCOMPARE(picture->portraitLayout(), portraitLayout);
    QCOMPARE(picture->shownHeight(), 200);

    QGraphicsScene scene;
    // place() answers the height of the band, not that of the photo, so a photo 168.75 high gives
    // 200 as well.
    QCOMPARE(m_pictures[index]->place(&scene, EntryId), 200);
    const QList<Picture*> photos = picturesOfKind(scene, true);
    QCOMPARE(photos.size(), 1);
    QCOMPARE(photos[0]->pos(), QPointF(position));
    // The item holds whole pixels while scaledSize() keeps the fractions: 133.32 x 199.98 becomes
    // a pixmap of 133 x 200.
    QCOMPARE(photos[0]->picture().size(), QSize(qRound(scaled.width()), qRound(scaled.height())));
    QCOMPARE(photos[0]->imagePath(), copyPath(index));
    QCOMPARE(photos[0]->sourcePath(), "/home/fotos/" + QFileInfo(copyPath(index)).fileName());
}

// Pictures are shown in pairs, and the key joins Top with the index of the pair's first picture.
// The second picture of a pair carries the right arrow if another pair follows; the first picture
// of a later pair carries the left arrow.
void tst_TilePicture::keysAndArrows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QList<int>>("arrows");

    const int none = -1;
    QTest::newRow("2 pictures: one pair, no arrows")
        << 2 << QStringList { SinglePairKey, SinglePairKey } << QList<int> { none, none };
    QTest::newRow("3 pictures") << 3 << QStringList { "80-0", "80-0", "80-2" }
                                << QList<int> { none, RightArrow, LeftArrow };
    QTest::newRow("4 pictures: no way on from the second pair")
        << 4 << QStringList { "80-0", "80-0", "80-2", "80-2" } << QList<int> { none, RightArrow, LeftArrow, none };
    QTest::newRow("5 pictures") << 5 << QStringList { "80-0", "80-0", "80-2", "80-2", "80-4" }
                                << QList<int> { none, RightArrow, LeftArrow, RightArrow, LeftArrow };
    QTest::newRow("6 pictures") << 6 << QStringList { "80-0", "80-0", "80-2", "80-2", "80-4", "80-4" }
                                << QList<int> { none, RightArrow, LeftArrow, RightArrow, LeftArrow, none };
}

// Portrait copies are narrower than their column, so the arrows show
// whether they follow the photo's scaled size.
void tst_TilePicture::keysAndArrows()
{
    QFETCH(int, count);
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, arrows);

    m_pictures = TilePicture::makeTilePictures(entryPictures(copies(count, QSize(500, 750))), Top, EntryId);
    QCOMPARE(m_pictures.size(), count);
    QGraphicsScene scene;
    for (int k = 0; k < count; ++k) {
        QCOMPARE(m_pictures[k]->key(), keys[k]);
        QCOMPARE(m_pictures[k]->arrowKind(), arrows[k]);
        m_pictures[k]->place(&scene, EntryId);
    }

    const QList<Picture*> placedArrows = picturesOfKind(scene, false);
    // Each -1 stands for a picture without an arrow: 5 pictures with one -1 must leave 4 arrows in
    // the scene.
    QCOMPARE(placedArrows.size(), count - int(arrows.count(-1)));
    for (const Picture* arrow : placedArrows) {
        // Finds the picture an arrow belongs to from the pair's key. For "80-2" indexOf gives 2,
        // the pair's first picture, which holds the left arrow; the right arrow sits on the
        // second, so 1 is added and arrows[3] is compared.
        const int k = int(keys.indexOf(arrow->key())) + (arrow->kind() == RightArrow ? 1 : 0);
        QCOMPARE(arrow->kind(), arrows[k]);
        QCOMPARE(arrow->id(), EntryId);
        QCOMPARE(arrow->picture().size(), QSize(20, 100));
        // 5 pixels beside the photo (photo x 498 or 823, 133.32 wide), centred on its 199.98 height
        const QPointF expected = arrow->kind() == LeftArrow ? QPointF(498 - 25, 129) : QPointF(823 + 138, 129);
        // Left: 498 - 5 - 20 = 473. Right: 823 + 133.32 + 5 = 961.32, expected as 961. The height
        // gives 80 + (199.98 - 100) / 2 = 129.99, expected as 129.
        QCOMPARE(arrow->pos(), expected);
    }
    // The entry's id is on the arrows alone; photos keep 0 even though place() was given the id.
    for (const Picture* photo : picturesOfKind(scene, true))
        QCOMPARE(photo->id(), 0);
}

// A missing copy leaves a gap instead of moving the others up: column and key follow the index in
// the entry. With picture 0 gone, picture 1 still stands in the right column at x 740.
void tst_TilePicture::missingCopy_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("missing");
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("first of three: pictures 1 and 2 come first")
        << 3 << 0 << QList<int> { 1, 2 } << QList<int> { 740, 415 } << QStringList { "80-0", "80-2" };
    QTest::newRow("middle of three") << 3 << 1 << QList<int> { 0, 2 } << QList<int> { 415, 415 }
                                     << QStringList { "80-0", "80-2" };
    QTest::newRow("first of two") << 2 << 0 << QList<int> { 1 } << QList<int> { 740 } << QStringList { SinglePairKey };
}

void tst_TilePicture::missingCopy()
{
    QFETCH(int, count);
    QFETCH(int, missing);
    QFETCH(QList<int>, indexes);
    QFETCH(QList<int>, xs);
    QFETCH(QStringList, keys);

    const QList<QSqlRecord> records = entryPictures(copies(count, QSize(750, 500)));
    // Removed after the rows were read, so the record still names a file that no longer exists.
    QVERIFY(QFile::remove(copyPath(missing)));
    m_pictures = TilePicture::makeTilePictures(records, Top, EntryId);
    QCOMPARE(m_pictures.size(), indexes.size());
    for (int k = 0; k < m_pictures.size(); ++k) {
        QCOMPARE(m_pictures[k]->index(), indexes[k]);
        // The count includes the missing picture. That is why one picture left of two still gets
        // the single pair's key, and one left of a longer entry does not.
        QCOMPARE(m_pictures[k]->count(), count);
        QCOMPARE(m_pictures[k]->x(), xs[k]);
        QCOMPARE(m_pictures[k]->key(), keys[k]);
    }
}

void tst_TilePicture::unreadableCopy_data()
{
    QTest::addColumn<QByteArray>("content");

    // The JPEG is encoded in memory so that it can be cut at half its bytes, which keeps the
    // header and loses part of the image data.
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    checkerboard(QSize(750, 500), 16).save(&jpeg, "JPEG");
    QTest::newRow("text") << QByteArray("not a picture at all\n");
    QTest::newRow("empty file") << QByteArray();
    // The header is complete, so the layout first reckons with 750 x 500.
    QTest::newRow("JPEG cut off") << jpeg.data().left(jpeg.data().size() / 2);
}

// The copy opens but holds no image: the picture keeps its place in the
// tile and shows nothing.
void tst_TilePicture::unreadableCopy()
{
    QFETCH(QByteArray, content);

    const QList<QSqlRecord> records = entryPictures({ QSize(750, 500) });
    QFile copy(copyPath(0));
    QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write(content);
    copy.close();

    m_pictures = TilePicture::makeTilePictures(records, Top, EntryId);
    QCOMPARE(m_pictures.size(), 1);
    QGraphicsScene scene;
    // Must come before the size checks: placing tries to decode the copy, and its failure sets the
    // size to zero, even where the header had given 750 x 500.
    QCOMPARE(m_pictures[0]->place(&scene, EntryId), 200);
    QCOMPARE(m_pictures[0]->width(), 0);
    QCOMPARE(m_pictures[0]->height(), 0);
    QCOMPARE(m_pictures[0]->scaledSize(), QSizeF(0, 0));
    const QList<Picture*> photos = picturesOfKind(scene, true);
    QCOMPARE(photos.size(), 1);
    QVERIFY(photos[0]->picture().isNull());
    QCOMPARE(photos[0]->boundingRect().height(), 0.0);
    // With a width of 0 the centring puts the item at half the column, 300 / 2 = 150. Its y stays
    // at Top and is not moved to the middle of the band.
    QCOMPARE(photos[0]->pos(), QPointF(415 + 150, Top));
}

void tst_TilePicture::shownPixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<double>("tolerance");

    // A JPEG is reduced while it is decoded; the shown photo may differ from
    // a full decode by a few levels, but must keep the nearest-pixel sharpness.
    QTest::newRow("JPEG 750x500") << QSize(750, 500) << QByteArray("JPEG") << 4.0;
    QTest::newRow("JPEG 500x750") << QSize(500, 750) << QByteArray("JPEG") << 4.0;
    QTest::newRow("JPEG 375x500, odd width") << QSize(375, 500) << QByteArray("JPEG") << 4.0;
    QTest::newRow("JPEG 250x220, unscaled") << QSize(250, 220) << QByteArray("JPEG") << 0.0;
    // Saved under copyPath's .jpg name, so this row also needs the format to be recognised by
    // content and not by suffix.
    QTest::newRow("PNG 640x360") << QSize(640, 360) << QByteArray("PNG") << 0.0;
}

void tst_TilePicture::shownPixels()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(double, tolerance);

    // These files do not go through entryPictures(), and QImage::save creates no directories.
    QDir().mkpath(QFileInfo(copyPath(0)).path());
    QVERIFY(checkerboard(size, 16).save(copyPath(0), format.constData()));
    insertPictureRow(copyPath(0), size);
    QList<QSqlRecord> records;
    LocDataManager::instance()->getPicturesOfLocseen(EntryId, records);
    m_pictures = TilePicture::makeTilePictures(records, Top, EntryId);
    QCOMPARE(m_pictures.size(), 1);
    QGraphicsScene scene;
    m_pictures[0]->place(&scene, EntryId);

    const QImage shown = picturesOfKind(scene, true).value(0)->picture().toImage();
    const QSizeF scaled = m_pictures[0]->scaledSize();
    const QSize shownSize(qRound(scaled.width()), qRound(scaled.height()));
    // The reference is decoded from the same file, not taken from the checkerboard, so what JPEG
    // compression loses is on both sides and only the reduction is compared.
    const QImage expected
        = QImageReader(copyPath(0)).read().scaled(shownSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QCOMPARE(shown.size(), expected.size());
    const double difference = TestSupport::meanDifference(shown, expected);
    QVERIFY2(difference <= tolerance, qPrintable(QString("mean difference %1").arg(difference)));
}

// Only what a tile shows is decoded; the pictures behind the arrows wait
// for their first press.
void tst_TilePicture::decodesWhenFirstPlaced()
{
    // Four pictures make two pairs. Placing the first pair must leave the images of the second
    // null, and placing picture 2 later must decode it then.
    m_pictures = TilePicture::makeTilePictures(entryPictures(copies(4, QSize(750, 500))), Top, EntryId);
    QCOMPARE(m_pictures.size(), 4);
    QGraphicsScene scene;
    m_pictures[0]->place(&scene, EntryId);
    m_pictures[1]->place(&scene, EntryId);
    QCOMPARE(m_pictures[0]->scaledImage().size(), QSize(300, 200));
    QCOMPARE(m_pictures[1]->scaledImage().size(), QSize(300, 200));
    QVERIFY(m_pictures[2]->scaledImage().isNull());
    QVERIFY(m_pictures[3]->scaledImage().isNull());

    m_pictures[2]->place(&scene, EntryId);
    QCOMPARE(m_pictures[2]->scaledImage().size(), QSize(300, 200));
}

// Gives the tests an application object, which QPixmap needs. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_TilePicture)
#include "tst_TilePicture.moc"
