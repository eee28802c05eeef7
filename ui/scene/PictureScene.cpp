#include "ui/scene/PictureScene.h"

#include "pictures/BackgroundWork.h"
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "ui/scene/DecodeBudget.h"
#include "ui/scene/Picture.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/TextItem.h"
#include "ui/scene/TileBuilder.h"
#include "ui/scene/TilePicture.h"
#include "ui/scene/TileRecord.h"

#include <QGraphicsView>
#include <QProgressDialog>
#include <QThreadPool>
#include <QWindow>

#include <memory>

namespace {

// Without "nur einmal" a page ends at the next multiple of this index.
const int PageSize = 40;
// With "nur einmal" a page runs on until it holds this many tiles.
const int SingleNumberPageTiles = 20;
const int FirstTileTop = 80;
const int TileGap = 30;

// The last index of the stretch of PageSize entries that holds index: a page
// ends there, or with "nur einmal" at a later stretch's end.
int stretchEnd(int index, int total)
{
    return qMin(total, (index + PageSize - 1) / PageSize * PageSize);
}

void centerView(const QPointF& position)
{
    if (QGraphicsView* view = ColorSetting::instance()->graphicsView)
        view->centerOn(position);
}

QBrush backgroundBrush()
{
    return QBrush(ColorSetting::instance()->colorScheme().background(), Qt::SolidPattern);
}

// The same page built again from its first entry, after its data changed.
void rebuildPage(PictureScene* scene)
{
    scene->restorePageStart();
    scene->clearItems();
    scene->showEntries(false);
}

void editEntry(PictureScene* scene, int entryId, const QPointF& position)
{
    int resultId = 0;
    QString number;
    if (!LocDataManager::instance()->editLocseen(entryId, &resultId, &number))
        return;
    scene->clearItems();
    scene->restorePageStart();
    if (scene->level() == 0) {
        scene->showEntries(false);
    } else {
        if (scene->originEntryId() == resultId)
            scene->setRebuildOnBack(true);
        scene->showNumberEntries(resultId, number, 0);
    }
    centerView(position);
}

void deleteEntry(PictureScene* scene, int entryId, const QPointF& position)
{
    QString number;
    int seriesId = 0;
    if (!LocDataManager::instance()->deleteLocseen(entryId, number, seriesId))
        return;
    scene->clearItems();
    scene->restorePageStart();
    if (scene->level() == 0) {
        scene->showEntries(false);
    } else {
        scene->setRebuildOnBack(true);
        scene->showNumberEntries(0, number, seriesId);
    }
    centerView(position);
}

// The listing's entries from the page's first index on, read a stretch at a
// time: first the rest of the page's stretch of PageSize entries, then one
// stretch after the other while a page of "nur einmal" runs on.
class EntryCursor {
public:
    EntryCursor(const EntryQuery& query, int start, int total)
        : m_query(query)
        , m_firstLength(stretchEnd(start, total) - start + 1)
    {
    }

    // The entry at index i (from 1), for i rising one by one; null when the
    // series holds fewer entries than it was counted with.
    const Entry* at(int i)
    {
        if (i - m_first >= int(m_entries.size())) {
            m_first = i;
            const int length = m_entries.isEmpty() && m_firstLength > 0 ? m_firstLength : PageSize;
            m_entries = LocDataManager::instance()->getLocseenPage(m_query.seriesId(), m_query.order(), i - 1, length);
        }
        const int k = i - m_first;
        return k < int(m_entries.size()) ? &m_entries.at(k) : nullptr;
    }

private:
    const EntryQuery& m_query;
    int m_firstLength;
    int m_first = 0;
    QList<Entry> m_entries;
};

// The tiles of a listing are made first and built in order while the shown
// photos of the tiles after them decode on the machine's cores. The tiles
// in flight hold at most DecodeBudget's pixels and a few photos for each
// thread, so a tile waits only for the few before it, and the progress
// dialog takes its events between tiles.
struct PlannedTile {
    std::shared_ptr<TileRecord> record;
    bool shown;
};

class TilePipeline {
public:
    explicit TilePipeline(PictureScene* scene)
        : m_scene(scene)
    {
    }

