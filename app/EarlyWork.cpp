#include "app/EarlyWork.h"

#include "pictures/ImageFile.h"
#include "storage/ColorSetting.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The platforms whose accessibility bridge talks over the session bus.
bool platformUsesSessionBus()
{
    const QString platform = QGuiApplication::platformName();
    return platform == "xcb" || platform.startsWith("wayland");
}

}

EarlyWork::EarlyWork()
{
    m_pool.setMaxThreadCount(3);
    m_windowIcon = QtConcurrent::run(&m_pool, [] { return ImageFile::read(WindowIconPath); });
    // The font database is filled once per process, under its own lock;
    // the font engines that size the scene fonts are this thread's own.
    m_sceneFonts = QtConcurrent::run(&m_pool, [] { return SceneFonts::make(ColorSetting::fontFamily()); });
    // The one session connection of the process: made here, the bridge finds
    // it made; where there is no bus, the failed attempt is not repeated.
    if (platformUsesSessionBus())
        m_sessionBus = QtConcurrent::run(&m_pool, [] { QDBusConnection::sessionBus(); });
}

EarlyWork::~EarlyWork()
{
    m_pool.waitForDone();
}

QFuture<QList<SceneFont>> EarlyWork::sceneFonts() const
{
    return m_sceneFonts;
}

QIcon EarlyWork::windowIcon()
{
    const QImage image = m_windowIcon.result();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
