#include "support/SceneCollection.h"
#include "support/SceneItems.h"
#include "support/SceneWorkspace.h"
#include "support/TestSupport.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureItem.h"
#include "ui/scene/PictureScene.h"

#include <QApplication>
#include <QGraphicsView>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

using namespace SceneCollection;
using namespace SceneItems;

namespace {

const char* const DumpArgument = "--dump-items";
const QSize CopySize(600, 400);

// Grain of one pixel, so that every pixel the screen loses shows.
void writeDetailedCopy(const QString& path)
{
    QImage image(CopySize, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(random.bounded(256), (x * 255) / image.width(), random.bounded(256)));
    QVERIFY(image.save(path, "JPEG", 100));
}

// A listing of two entries, the first with the detailed copy, the second
// with a count badge's number twice.
void showListing()
{
    const int series = addSeries("Re 4/4", addGroup("Loks"));
    const int first = addEntry(series, "11161", QDate(2021, 3, 1));
    const int picture = addPicture(first, CopySize.width(), CopySize.height());
    writeDetailedCopy(QString("./Data/Pictures/Folder001/copy%1.jpg").arg(picture));
    addEntry(series, "11162", QDate(2021, 3, 2));
    addEntry(series, "11162", QDate(2021, 3, 3));
    PictureScene* scene = currentScene();
    scene->setQuery(EntryQuery(series, true, false, "Datum"));
    scene->setStartIndex(1);
    scene->showEntries(false);
}

// Every item of the scene, in a stable order, as its type, place and size.
QStringList itemPlaces()
{
    QStringList places;
    for (QGraphicsItem* item : currentScene()->items()) {
        const QRectF r = item->sceneBoundingRect();
        places.append(QString("%1 %2,%3 %4x%5").arg(item->type()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    }
    places.sort();
    return places;
}

}

class tst_HighDensity : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tilePhotoHasTheCopysDetail();
    void itemsStandWhereTheyStandAtScaleOne();
    void groupPicturesAtTheScreensPixels_data();
    void groupPicturesAtTheScreensPixels();
    void buttonsFromTheirTwins_data();
    void buttonsFromTheirTwins();
    void buttonWithoutTwin();

private:
    std::unique_ptr<SceneWorkspace<RecordingPrompt>> m_workspace;
};

void tst_HighDensity::init()
{
    if (qApp->devicePixelRatio() != 2)
        QSKIP("The platform does not honour QT_SCALE_FACTOR");
    m_workspace = std::make_unique<SceneWorkspace<RecordingPrompt>>();
}

void tst_HighDensity::cleanup()
{
    m_workspace.reset();
}

// The photo is shown at 300 x 200: the screen has the copy's 600 x 400
// pixels for it, and the grab must show them, not an enlarged quarter.
void tst_HighDensity::tilePhotoHasTheCopysDetail()
{
    showListing();
    m_workspace->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_workspace->window()));
    Picture* photo = picturesOf(currentScene(), Photo).value(0);
    QVERIFY(photo);
    QCOMPARE(photo->shownRect().size(), QSize(300, 200));
    QCOMPARE(photo->picture().size(), CopySize);

    QGraphicsView* view = ColorSetting::instance()->graphicsView;
    const QImage screen = view->viewport()->grab().toImage();
    QCOMPARE(screen.devicePixelRatio(), 2.0);
    const QPoint topLeft = view->mapFromScene(photo->pos()) * 2;
    const QImage shown = screen.copy(QRect(topLeft, CopySize));
    const QImage copy = QImageReader(photo->imagePath()).read();
    const QImage enlarged = copy.scaled(CopySize / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                .scaled(CopySize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const double sharp = TestSupport::meanDifference(shown, copy);
    const double blurred = TestSupport::meanDifference(enlarged, copy);
    QVERIFY2(sharp < 1.0, qPrintable(QString("%1 off the copy").arg(sharp)));
    QVERIFY2(blurred > 20 * (sharp + 1), qPrintable(QString("%1 against %2").arg(blurred).arg(sharp)));
}

// The same listing in a program at scale 1 places every item as here.
void tst_HighDensity::itemsStandWhereTheyStandAtScaleOne()
{
    showListing();
    QProcess scaleOne;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", "1");
    scaleOne.setProcessEnvironment(environment);
    scaleOne.start(QCoreApplication::applicationFilePath(), { DumpArgument });
    QVERIFY(scaleOne.waitForFinished(60000));
    QCOMPARE(scaleOne.exitCode(), 0);
    const QStringList there = QString::fromUtf8(scaleOne.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(there.size() > 10);
    QCOMPARE(itemPlaces(), there);
    QGraphicsView* view = ColorSetting::instance()->graphicsView;
    QVERIFY(view->transform().isIdentity());
    QCOMPARE(view->devicePixelRatioF(), 2.0);
}

// A group picture has the pixels for twice its 120 pixels where it is
// large enough; a small one is enlarged to 120 as at scale 1, no further.
void tst_HighDensity::groupPicturesAtTheScreensPixels_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("kept");
    QTest::addColumn<double>("ratio");
    QTest::newRow("large") << QSize(900, 600) << QSize(240, 160) << 2.0;
    QTest::newRow("room for one and a half") << QSize(180, 120) << QSize(180, 120) << 1.5;
    QTest::newRow("small") << QSize(60, 40) << QSize(120, 80) << 1.0;
    QTest::newRow("portrait") << QSize(400, 800) << QSize(120, 240) << 2.0;
}

void tst_HighDensity::groupPicturesAtTheScreensPixels()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, kept);
    QFETCH(double, ratio);
    TestSupport::writeImage("group.jpg", picture.width(), picture.height());
    const QImage icon = PictureItem::iconImage("group.jpg");
    QCOMPARE(icon.size(), kept);
    QCOMPARE(icon.devicePixelRatio(), ratio);
    QCOMPARE(icon.deviceIndependentSize(), picture.width() >= picture.height() ? QSizeF(120, 80) : QSizeF(60, 120));
}