    // Builds the oldest tiles first while tile's photos would take those in
    // flight past the bounds; a tile alone is never held back.
    void add(const PlannedTile& tile)
    {
        const QList<TilePicture*> photos
            = tile.shown ? TileBuilder::shownPictures(*tile.record) : QList<TilePicture*>();
        qint64 pixels = 0;
        for (TilePicture* photo : photos)
            pixels += photo->decodeCost();
        while (!m_inFlight.isEmpty()
            && (m_pixels + pixels > DecodeBudget::pixels() || m_photos + photos.size() > maxPhotos()))
            buildOldest();
        m_inFlight.append({ tile, TilePicture::startDecoding(photos), pixels, int(photos.size()) });
        m_pixels += pixels;
        m_photos += int(photos.size());
    }

    void finish()
    {
        while (!m_inFlight.isEmpty())
            buildOldest();
    }

private:
    struct InFlight {
        PlannedTile tile;
        QList<QFuture<void>> decodes;
        qint64 pixels;
        int photos;
    };

    static int maxPhotos() { return PhotosPerThread * BackgroundWork::pool()->maxThreadCount(); }

    void buildOldest()
    {
        InFlight oldest = m_inFlight.takeFirst();
        for (QFuture<void>& decode : oldest.decodes)
            decode.waitForFinished();
        if (oldest.tile.shown)
            TileBuilder::buildTile(m_scene, *oldest.tile.record);
        m_scene->adoptTilePictures(oldest.tile.record->tilePictures());
        oldest.tile.record->release();
        m_pixels -= oldest.pixels;
        m_photos -= oldest.photos;
    }

    static const int PhotosPerThread = 2;
    PictureScene* m_scene;
    QList<InFlight> m_inFlight;
    qint64 m_pixels = 0;
    int m_photos = 0;
};

// The page's progress dialog has no parent widget. Window modal, it still
// must block the main window, or a press there while it takes its events
// would act on the page being built: the main window becomes the parent of
// its native window instead.
void blockMainWindow(QProgressDialog& progress)
{
    progress.setWindowModality(Qt::WindowModal);
    QGraphicsView* view = ColorSetting::instance()->graphicsView;
    if (!view || !view->window()->windowHandle())
        return;
    progress.winId();
    progress.windowHandle()->setTransientParent(view->window()->windowHandle());
}

void goBack(SceneNavigator* navigator)
{
    PictureScene* old = navigator->current();
    const bool rebuild = old->rebuildOnBack();
    const bool backgroundChanged = old->backgroundChanged();
    old->deleteTilePictures();
    old->clearItems();
    ColorSetting::instance()->clearTileRecords();

    PictureScene* scene = navigator->back();
    if (!scene)
        return;
    if (backgroundChanged)
        scene->setBackgroundBrush(backgroundBrush());
    // The number search opens a number view over the start view as well,
    // which has no listing to rebuild.
    if ((backgroundChanged || rebuild) && scene->startView())
        navigator->repaintStartView(scene);
    else if (backgroundChanged || rebuild)
        rebuildPage(scene);
    if (QGraphicsView* view = ColorSetting::instance()->graphicsView)
        view->setScene(scene);
    centerView(scene->savedPosition());
}

}

PictureScene::PictureScene(int level, QObject* parent)
    : QGraphicsScene(parent)
    , m_level(level)
{
}

PictureScene::~PictureScene()
{
    deleteTilePictures();
}

void PictureScene::handlePress(Picture* item)
{
    ColorSetting* settings = ColorSetting::instance();
    SceneNavigator* navigator = settings->navigator;
    if (!navigator || !navigator->current())
        return;
    PictureScene* scene = navigator->current();
    // The press may delete the item: take what it carries first.
    const int kind = item->kind();
    const int entryId = item->id();
    const PictureKey key = item->pictureKey();
    const QString text = item->text();
    const QPointF position = item->pos();

    switch (kind) {
    case EditButton:
        editEntry(scene, entryId, position);
        break;
    case DeleteButton:
        deleteEntry(scene, entryId, position);
        break;
    case LeftArrow:
    case RightArrow:
        scene->scrollPictures(key, kind == RightArrow, entryId);
        break;
    case CountBadge:
        scene->setSavedPosition(position);
        navigator->showNumber(entryId, text, settings->graphicsView);
        break;
    case BackButton:
        goBack(navigator);
        break;
    case MoreButton:
        if (scene->level() == 0) {
            scene->clearItems();
            scene->showEntries(true);
        }
        break;
    default:
        break;
    }
}

