#pragma once

#include "ui/mainwindow/SceneFonts.h"

#include <QFuture>
#include <QIcon>
#include <QImage>

// Work the first window needs that no widget has to do on the GUI thread,
// started when the session begins, so that it runs while the collection
// opens and the window is built: the window icon's image decoded, the
// installed fonts listed and the scene's fonts made from them, and the
// session bus connected, which the accessibility bridge of a desktop
// platform asks for when the first button gets its text.
class EarlyWork {
public:
    EarlyWork();
    ~EarlyWork();
    EarlyWork(const EarlyWork&) = delete;
    EarlyWork& operator=(const EarlyWork&) = delete;

    // The compiled-in application icon, as QIcon(":/images/Lok.png") gives it.
    QIcon windowIcon();
    QFuture<QList<SceneFont>> sceneFonts() const;

    static constexpr const char* WindowIconPath = ":/images/Lok.png";

private:
    QFuture<QImage> m_windowIcon;
    QFuture<QList<SceneFont>> m_sceneFonts;
    QFuture<void> m_sessionBus;
};
