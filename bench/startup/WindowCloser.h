#pragma once

#include <QObject>

// Closes the first main window as soon as it has been painted, so that a
// start-up can be timed from process start to exit without a person.
class WindowCloser : public QObject {
public:
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_closing = false;
};
