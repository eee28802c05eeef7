#include "ui/scene/TileRecord.h"

#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "ui/scene/TilePicture.h"

#include <QVariant>

TileRecord::TileRecord(const QSqlRecord& entry, int top, bool seen, bool loadPictures)
    : m_entryId(entry.value("id").toInt())
    , m_number(entry.value("nummer").toString())
    , m_seriesId(entry.value("locseenid").toInt())
    , m_place(entry.value("ort").toString())
    , m_comment(entry.value("kommentar").toString())
    , m_seenDate(entry.value("locseendate").toDate())
    , m_top(top)
{
    LocDataManager* data = LocDataManager::instance();
    m_seriesName = data->getModelName(m_seriesId);
    if (loadPictures)
        data->getPicturesOfLocseen(m_entryId, m_pictureRecords);
    // A number that already has its tile gets none again, so its photos
    // need not be read.
    if (ColorSetting::instance()->singleNumber && seen)
        return;
    m_tilePictures = TilePicture::makeTilePictures(m_pictureRecords, m_top, m_entryId);
}

void TileRecord::release()
{
    m_tilePictures.clear();
    m_pictureRecords.clear();
}