// Every button is read from its twin of twice the pixels and keeps them,
// standing as large as at scale 1; the badge's number is a text item of its
// own, which the view draws at the screen's pixels anyway.
void tst_HighDensity::buttonsFromTheirTwins_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("edit") << int(EditButton) << "Bearbeiten-Button" << QSize(25, 25);
    QTest::newRow("delete") << int(DeleteButton) << "Loeschen-Button" << QSize(25, 25);
    QTest::newRow("left arrow") << int(LeftArrow) << "leftArrow" << QSize(20, 100);
    QTest::newRow("right arrow") << int(RightArrow) << "rightArrow" << QSize(20, 100);
    QTest::newRow("count badge") << int(CountBadge) << "lokCount" << QSize(38, 22);
    QTest::newRow("back") << int(BackButton) << "backArrow" << QSize(100, 40);
    QTest::newRow("more") << int(MoreButton) << "more" << QSize(100, 40);
}

void tst_HighDensity::buttonsFromTheirTwins()
{
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const Picture button(kind);
    const QString twin = "./images/" + file + "@2x.png";
    QCOMPARE(button.imagePath(), twin);
    QCOMPARE(button.shownRect().size(), size);
    QCOMPARE(button.picture().size(), size * 2);
    QCOMPARE(button.picture().devicePixelRatio(), 2.0);
    QCOMPARE(button.picture().toImage().convertToFormat(QImage::Format_ARGB32),
        QImage(twin).convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(button.boundingRect(), QRectF(-4, 0, size.width() + 8, size.height()));
}

// A twin that is missing or does not decode gives way to the plain file, as
// at scale 1.
void tst_HighDensity::buttonWithoutTwin()
{
    QVERIFY(QFile::remove("images/more@2x.png"));
    TestSupport::writeFile("images/Bearbeiten-Button@2x.png", "no picture here");
    for (const auto& [kind, file] :
        { std::pair(MoreButton, "more.png"), std::pair(EditButton, "Bearbeiten-Button.png") }) {
        const Picture button(kind);
        QCOMPARE(button.imagePath(), QString("./images/") + file);
        QCOMPARE(button.picture().devicePixelRatio(), 1.0);
        QCOMPARE(button.picture().size(), QImage(button.imagePath()).size());
    }
}

// Without the argument a test run at scale 2; with it, the item places of
// the listing at the scale the environment gives, one a line.
int main(int argc, char** argv)
{
    const bool dump = argc > 1 && qstrcmp(argv[1], DumpArgument) == 0;
    if (!dump)
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    if (!dump) {
        tst_HighDensity test;
        return QTest::qExec(&test, argc, argv);
    }
    SceneWorkspace<RecordingPrompt> workspace;
    showListing();
    for (const QString& place : itemPlaces())
        std::printf("%s\n", qPrintable(place));
    return 0;
}

#include "tst_HighDensity.moc"
