#pragma once

#include <QElapsedTimer>
#include <QFuture>
#include <QString>

// How far a long care job is, on one line of standard error that is
// written over in place: "what: k von n (p %)". Only when standard error is
// a terminal; into a pipe or a file (cron mails, logs) nothing is written.
// The line is cleared again when the job is done.
class TerminalProgress {
public:
    TerminalProgress(const QString& what, int total);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void show(int done);
    // Whether standard error is a terminal, where progress is shown.
    static bool isShown();
    // Waits for work running on other threads, its progress shown meanwhile.
    template <typename T> void follow(QFuture<T> future)
    {
        while (m_terminal && !future.isFinished()) {
            show(future.progressValue());
            pause();
        }
        future.waitForFinished();
        show(future.progressValue());
    }

private:
    void put(const QByteArray& bytes) const;
    static void pause();

    bool m_terminal = false;
    QString m_what;
    int m_total = 0;
    int m_percent = -1;
    QElapsedTimer m_sinceShown;
};
