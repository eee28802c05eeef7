/*
 * Keeps the scenes in a list and tells by an index which one is current. The first scene takes the
 * series listings and the second the number views; both are cleared and refilled rather than made
 * anew. showSeries() steps back to the first, while showNumber() steps on to the second and
 * creates it on first use. Both use current() unchecked, so openLevel() must have run before them.
 */
#include "ui/scene/SceneNavigator.h"

#include "storage/ColorSetting.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/PictureScene.h"

#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPen>

namespace {

QBrush backgroundBrush()
{
    return QBrush(ColorSetting::instance()->colorScheme().background(), Qt::SolidPattern);
}

}

SceneNavigator::SceneNavigator(QMainWindow* window)
    : m_window(window)
{
}

SceneNavigator::~SceneNavigator()
{
    qDeleteAll(m_scenes);
}

void SceneNavigator::openLevel(int level)
{
    auto* scene = new PictureScene(level);
    m_scenes.append(scene);
    // The new scene goes to the end of the list and becomes current, so the second one opened gets
    // index 1.
    m_currentIndex = int(m_scenes.size()) - 1;
    // An invisible item, so that the empty scene has a top-left corner to show.
    auto* anchor = new QGraphicsRectItem(0, 0, 5, 5);
    QPen pen;
    pen.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    anchor->setPen(pen);
    scene->addItem(anchor);
}

PictureScene* SceneNavigator::current() const
{
    // Gives null while the index is still -1, before the first openLevel().
    return m_scenes.value(m_currentIndex, nullptr);
}

PictureScene* SceneNavigator::back()
{
    // At the first scene the index stays as it is and the caller gets null.
    if (m_scenes.isEmpty() || m_currentIndex <= 0)
        return nullptr;
    return m_scenes.at(--m_currentIndex);
}

PictureScene* SceneNavigator::forward()
{
    if (m_currentIndex + 1 >= m_scenes.size())
        return nullptr;
    return m_scenes.at(++m_currentIndex);
}

int SceneNavigator::sceneCount() const
{
    return int(m_scenes.size());
}

void SceneNavigator::showNumber(int entryId, const QString& number, QGraphicsView* view)
{
    // With the number view already current, forward() changes nothing, and that same scene is
    // refilled in place.
    if (m_scenes.size() == 1)
        openLevel(1);
    else
        forward();
    PictureScene* scene = current();
    scene->clearItems();
    scene->setOriginEntryId(entryId);
    // Both flags start cleared here, which is why showFoundNumber() reads them before this call
    // and sets them again after it.
    scene->setBackgroundChanged(false);
    scene->setRebuildOnBack(false);
    if (view)
        view->setScene(scene);
    scene->setBackgroundBrush(backgroundBrush());
    scene->setStartIndex(1);
    scene->showNumberEntries(entryId, number, 0);
}

void SceneNavigator::showFoundNumber(int entryId, const QString& number, QGraphicsView* view)
{
    PictureScene* shown = current();
    const bool numberViewShown = shown->level() != 0;
    // What a number view shown before left for the way back still holds.
    const bool rebuild = numberViewShown && shown->rebuildOnBack();
    const bool backgroundChanged = numberViewShown && shown->backgroundChanged();
    // The centre of the viewport is taken in scene coordinates, and before showNumber() gives the
    // view another scene.
    if (!numberViewShown && view)
        shown->setSavedPosition(view->mapToScene(view->viewport()->rect().center()));
    showNumber(entryId, number, view);
    current()->setRebuildOnBack(rebuild);
    current()->setBackgroundChanged(backgroundChanged);
}

void SceneNavigator::repaintStartView(PictureScene* scene) const
{
    if (m_startViewPainter)
        m_startViewPainter(scene);
}

void SceneNavigator::showSeries(OptionDialog* dialog, int seriesId)
{
    showSeries(EntryQuery::fromDialog(dialog, seriesId), dialog->getStartEntry());
}

void SceneNavigator::showSeries(const EntryQuery& query, int startIndex)
{
    // From a number view this returns to the listing scene; at index 0 it has no effect.
    if (m_scenes.size() > 1)
        back();
    PictureScene* scene = current();
    scene->clearItems();
    if (QGraphicsView* view = ColorSetting::instance()->graphicsView)
        view->setScene(scene);
    scene->setQuery(query);
    scene->setBackgroundBrush(backgroundBrush());
    scene->setStartIndex(startIndex);
    scene->showEntries(false);
}
