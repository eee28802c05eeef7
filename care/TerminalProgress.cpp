/*
 * Rewrites one status line on standard error while a job runs. show() turns a count into a
 * percentage and drops repeats that come too soon, put() writes the bytes, and the destructor
 * erases the line.
 */
#include "care/TerminalProgress.h"

#include <QObject>
#include <QThread>

#include <unistd.h>

namespace {

// Often enough to see it move, seldom enough to cost nothing.
const int ShownEveryMs = 100;
const int FollowEveryMs = 20;
const char* ClearLine = "\r\x1b[K";

}

TerminalProgress::TerminalProgress(const QString& what, int total)
    : m_terminal(isShown())
    , m_what(what)
    , m_total(total)
{
}

bool TerminalProgress::isShown()
{
    return ::isatty(STDERR_FILENO) == 1;
}

TerminalProgress::~TerminalProgress()
{
    // Still -1 when show() never wrote, so there is nothing to erase.
    if (m_percent >= 0)
        put(ClearLine);
}

void TerminalProgress::show(int done)
{
    if (!m_terminal || m_total <= 0)
        return;
    // In 64 bits, as done * 100 leaves the range of int from 21,474,837 on.
    const int percent = int(qint64(done) * 100 / m_total);
    // A changed percentage shows at once; an unchanged one waits out the interval.
    if (percent == m_percent && m_sinceShown.isValid() && m_sinceShown.elapsed() < ShownEveryMs)
        return;
    m_percent = percent;
    m_sinceShown.start();
    put(ClearLine + QObject::tr("%1: %2 von %3 (%4 %)").arg(m_what).arg(done).arg(m_total).arg(percent).toUtf8());
}

// Straight to the descriptor: the line must show now, before the job's
// buffered report.
void TerminalProgress::put(const QByteArray& bytes) const
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}

void TerminalProgress::pause()
{
    QThread::msleep(FollowEveryMs);
}
