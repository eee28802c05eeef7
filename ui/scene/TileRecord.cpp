#include "ui/scene/TileRecord.h"

#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "ui/scene/TilePicture.h"

TileRecord::TileRecord(const Entry& entry, int top, bool seen, bool loadPictures)
    : m_entryId(entry.id)
    , m_number(entry.number)
    , m_seriesId(entry.seriesId)
    , m_place(entry.place)
    , m_comment(entry.comment)
    , m_seenDate(entry.date())
    , m_top(top)
{
    LocDataManager* data = LocDataManager::instance();
    m_seriesName = data->getModelName(m_seriesId);
    if (loadPictures)
        m_pictureRecords = data->picturesOfEntry(m_entryId);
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
