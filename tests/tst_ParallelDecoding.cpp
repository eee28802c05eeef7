#include "storage/ColorSetting.h"
#include "support/SceneCollection.h"
#include "support/SceneWorkspace.h"
#include "support/TestSupport.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/TilePicture.h"

#include <QPainter>

using namespace SceneCollection;

// The photos of a tile are decoded on several cores at once; the page they
// make must be the page a single thread makes, pixel for pixel and item for
// item.
class tst_ParallelDecoding : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageIsTheSameAsDecodedInOneThread_data();
    void pageIsTheSameAsDecodedInOneThread();

private:
    std::unique_ptr<SceneWorkspace<RecordingPrompt>> m_workspace;
    int m_seriesId = 0;
};

namespace {

struct Page {
    QImage rendered;
    // Per item in stacking order: its type, position and, for a photo, its
    // pixels.
    QStringList items;
    QList<QImage> photos;
};

// Tiles with landscape, portrait and odd-sized copies, more than two per
// entry, an unreadable copy and a missing one; rounds times over, each
// round with numbers of its own.
void fillSeries(int seriesId, int rounds)
{
    const QList<QList<QSize>> entries = {
        { { 750, 500 }, { 750, 500 }, { 750, 500 } },
        { { 500, 750 }, { 750, 500 } },
        { { 640, 360 }, { 800, 600 } },
        { { 333, 500 } },
        { { 250, 220 }, { 1024, 683 }, { 750, 500 }, { 750, 500 }, { 750, 500 } },
        {},
        { { 750, 500 }, { 600, 400 } },
    };
    inTransaction([&] {
        for (int round = 0; round < rounds; ++round) {
            const QDate first = QDate(2021, 3, 1).addDays(10 * round);
            for (int i = 0; i < entries.size(); ++i) {
                const int entry = addEntry(seriesId, QString("N%1-%2").arg(round).arg(i), first.addDays(i));
                for (const QSize& size : entries.at(i))
                    addPicture(entry, size.width(), size.height());
            }
            const int broken = addEntry(seriesId, QString("Defekt %1").arg(round), first.addDays(8));
            const int unreadable = addPicture(broken, 750, 500);
            TestSupport::writeFile(
                QString("./Data/Pictures/Folder001/copy%1.jpg").arg(unreadable), TestSupport::randomBytes(4000));
            addPicture(broken, 750, 500, false);
            addPicture(broken, 640, 480);
        }
    });
}

Page renderPage(int seriesId, bool onlyOnce, bool parallel)
{
    TilePicture::setParallelDecoding(parallel);
    PictureScene* scene = ColorSetting::instance()->navigator->current();
    scene->clearItems();
    scene->setQuery(EntryQuery(seriesId, onlyOnce, false, "Datum"));
    scene->setStartIndex(1);
    scene->showEntries(false);

    Page page;
    page.rendered = QImage(scene->sceneRect().size().toSize(), QImage::Format_ARGB32);
    page.rendered.fill(Qt::white);
    QPainter painter(&page.rendered);
    scene->render(&painter, QRectF(), scene->sceneRect());
    painter.end();
    for (QGraphicsItem* item : scene->items(Qt::AscendingOrder)) {
        page.items.append(QString("%1 at %2,%3").arg(item->type()).arg(item->pos().x()).arg(item->pos().y()));
        if (auto* picture = qgraphicsitem_cast<Picture*>(item); picture && picture->kind() == Photo)
            page.photos.append(picture->picture().toImage());
    }
    return page;
}

}

void tst_ParallelDecoding::init()
{
    m_workspace = std::make_unique<SceneWorkspace<RecordingPrompt>>();
    m_seriesId = addSeries("Re 6/6", addGroup("Loks"));
}

void tst_ParallelDecoding::cleanup()
{
    TilePicture::setParallelDecoding(true);
    m_workspace.reset();
}

void tst_ParallelDecoding::pageIsTheSameAsDecodedInOneThread_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("onlyOnce");
    QTest::addColumn<bool>("parallelFirst");
    QTest::addColumn<int>("photos");
    // Thirteen photos a round: two for each tile with more than one picture,
    // one for the entry with a single copy; the unreadable copy stands empty.
    QTest::newRow("short page, parallel, then one thread") << 1 << false << true << 13;
    QTest::newRow("short page, one thread, then parallel") << 1 << false << false << 13;
    // Forty of the 48 entries: five rounds whole.
    QTest::newRow("full page, parallel, then one thread") << 6 << false << true << 5 * 13;
    QTest::newRow("full page, one thread, then parallel") << 6 << false << false << 5 * 13;
    QTest::newRow("nur einmal, every number new") << 6 << true << true << 5 * 13;
}

void tst_ParallelDecoding::pageIsTheSameAsDecodedInOneThread()
{
    QFETCH(int, rounds);
    QFETCH(bool, onlyOnce);
    QFETCH(bool, parallelFirst);
    QFETCH(int, photos);
    fillSeries(m_seriesId, rounds);
    const Page first = renderPage(m_seriesId, onlyOnce, parallelFirst);
    const Page second = renderPage(m_seriesId, onlyOnce, !parallelFirst);

    QCOMPARE(first.items, second.items);
    QCOMPARE(first.photos.size(), photos);
    QCOMPARE(first.photos.size(), second.photos.size());
    for (int k = 0; k < first.photos.size(); ++k) {
        QCOMPARE(first.photos.at(k).size(), second.photos.at(k).size());
        QVERIFY2(first.photos.at(k) == second.photos.at(k), qPrintable(QString("photo %1 differs").arg(k)));
    }
    QVERIFY(!first.rendered.isNull());
    QVERIFY(first.rendered == second.rendered);
}

QTEST_MAIN(tst_ParallelDecoding)
#include "tst_ParallelDecoding.moc"
