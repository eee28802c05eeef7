#include "ui/scene/TileGrid.h"

#include "ui/scene/Picture.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <algorithm>

namespace {

// Every tile's data box stands at this left edge; the boxes of plain tiles
// that hold the comment stand further right.
const double DataBoxLeft = 30;

bool above(const QRectF& a, const QRectF& b)
{
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
}

// The photo as the user sees it: the pixmap, without the room its arrows
// may take beside it.
QRectF photoRect(const Picture* photo)
{
    return photo->mapRectToScene(QRectF(photo->shownRect()));
}

}

TileGrid::TileGrid(const QGraphicsScene* scene)
{
    QList<QRectF> boxes;
    QList<QRectF> photos;
    for (QGraphicsItem* item : scene->items()) {
        if (auto* picture = qgraphicsitem_cast<Picture*>(item)) {
            m_pictures.append(picture);
            if (picture->kind() == Photo)
                photos.append(photoRect(picture));
        } else if (auto* box = qgraphicsitem_cast<QGraphicsRectItem*>(item)) {
            if (box->rect().left() == DataBoxLeft)
                boxes.append(box->rect());
        }
    }
    std::sort(boxes.begin(), boxes.end(), above);
    std::sort(photos.begin(), photos.end(), above);
    for (const QRectF& box : boxes) {
        Row row;
        for (const Picture* edit : m_pictures)
            if (edit->kind() == EditButton && box.contains(edit->pos()))
                row.entryId = edit->id();
        row.cells.append(box);
        for (const QRectF& photo : photos)
            if (photo.center().y() >= box.top() && photo.center().y() <= box.bottom())
                row.cells.append(photo);
        if (row.entryId != 0)
            m_rows.append(row);
    }
}

int TileGrid::rowOf(int entryId) const
{
    for (int k = 0; k < m_rows.size(); ++k)
        if (m_rows.at(k).entryId == entryId)
            return k;
    return -1;
}

Picture* TileGrid::button(int kind, int entryId) const
{
    for (Picture* picture : m_pictures)
        if (picture->kind() == kind && picture->id() == entryId)
            return picture;
    return nullptr;
}