void PictureScene::setQuery(OptionDialog* dialog, int seriesId)
{
    setQuery(EntryQuery::fromDialog(dialog, seriesId));
}

void PictureScene::setQuery(const EntryQuery& query)
{
    m_query = std::make_unique<EntryQuery>(query);
}

void PictureScene::showEntries(bool keepNumbers)
{
    m_startView = false;
    deleteTilePictures();
    clear();

    ColorSetting* settings = ColorSetting::instance();
    LocDataManager* data = LocDataManager::instance();
    const int seriesId = m_query->seriesId();
    settings->singleNumber = m_query->onlyOnce();

    const int count = data->countLocseenOfModel(seriesId);
    addCaption(QString::number(count), tr("%1 der Baureihe").arg(count == 1 ? tr("Eintrag") : tr("Einträge")),
        data->getModelName(seriesId));
    if (!keepNumbers)
        m_shownNumbers.clear();
    settings->clearTileRecords();

    const int total = count;
    bool pageFull = false;
    m_tilesOnPage = 0;
    m_pageStart = m_nextIndex;

    m_progressLabel = tr("%1 %2 Einträge laden...").arg(pageCaption(total)).arg(total);
    // Its range is the page, not the whole series: Qt judges from the share
    // done whether the rest takes longer than the minimum duration, and a
    // share of the series would show it for every page of a large one.
    QProgressDialog progress(m_progressLabel, tr("abbrechen"), m_pageStart - 1, stretchEnd(m_pageStart, total));
    blockMainWindow(progress);
    progress.setMinimumDuration(2000);

    EntryCursor entries(*m_query, m_nextIndex, total);
    TilePipeline tiles(this);
    bool more = false;
    int y = FirstTileTop;
    // Indexes before the page start are not on this page.
    for (int i = qMax(1, m_nextIndex); i <= total; ++i) {
        if (!takeIndex(i, total, pageFull))
            continue;
        const Entry* entry = entries.at(i);
        if (!entry)
            break;
        const QString number = entry->number;
        const bool seen = m_shownNumbers.contains(number);
        auto tile = std::make_shared<TileRecord>(*entry, y, seen, true);
        int c = 0;
        const bool shown = getsTile(*tile, number, seen, c);
        settings->tileRecords().append(tile);
        tiles.add({ tile, shown });
        if (shown) {
            y += TileBuilder::tileHeight(*tile) + TileGap;
            ++m_tilesOnPage;
        }

        if (pageFull && pageComplete()) {
            more = moreButtonWanted(i, total, c, number);
            break;
        }
        // A page of "nur einmal" runs on past its stretch of entries.
        if (i - 1 >= progress.maximum())
            progress.setMaximum(stretchEnd(i, total));
        progress.setValue(i - 1);
        if (progress.wasCanceled())
            break;
    }
    tiles.finish();
    if (more)
        y = addMoreButton(y);
    progress.setValue(progress.maximum());
    finishListing(y);
}

// Decides whether the entry gets a tile; count is the number's count in an
// only-once listing, else 0.
bool PictureScene::getsTile(TileRecord& tile, const QString& number, bool seen, int& count)
{
    count = 0;
    if (m_query->withPictures() && tile.tilePictures().isEmpty())
        return false;
    if (!m_query->onlyOnce())
        return true;
    if (seen)
        return false;
    m_shownNumbers.append(number);
    count = LocDataManager::instance()->countLocseenByNummer(number, m_query->seriesId());
    tile.setNumberCount(count);
    return true;
}

bool PictureScene::moreButtonWanted(int i, int total, int count, const QString& number) const
{
    if (!m_query->onlyOnce() || m_shownNumbers.isEmpty())
        return true;
    if (count == 1)
        return true;
    if (count == 0) {
        if (number != m_shownNumbers.last())
            return true;
        count = LocDataManager::instance()->countLocseenByNummer(number, m_query->seriesId());
    }
    // The rest of the result may be only further sightings of this number.
    return !(count > 0 && i + count > total);
}

