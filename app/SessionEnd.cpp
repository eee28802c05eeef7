#include "app/SessionEnd.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the handler, [1] is read by the event loop.
int g_pipe[2] = { -1, -1 };

void onSignal(int)
{
    // The interrupted code may be about to read errno.
    const int savedErrno = errno;
    const char byte = 1;
    // Nothing else is safe here; a full pipe already has a byte waiting.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = savedErrno;
}

void setHandler(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

}

SessionEnd::SessionEnd()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qWarning("SessionEnd: no socket pair, the session's end is not caught: %s", strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::signalArrived);
    for (int number : signalNumbers())
        setHandler(number, onSignal);
}

SessionEnd::~SessionEnd()
{
    if (!m_notifier)
        return;
    for (int number : signalNumbers())
        setHandler(number, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

QList<int> SessionEnd::signalNumbers()
{
    return { SIGTERM, SIGINT, SIGHUP };
}

void SessionEnd::endsBy(std::function<void()> end)
{
    m_end = std::move(end);
    if (m_ending)
        QMetaObject::invokeMethod(this, &SessionEnd::closeDialogs, Qt::QueuedConnection);
}

void SessionEnd::signalArrived()
{
    char bytes[64];
    while (::read(g_pipe[1], bytes, sizeof bytes) > 0) { }
    m_ending = true;
    closeDialogs();
}

// One dialog at a time: its exec() returns only once this slot has
// returned, and the code after it may still open another one. So the next
// round runs from the event loop again, until none is left.
void SessionEnd::closeDialogs()
{
    if (!m_ending)
        return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(modal, &press);
        // One that does not take Escape is rejected or closed outright.
        if (modal->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
        QMetaObject::invokeMethod(this, &SessionEnd::closeDialogs, Qt::QueuedConnection);
        return;
    }
    // A signal during the start waits for the window.
    if (!m_end)
        return;
    m_ending = false;
    m_end();
}
