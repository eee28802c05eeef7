#include "ui/scene/PictureScrollList.h"

#include "storage/CatalogRows.h"
#include "storage/LocDataManager.h"
#include "ui/scene/PictureItem.h"

#include <QGridLayout>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

namespace {
const int IconSide = 100;
}

PictureScrollList::PictureScrollList(SceneNavigator* navigator)
    : QWidget(nullptr)
    , m_navigator(navigator)
{
    reloadGroups();
}

PictureScrollList::PictureScrollList(SceneNavigator* navigator, const Groups& groups)
    : QWidget(nullptr)
    , m_navigator(navigator)
{
    fill(groups.rows, groups.icons.results());
}

PictureScrollList::Groups PictureScrollList::readGroups(QThreadPool* pool)
{
    Groups groups;
    LocDataManager::instance()->getLocGroups(0, groups.rows);
    groups.icons = QtConcurrent::mapped(pool, picturePaths(groups.rows), &PictureItem::iconImage);
    return groups;
}

void PictureScrollList::reloadGroups()
{
    QList<QSqlRecord> groups;
    LocDataManager::instance()->getLocGroups(0, groups);
    fill(groups, iconImages(picturePaths(groups)));
}

QStringList PictureScrollList::picturePaths(const QList<QSqlRecord>& groups)
{
    QStringList paths;
    for (const QSqlRecord& group : groups)
        paths.append(Group::fromRecord(group).pictPath);
    return paths;
}

// The pictures are decoded side by side, in the list's order. The threads
// are a pool of their own that ends with the decode, so none stays idle
// beside the session after the start.
QList<QImage> PictureScrollList::iconImages(const QStringList& paths)
{
    QThreadPool pool;
    return QtConcurrent::blockingMapped(&pool, paths, &PictureItem::iconImage);
}

// Everything is built anew, so no button outlives a change of the groups.
void PictureScrollList::fill(const QList<QSqlRecord>& groups, const QList<QImage>& icons)
{
    delete m_grid;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_grid = new QGridLayout;
    for (int i = 0; i < groups.size(); ++i) {
        const Group group = Group::fromRecord(groups.at(i));
        auto* button = new PictureItem(group.id, group.pictPath, m_navigator);
        m_buttons.append(button);
        button->setIconSize(QSize(IconSide, IconSide));
        // The odd rows stay empty as gaps between the pictures.
        m_grid->addWidget(button, 2 * i, 0, 1, 3);
    }
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setIconImage(icons.at(i));
    // The widget takes exactly the buttons' size, so the scroll area around it scrolls.
    m_grid->setSizeConstraint(QLayout::SetFixedSize);
    setLayout(m_grid);
}