int PictureScene::addMoreButton(int y)
{
    auto* more = new Picture(MoreButton);
    more->setPos(950, y - 10);
    addItem(more);
    return y + TileGap;
}

bool PictureScene::takeIndex(int i, int total, bool& pageFull)
{
    if (m_nextIndex != i)
        return false;
    if (m_nextIndex % PageSize == 0 && m_nextIndex < total)
        pageFull = true;
    ++m_nextIndex;
    return true;
}

bool PictureScene::pageComplete()
{
    if (ColorSetting::instance()->singleNumber && m_tilesOnPage < SingleNumberPageTiles)
        return false;
    m_tilesOnPage = 0;
    return true;
}

QString PictureScene::pageCaption(int total) const
{
    if (total < PageSize + 1)
        return QString();
    const QString amount = ColorSetting::instance()->singleNumber ? "20*n" : "40";
    if (m_nextIndex <= 1)
        return tr("%1 von").arg(amount);
    return tr("Weitere %1 von").arg(amount);
}

void PictureScene::addCaption(const QString& a, const QString& b, const QString& c)
{
    TextItem::addText(QString("%1 %2 %3").arg(a, b, c), this, 350, 20, ColorSetting::instance()->fontAt(0), 0, false);
}

void PictureScene::showNumberEntries(int entryId, const QString& number, int seriesId)
{
    m_numberEntryId = entryId;
    m_startView = false;
    deleteTilePictures();
    clear();

    auto* back = new Picture(BackButton);
    back->setPos(10, 22);
    addItem(back);

    LocDataManager* data = LocDataManager::instance();
    m_number = number;
    if (entryId != 0) {
        seriesId = data->getModelIdOfLocseen(entryId);
        m_number = data->getNummerOfLocseen(entryId);
    }
    m_numberSeriesId = seriesId;
    const int count = data->countLocseenByNummer(m_number, seriesId);
    addCaption(QString::number(count), tr("Einträge der %1").arg(data->getModelName(seriesId)), m_number);

    ColorSetting* settings = ColorSetting::instance();
    settings->clearTileRecords();
    QList<QSqlRecord> records;
    data->getLocseenByNummer(m_number, seriesId, records);
    m_pageStart = m_nextIndex;

    TilePipeline tiles(this);
    int y = FirstTileTop;
    for (const Entry& entry : Entry::fromRecords(records)) {
        auto tile = std::make_shared<TileRecord>(entry, y, false, true);
        settings->tileRecords().append(tile);
        tiles.add({ tile, true });
        y += TileBuilder::tileHeight(*tile) + TileGap;
    }
    tiles.finish();
    finishListing(y);
}

void PictureScene::reshowNumberEntries()
{
    // After a deletion the view knows its number only by series, so the
    // series goes along.
    showNumberEntries(m_numberEntryId, m_number, m_numberSeriesId);
}

void PictureScene::finishListing(int height)
{
    QRectF rect = sceneRect();
    rect.setLeft(0);
    rect.setTop(0);
    rect.setHeight(height);
    setSceneRect(rect);
    centerView(QPointF(0, 0));
    update();
    emit pageShown();
}

void PictureScene::clearItems()
{
    clear();
}

void PictureScene::deleteTilePictures()
{
    qDeleteAll(m_tilePictures);
    m_tilePictures.clear();
}

void PictureScene::adoptTilePictures(const QList<TilePicture*>& pictures)
{
    m_tilePictures.append(pictures);
}

void PictureScene::scrollPictures(const PictureKey& key, bool forward, int entryId)
{
    removePictures(key);
    const PictureKey next = key.next(forward);
    if (next.slot >= 0)
        for (TilePicture* picture : m_tilePictures)
            if (picture->pictureKey() == next && picture->entryId() == entryId)
                picture->place(this, entryId);
    update();
}

void PictureScene::removePictures(const PictureKey& key)
{
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* item : all) {
        auto* picture = qgraphicsitem_cast<Picture*>(item);
        if (picture && picture->pictureKey() == key) {
            removeItem(picture);
            delete picture;
        }
    }
}
