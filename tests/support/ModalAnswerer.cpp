/*
 * Looks for the active modal widget every 10 ms and gives a newly seen one the next queued answer.
 * press() and chooseFile() wrap their work in a closure that act() queues; poll() takes it off,
 * and answer() records the dialog before passing the closure to the event loop. Queue answers
 * before the call that opens the dialog, since that call may not return until the dialog closes.
 */
#include "support/ModalAnswerer.h"

#include "support/FormControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

bool clickButton(QWidget* parent, const QString& text)
{
    QAbstractButton* found = FormControls::button<QAbstractButton>(parent, text);
    // button() falls back to a hidden match, so visibility is checked again here.
    if (!found || !found->isVisible())
        return false;
    found->click();
    return true;
}

ModalAnswerer::ModalAnswerer()
{
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start(10);
}

ModalAnswerer& ModalAnswerer::press(const QString& buttonText)
{
    return act([buttonText](QWidget* modal) {
        if (buttonText == "Escape")
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (!clickButton(modal, buttonText))
            qWarning() << "no button" << buttonText << "in" << modal->windowTitle();
    });
}

ModalAnswerer& ModalAnswerer::chooseFile(const QString& path)
{
    return act([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            qWarning() << "expected a file dialog, found" << modal->metaObject()->className();
            return;
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // selectFile() leaves a focused file name field as it is, so the
        // focus goes first or the path would never reach the field.
        if (QWidget* focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
}

ModalAnswerer& ModalAnswerer::act(std::function<void(QWidget*)> action)
{
    m_answers.append(std::move(action));
    return *this;
}

bool ModalAnswerer::waitUntilAnswered(int timeoutMs)
{
    // An answer leaves the queue when poll() takes it, so this can return before the last action
    // has run.
    return QTest::qWaitFor([this] { return m_answers.isEmpty(); }, timeoutMs);
}

void ModalAnswerer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || m_answers.isEmpty())
        return;
    // A dialog can stay open over several ticks and must not use up a second answer. A QPointer
    // turns null when its widget is deleted, so a later dialog at the same address still counts as
    // new.
    for (const QPointer<QWidget>& handled : m_handled)
        if (handled == modal)
            return;
    m_handled.append(modal);
    answer(modal, m_answers.takeFirst());
}

void ModalAnswerer::answer(QWidget* modal, const std::function<void(QWidget*)>& action)
{
    Seen record { modal->metaObject()->className(), modal->windowTitle(), QString(), {} };
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        record.text = box->text();
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
        if (button->isVisible())
            record.buttons.append(FormControls::shownText(button));
    seen.append(record);
    // Runs from the event loop, not from this timer, so that a dialog the
    // action opens is polled and answered in its turn.
    QPointer<QWidget> target(modal);
    QTimer::singleShot(0, this, [target, action] {
        if (target)
            action(target);
    });
}
