#include "ui/scene/PictureScrollList.h"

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

void PictureScrollList::reloadGroups()
{
    QList<QSqlRecord> groups;
    LocDataManager::instance()->getLocGroups(0, groups);
    fill(groups);
}

// Everything is built anew, so no button outlives a change of the groups.
void PictureScrollList::fill(const QList<QSqlRecord>& groups)
{
    delete m_grid;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_grid = new QGridLayout;
    for (int i = 0; i < groups.size(); ++i) {
        const QSqlRecord& group = groups.at(i);
        auto* button = new PictureItem(group.value("id").toInt(), group.value("pictPath").toString(), m_navigator);
        m_buttons.append(button);
        button->setIconSize(QSize(IconSide, IconSide));
        // The odd rows stay empty as gaps between the pictures.
        m_grid->addWidget(button, 2 * i, 0, 1, 3);
    }
    setIcons();
    // The widget takes exactly the buttons' size, so the scroll area around it scrolls.
    m_grid->setSizeConstraint(QLayout::SetFixedSize);
    setLayout(m_grid);
}

// The pictures are decoded side by side, each button then gets its own in
// the list's order. The threads are a pool of their own that ends with the
// fill, so none stays idle beside the session after the start.
void PictureScrollList::setIcons()
{
    QStringList paths;
    for (const PictureItem* button : qAsConst(m_buttons))
        paths.append(button->picturePath());
    QThreadPool pool;
    const QList<QImage> images = QtConcurrent::blockingMapped(&pool, paths, &PictureItem::iconImage);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setIconImage(images.at(i));
}
