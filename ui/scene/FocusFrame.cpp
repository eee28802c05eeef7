#include "ui/scene/FocusFrame.h"

#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPalette>
#include <QPen>

namespace {

// Outside the tile's own 3 pixel border and a photo's frame, so that neither is hidden.
const double Gap = 5;
const double Width = 3;
// Above every item of a tile.
const double OnTop = 1000;

}

FocusFrame::FocusFrame()
{
    setPen(QPen(
        QGuiApplication::palette().color(QPalette::Highlight), Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    setBrush(Qt::NoBrush);
    setZValue(OnTop);
    setAcceptedMouseButtons(Qt::NoButton);
}

FocusFrame* FocusFrame::of(const QGraphicsScene* scene)
{
    for (QGraphicsItem* item : scene->items())
        if (auto* frame = qgraphicsitem_cast<FocusFrame*>(item))
            return frame;
    return nullptr;
}

void FocusFrame::show(QGraphicsScene* scene, const QRectF& cell)
{
    FocusFrame* frame = of(scene);
    if (!frame) {
        frame = new FocusFrame;
        scene->addItem(frame);
    }
    frame->setRect(cell.adjusted(-Gap, -Gap, Gap, Gap));
}

void FocusFrame::remove(QGraphicsScene* scene)
{
    delete of(scene);
}
