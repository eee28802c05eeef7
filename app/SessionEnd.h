#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// A logout or shutdown (SIGTERM), Ctrl+C in a terminal (SIGINT) and a closed
// terminal (SIGHUP) end the session as "Beenden" does, so that the settings
// are written. The handler only writes a byte to a socket pair; the event
// loop reads it, closes every open dialog as Escape would, innermost first,
// and then runs the end. The default handlers return when this goes.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    SessionEnd();
    ~SessionEnd() override;

    // What ends the session once no dialog is open any more. A signal that
    // came before (while the start still ran) ends the session as soon as
    // this is set.
    void endsBy(std::function<void()> end);

    static QList<int> signalNumbers();

private:
    void signalArrived();
    void closeDialogs();

    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_end;
    bool m_ending = false;
};
