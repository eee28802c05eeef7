#include "WindowCloser.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

void WindowCloser::install()
{
    qApp->installEventFilter(new WindowCloser);
}

bool WindowCloser::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closing || event->type() != QEvent::Paint)
        return false;
    auto* window = qobject_cast<QMainWindow*>(watched);
    if (!window || !window->isWindow())
        return false;
    // Queued, so that the first frame is finished before the window goes.
    m_closing = true;
    QTimer::singleShot(0, window, &QWidget::close);
    return false;
}
