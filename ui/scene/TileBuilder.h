#pragma once

#include <QDate>
#include <QList>
#include <QPoint>
#include <QString>

class QGraphicsRectItem;
class QGraphicsScene;
class TilePicture;
class TileRecord;

// Draws one entry tile: data box, texts, buttons and up to two photos.
namespace TileBuilder {

// Returns the tile's height: 200 with photos, 90 without.
int buildTile(QGraphicsScene* scene, const TileRecord& tile);
// The height buildTile() gives the tile, known before its photos are decoded.
int tileHeight(const TileRecord& tile);
// The photos the tile shows when it is built: the first two it has.
QList<TilePicture*> shownPictures(const TileRecord& tile);

// The series name, number, place and date rows around the reference point
// p, as a tile and the start view show them; the number carries tag.
void addEntryTexts(QGraphicsScene* scene, const QPoint& p, const QString& seriesName, const QString& number, int tag,
    const QString& place, const QDate& seenDate);
QGraphicsRectItem* addBox(QGraphicsScene* scene, int x, int y, int width, int height);

// "Mo" .. "Sa" for 1 .. 6, "So" for anything else.
QString weekdayName(int dayOfWeek);
QString dateText(const QDate& date);

}
