#pragma once

#include "storage/EntryRows.h"

#include <QDate>
#include <QList>
#include <QString>

class TilePicture;

// The display data of one entry tile, read from its loc_seen row.
class TileRecord {
public:
    // loadPictures reads the entry's picture rows; seen marks a number
    // that already has its tile in an only-once listing.
    TileRecord(const Entry& entry, int top, bool seen, bool loadPictures);

    // Forgets the tile pictures without deleting them: the scene owns them
    // by now.
    void release();

    int entryId() const { return m_entryId; }
    QString seriesName() const { return m_seriesName; }
    QString number() const { return m_number; }
    int seriesId() const { return m_seriesId; }
    QString place() const { return m_place; }
    QString comment() const { return m_comment; }
    QDate seenDate() const { return m_seenDate; }
    const QList<PictureRow>& pictureRecords() const { return m_pictureRecords; }
    const QList<TilePicture*>& tilePictures() const { return m_tilePictures; }
    int top() const { return m_top; }
    int numberCount() const { return m_numberCount; }
    void setNumberCount(int count) { m_numberCount = count; }

private:
    int m_entryId;
    QString m_seriesName;
    QString m_number;
    int m_seriesId;
    QString m_place;
    QString m_comment;
    QDate m_seenDate;
    QList<PictureRow> m_pictureRecords;
    QList<TilePicture*> m_tilePictures;
    int m_top;
    int m_numberCount = 0;
};
