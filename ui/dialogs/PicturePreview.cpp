/*
 * Builds the square preview and fills it: the scene comes first, a view is laid over it, and each
 * picture is then scaled and added to the scene as an item of its own.
 */
#include "ui/dialogs/PicturePreview.h"

#include "pictures/ImageFile.h"
#include "pictures/PictureCopies.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace PicturePreview {

QGraphicsScene* createScene(QObject* parent)
{
    auto* scene = new QGraphicsScene(0, 0, SceneSize, SceneSize, parent);
    scene->setBackgroundBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
    return scene;
}

QGraphicsView* createView(QGraphicsScene* scene)
{
    auto* view = new QGraphicsView(scene);
    view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    view->setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
    // The frame takes its width from both sides of the view; without this addition the scene would
    // not quite fit and scroll bars would appear.
    const int frame = 2 * view->frameWidth();
    view->setMinimumSize(SceneSize + frame, SceneSize + frame);
    return view;
}

void showFitted(QGraphicsScene* scene, const QImage& image)
{
    const int bound = 400;
    const QPair<double, double> size = PictureCopies::fitSize(image.width(), image.height(), bound, bound);
    const QImage scaled
        = image.scaled(ImageFile::pixelSize(size.first, size.second), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(scaled));
    // An 800 x 600 picture becomes 400 x 300 and lands at 10, 60, which leaves 10 units free at
    // each end of its longer side.
    item->setPos(Centre - size.first / 2, Centre - size.second / 2);
    scene->addItem(item);
}

}
