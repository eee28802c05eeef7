#pragma once

#include <QList>
#include <QRectF>

class Picture;
class QGraphicsScene;

// The entry tiles of a page as the keyboard walks them: one row per entry,
// top to bottom, and in each row its cells, left to right: the data box,
// then the photos shown beside it.
class TileGrid {
public:
    struct Row {
        int entryId = 0;
        QList<QRectF> cells;
    };

    explicit TileGrid(const QGraphicsScene* scene);

    const QList<Row>& rows() const { return m_rows; }
    // The row of the entry, -1 when the page shows no tile of it.
    int rowOf(int entryId) const;
    // The button of kind that belongs to the entry (0 for a page button).
    Picture* button(int kind, int entryId = 0) const;

private:
    QList<Picture*> m_pictures;
    QList<Row> m_rows;
};
