#include "pictures/ImageFile.h"
#include "storage/ColorSetting.h"
#include "support/FormControls.h"
#include "support/SceneCollection.h"
#include "support/SceneItems.h"
#include "support/SceneWorkspace.h"
#include "support/TestSupport.h"
#include "ui/scene/DecodeBudget.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/TilePicture.h"

#include <QGraphicsView>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

using namespace SceneCollection;
using namespace SceneItems;

// A page decodes its photos a few tiles ahead of the tile being built: the
// progress dialog shows, advances and can be cancelled while a slow page is
// built, and the pixels decoded at once stay within the bound.
class tst_PagePortions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void slowPageShowsProgressAndStopsOnCancel();
    void decodedPixelsStayWithinTheBound_data();
    void decodedPixelsStayWithinTheBound();

private:
    std::unique_ptr<SceneWorkspace<RecordingPrompt>> m_workspace;
    int m_seriesId = 0;
};

namespace {

const QSize PhotoSize(200, 150);
const qint64 PhotoPixels = qint64(PhotoSize.width()) * PhotoSize.height();

// Entries whose rows all name one copy, as foreign rows naming one large
// file do; with two photos each the tile shows both.
void fillSeries(int seriesId, int entries, int photosEach)
{
    const QString copy = "./Data/Pictures/Folder001/shared.png";
    TestSupport::writeImage(copy, PhotoSize.width(), PhotoSize.height(), "PNG");
    inTransaction([&] {
        for (int i = 1; i <= entries; ++i) {
            const int entry = addEntry(seriesId, QString("N%1").arg(i), QDate(2020, 1, 1).addDays(i));
            for (int k = 0; k < photosEach; ++k)
                addPicture(entry, copy);
        }
    });
}

}

void tst_PagePortions::init()
{
    m_workspace = std::make_unique<SceneWorkspace<RecordingPrompt>>();
    m_seriesId = addSeries("Re 6/6", addGroup("Loks"));
}

void tst_PagePortions::cleanup()
{
    ImageFile::setBeforeReadHook(nullptr);
    DecodeBudget::setPixels(0);
    m_workspace.reset();
}

// Every copy takes 80 ms to read and the bound lets one photo decode at a
// time: after the first tiles Qt's estimate of the rest passes the dialog's
// two seconds, so it shows while the page is being built and takes its
// events between tiles. A press on the main window meanwhile must not reach the page;
// "abbrechen" ends the page after the entry being considered, which keeps
// its tile.
void tst_PagePortions::slowPageShowsProgressAndStopsOnCancel()
{
    fillSeries(m_seriesId, 40, 1);
    DecodeBudget::setPixels(PhotoPixels);
    ImageFile::setBeforeReadHook([](const QString&) { QThread::msleep(80); });
    ApplWindow* window = m_workspace->window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    PictureScene* scene = currentScene();
    QGraphicsView* view = ColorSetting::instance()->graphicsView;

    QList<int> values;
    QList<int> tilesBuilt;
    QWidget* parent = window;
    Qt::WindowModality modality = Qt::NonModal;
    QWindow* blocked = nullptr;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* progress = progressDialog();
        if (!progress || !progress->isVisible() || progress->wasCanceled())
            return;
        values.append(progress->value());
        const QList<Picture*> edits = picturesOf(scene, EditButton);
        tilesBuilt.append(edits.size());
        parent = progress->parentWidget();
        modality = progress->windowModality();
        blocked = progress->windowHandle()->transientParent();
        if (!edits.isEmpty())
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                view->viewport()->mapTo(window, view->mapFromScene(edits.first()->pos() + QPointF(5, 5))));
        if (progress->value() >= 3)
            FormControls::button(progress, "abbrechen")->click();
    });
    watch.start();
    scene->setQuery(EntryQuery(m_seriesId, false, false, "Datum"));
    scene->setStartIndex(1);
    scene->showEntries(false);
    watch.stop();

    QVERIFY2(values.size() >= 2, qPrintable(QString("the dialog took events %1 times").arg(values.size())));
    QVERIFY(values.first() < values.last());
    QVERIFY(tilesBuilt.last() < 40);
    QCOMPARE(parent, nullptr);
    QCOMPARE(modality, Qt::WindowModal);
    QVERIFY(m_workspace->prompt().messages.isEmpty());
    QCOMPARE(blocked, window->windowHandle());

    const int last = values.last() + 1;
    QCOMPARE(shownEntries(scene), [last] {
        QList<int> ids;
        for (int id = 1; id <= last; ++id)
            ids.append(id);
        return ids;
    }());
    QCOMPARE(scene->nextIndex(), last + 1);
    QVERIFY(picturesOf(scene, MoreButton).isEmpty());
    QCOMPARE(scene->sceneRect().height(), 80.0 + 230 * last);
    QCOMPARE(picturesOf(scene, Photo).size(), last);
}

void tst_PagePortions::decodedPixelsStayWithinTheBound_data()
{
    QTest::addColumn<bool>("numberView");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<int>("photosEach");
    QTest::newRow("page, one tile at a time") << false << 3 * PhotoPixels << 2;
    QTest::newRow("page, a few tiles at a time") << false << 7 * PhotoPixels << 2;
    QTest::newRow("page, a bound below one tile") << false << PhotoPixels << 2;
    QTest::newRow("number view") << true << 3 * PhotoPixels << 2;
}

// The reads are slowed so that the decodes in flight overlap: decoded
// all at once, the page's photos would pass the bound many times over. A
// tile whose photos alone pass it is decoded by itself.
void tst_PagePortions::decodedPixelsStayWithinTheBound()
{
    QFETCH(bool, numberView);
    QFETCH(qint64, bound);
    QFETCH(int, photosEach);
    fillSeries(m_seriesId, 40, photosEach);
    if (numberView)
        TestSupport::exec(QString("UPDATE loc_seen SET nummer = 'N1' WHERE locseenid = %1").arg(m_seriesId));
    DecodeBudget::setPixels(bound);
    ImageFile::setBeforeReadHook([](const QString&) { QThread::msleep(5); });
    TilePicture::resetHeldPixelsPeak();

    PictureScene* scene = currentScene();
    if (numberView) {
        scene->showNumberEntries(0, "N1", m_seriesId);
    } else {
        scene->setQuery(EntryQuery(m_seriesId, false, false, "Datum"));
        scene->setStartIndex(1);
        scene->showEntries(false);
    }

    QCOMPARE(picturesOf(scene, Photo).size(), 40 * photosEach);
    const qint64 allowed = qMax(bound, photosEach * PhotoPixels);
    QVERIFY2(TilePicture::heldPixelsPeak() <= allowed,
        qPrintable(QString("%1 pixels held at once, %2 allowed").arg(TilePicture::heldPixelsPeak()).arg(allowed)));
    QVERIFY(TilePicture::heldPixelsPeak() >= PhotoPixels);
}

QTEST_MAIN(tst_PagePortions)
#include "tst_PagePortions.moc"
