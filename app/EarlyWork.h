#pragma once

#include <QFuture>
#include <QIcon>
#include <QImage>

// Work the first window needs that no widget has to do on the GUI thread,
// started on the pool's threads when the session begins, so that it runs
// while the collection opens and the window is built: the window icon's
// image decoded, and the installed fonts listed, which the scene's fonts are
// then made from.
class EarlyWork {
public:
    EarlyWork();
    ~EarlyWork();
    EarlyWork(const EarlyWork&) = delete;
    EarlyWork& operator=(const EarlyWork&) = delete;

    // The compiled-in application icon, as QIcon(":/images/Lok.png") gives it.
    QIcon windowIcon();

    static constexpr const char* WindowIconPath = ":/images/Lok.png";

private:
    QFuture<QImage> m_windowIcon;
    QFuture<void> m_fonts;
};
