#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the modal widgets that a test's actions open, one queued answer
// per new modal widget, in order: presses a named button, Escape, picks a
// file in a file dialog, or runs a custom action on the dialog.
class ModalAnswerer : public QObject {
public:
    struct Seen {
        QString className;
        QString title;
        QString text;
        QStringList buttons;
    };

    ModalAnswerer();

    // Button text as shown without '&' ("Ja", "Nein", "OK"), or "Escape".
    ModalAnswerer& press(const QString& buttonText);
    // Selects path and accepts; an empty path cancels the file dialog.
    ModalAnswerer& chooseFile(const QString& path);
    ModalAnswerer& act(std::function<void(QWidget*)> action);

    // Waits until every queued answer was used.
    bool waitUntilAnswered(int timeoutMs = 10000);
    int pending() const { return int(m_answers.size()); }

    QList<Seen> seen;

private:
    void poll();
    void answer(QWidget* modal, const std::function<void(QWidget*)>& action);

    QTimer m_timer;
    QList<std::function<void(QWidget*)>> m_answers;
    QList<QPointer<QWidget>> m_handled;
};

// Clicks the button whose visible text (without '&') is text; false if none.
bool clickButton(QWidget* parent, const QString& text);
