#pragma once

#include "storage/ColorSetting.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QProgressDialog>

#include <algorithm>

// What the tests of the browsing scene read back from it.
namespace SceneItems {

// The scene the view shows now: the listing or the number view.
inline PictureScene* currentScene()
{
    return ColorSetting::instance()->navigator->current();
}

// The scene's pictures of one kind in reading order: top to bottom, then
// left to right.
inline QList<Picture*> picturesOf(QGraphicsScene* scene, int kind)
{
    QList<Picture*> found;
    for (QGraphicsItem* item : scene->items())
        if (auto* picture = qgraphicsitem_cast<Picture*>(item); picture && picture->kind() == kind)
            found.append(picture);
    std::sort(found.begin(), found.end(), [](Picture* a, Picture* b) {
        return a->pos().y() != b->pos().y() ? a->pos().y() < b->pos().y() : a->pos().x() < b->pos().x();
    });
    return found;
}

// The entries that got a tile, top to bottom: every tile has one edit button.
inline QList<int> shownEntries(QGraphicsScene* scene)
{
    QList<int> ids;
    for (Picture* edit : picturesOf(scene, EditButton))
        ids.append(edit->id());
    return ids;
}

// The page's progress dialog while a page is built, a window of its own.
inline QProgressDialog* progressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QProgressDialog*>(widget))
            return progress;
    return nullptr;
}

}
