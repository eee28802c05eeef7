/*
 * Draws an entry tile as separate scene items, all placed from the tile's top edge and its height.
 * Whether the tile has pictures decides the height, the place of the comment and whether a second
 * box is drawn. buildTile() places the photos first, then adds boxes, texts and buttons, and
 * returns the height so that the caller can go on below. The text and box helpers work without a
 * tile record, so other views can share them.
 */
#include "ui/scene/TileBuilder.h"

#include "storage/ColorSetting.h"
#include "ui/scene/Picture.h"
#include "ui/scene/TextItem.h"
#include "ui/scene/TilePicture.h"
#include "ui/scene/TileRecord.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLocale>
#include <QPen>

namespace {

const int PhotoTileHeight = 200;
const int PlainTileHeight = 90;

QFont font(int index)
{
    return ColorSetting::instance()->fontAt(index);
}

void addButton(QGraphicsScene* scene, int kind, int x, int y, int entryId)
{
    auto* button = new Picture(kind);
    button->setId(entryId);
    button->setPos(x, y);
    scene->addItem(button);
}

void placePhotos(QGraphicsScene* scene, const TileRecord& tile)
{
    // Both photos are decoded together before either is placed; place() would otherwise decode
    // them one after the other.
    const QList<TilePicture*> shown = TileBuilder::shownPictures(tile);
    TilePicture::decodeTogether(shown);
    for (TilePicture* picture : shown)
        picture->place(scene, tile.entryId());
}

// The count text stands centred in the badge, by its number of digits.
int countOffset(int count)
{
    // Each further digit starts the text 3 pixels more to the left: with p.x() = 38, a count of 7
    // stands at 294, 12 at 291 and 120 at 288.
    const int digits = QString::number(count).size();
    if (digits == 2)
        return 253;
    if (digits == 3)
        return 250;
    return 256;
}

void addCountBadge(QGraphicsScene* scene, const TileRecord& tile, const QPoint& p, int height)
{
    auto* badge = new Picture(CountBadge);
    badge->setId(tile.entryId());
    badge->setText(tile.number());
    badge->setPos(p.x() + 245, p.y() + height - 40);
    scene->addItem(badge);
    TextItem::addText(QString::number(tile.numberCount()), scene, p.x() + countOffset(tile.numberCount()),
        p.y() + height - 40, font(5), 0, true);
}

}

namespace TileBuilder {

int buildTile(QGraphicsScene* scene, const TileRecord& tile)
{
    const int top = tile.top();
    placePhotos(scene, tile);
    const bool withPhotos = !tile.tilePictures().isEmpty();
    const int height = tileHeight(tile);

    addBox(scene, 30, top, 355, height);
    // Without photos their area holds the comment in a box of its own, 10 pixels in from the
    // tile's top and bottom: 70 high in a tile of 90.
    if (!withPhotos)
        addBox(scene, 415, top + 10, 624, height - 20);

    const QPoint p(38, top + 15);
    addEntryTexts(scene, p, tile.seriesName(), tile.number(), tile.seriesId(), tile.place(), tile.seenDate());
    if (withPhotos)
        TextItem::addText(tile.comment(), scene, p.x(), p.y() + 60, font(4), 350, false);
    else
        TextItem::addText(tile.comment(), scene, 420, top + 15, font(4), 610, false);

    // p lies 15 below the top, so the buttons start 25 above the tile's lower edge: at top + 175
    // with photos, at top + 65 without.
    addButton(scene, DeleteButton, p.x() + 290, p.y() + height - 40, tile.entryId());
    addButton(scene, EditButton, p.x() + 320, p.y() + height - 40, tile.entryId());
    // A number seen once gets no badge.
    if (tile.numberCount() > 1)
        addCountBadge(scene, tile, p, height);
    return height;
}

int tileHeight(const TileRecord& tile)
{
    return tile.tilePictures().isEmpty() ? PlainTileHeight : PhotoTileHeight;
}

QList<TilePicture*> shownPictures(const TileRecord& tile)
{
    // mid() copes with a shorter list, so a tile with one photo or none needs no check. The
    // pictures still belong to the tile's side; only pointers are copied.
    return tile.tilePictures().mid(0, 2);
}

void addEntryTexts(QGraphicsScene* scene, const QPoint& p, const QString& seriesName, const QString& number, int tag,
    const QString& place, const QDate& seenDate)
{
    TextItem::addText(seriesName, scene, p.x(), p.y() - 8, font(0), 0, false);
    TextItem::addText(number, scene, p.x() + 130, p.y() - 8, font(0), 0, false)->setTag(tag);
    TextItem::addText(place, scene, p.x(), p.y() + 26, font(1), 0, false);
    TextItem::addText(dateText(seenDate), scene, p.x() + 200, p.y() + 28, font(3), 0, false);
}

QGraphicsRectItem* addBox(QGraphicsScene* scene, int x, int y, int width, int height)
{
    ColorScheme& colors = ColorSetting::instance()->colorScheme();
    // The 3 pixel pen is centred on the rectangle's edge, so the frame reaches 1.5 pixels beyond
    // the given size.
    const QPen pen(QBrush(colors.frameColor(), Qt::SolidPattern), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto* box = new QGraphicsRectItem(x, y, width, height);
    box->setPen(pen);
    box->setBrush(QBrush(colors.tileColor(), Qt::SolidPattern));
    scene->addItem(box);
    return box;
}

QString weekdayName(int dayOfWeek)
{
    static const char* const names[] = { "Mo", "Di", "Mi", "Do", "Fr", "Sa" };
    // Qt counts Monday as 1, hence the shift by one; Sunday, 7, falls through to the last line.
    if (dayOfWeek >= 1 && dayOfWeek <= 6)
        return names[dayOfWeek - 1];
    return "So";
}

QString dateText(const QDate& date)
{
    // The weekday is always German, while the date follows the system's short format.
    return weekdayName(date.dayOfWeek()) + ", " + QLocale::system().toString(date, QLocale::ShortFormat);
}

}
