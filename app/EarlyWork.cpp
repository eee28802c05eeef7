#include "app/EarlyWork.h"

#include "pictures/BackgroundWork.h"
#include "pictures/ImageFile.h"
#include "storage/ColorSetting.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPixmap>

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
    using Priority = BackgroundWork::Priority;
    m_windowIcon = BackgroundWork::run(Priority::Awaited, [] { return ImageFile::read(WindowIconPath); });
    // The font database is filled once per process, under its own lock;
    // the font engines that size the scene fonts are this thread's own.
    m_sceneFonts = BackgroundWork::run(Priority::Awaited, [] { return SceneFonts::make(ColorSetting::fontFamily()); });
    // The one session connection of the process: made here, the bridge finds
    // it made; where there is no bus, the failed attempt is not repeated.
    // It mostly waits, on a thread of its own beside the other two.
    if (platformUsesSessionBus())
        m_sessionBus = BackgroundWork::run(Priority::Soon, [] { QDBusConnection::sessionBus(); });
}

EarlyWork::~EarlyWork()
{
    m_windowIcon.waitForFinished();
    m_sceneFonts.waitForFinished();
    m_sessionBus.waitForFinished();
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
