#include "ui/scene/PictureScrollList.h"

#include "pictures/BackgroundWork.h"
#include "storage/CatalogRows.h"
#include "storage/LocDataManager.h"
#include "ui/scene/PictureItem.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

namespace {
const int IconSide = 100;
// Two threads decode the first screenful of group pictures well before the
// first frame. With one on every core they took the cores that the window's
// own thread needed meanwhile, and the start took longer.
const int FirstScreenfulWorkers = 2;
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
    fill(groups.rows);
    awaitIcons(m_iconsAhead, groups.icons, 0, groups.iconsAhead);
    // One thread is enough for what nobody sees yet; more of them only
    // compete with the first frame and keep the window from closing.
    const QStringList later = picturePaths(groups.rows).mid(groups.iconsAhead);
    awaitIcons(m_iconsLater, BackgroundWork::mapped(BackgroundWork::Priority::Idle, 1, later, &PictureItem::iconImage),
        groups.iconsAhead, m_buttons.size());
}

PictureScrollList::~PictureScrollList()
{
    stopPendingIcons();
}

PictureScrollList::Groups PictureScrollList::readGroups()
{
    Groups groups;
    LocDataManager::instance()->getLocGroups(0, groups.rows);
    groups.iconsAhead = firstScreenful(groups.rows.size());
    groups.icons = BackgroundWork::mapped(BackgroundWork::Priority::Awaited, FirstScreenfulWorkers,
        picturePaths(groups.rows).mid(0, groups.iconsAhead), &PictureItem::iconImage);
    return groups;
}

// A button is at least as high as its icon: no more of them can be in sight
// when the window first shows, on whichever screen it shows.
int PictureScrollList::firstScreenful(int groups)
{
    int height = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        height = qMax(height, screen->availableGeometry().height());
    return qMin(groups, height / IconSide + 1);
}

// The buttons from firstButton up to endButton take their pictures from
// icons, in order.
void PictureScrollList::awaitIcons(
    QFutureWatcher<QImage>& watcher, const QFuture<QImage>& icons, int firstButton, int endButton)
{
    for (int i = firstButton; i < endButton; ++i)
        m_buttons.at(i)->setPendingIcon(icons, i - firstButton);
    connect(&watcher, &QFutureWatcherBase::resultReadyAt, this,
        [this, firstButton](int index) { m_buttons.at(firstButton + index)->takePendingIcon(); });
    watcher.setFuture(icons);
}

// Pictures no button has taken yet are not decoded any more; the decodes
// under way end before the buttons go.
void PictureScrollList::stopPendingIcons()
{
    for (QFutureWatcher<QImage>* watcher : { &m_iconsAhead, &m_iconsLater }) {
        QFuture<QImage> icons = watcher->future();
        watcher->disconnect(this);
        watcher->setFuture(QFuture<QImage>());
        icons.cancel();
        icons.waitForFinished();
    }
}

void PictureScrollList::reloadGroups()
{
    QList<QSqlRecord> groups;
    LocDataManager::instance()->getLocGroups(0, groups);
    stopPendingIcons();
    fill(groups);
    const QList<QImage> icons = iconImages(picturePaths(groups));
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setIconImage(icons.at(i));
}

QStringList PictureScrollList::picturePaths(const QList<QSqlRecord>& groups)
{
    QStringList paths;
    for (const QSqlRecord& group : groups)
        paths.append(Group::fromRecord(group).pictPath);
    return paths;
}

// The pictures are decoded side by side, in the list's order.
QList<QImage> PictureScrollList::iconImages(const QStringList& paths)
{
    return BackgroundWork::mapped(
        BackgroundWork::Priority::Awaited, QThread::idealThreadCount(), paths, &PictureItem::iconImage)
        .results();
}

// Everything is built anew, so no button outlives a change of the groups.
void PictureScrollList::fill(const QList<QSqlRecord>& groups)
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
    // The widget takes exactly the buttons' size, so the scroll area around it scrolls.
    m_grid->setSizeConstraint(QLayout::SetFixedSize);
    setLayout(m_grid);
}
