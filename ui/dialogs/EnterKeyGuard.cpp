/*
 * An event filter on the dialog swallows Return and keypad Enter before QDialog handles them;
 * other events pass through.
 */
#include "ui/dialogs/EnterKeyGuard.h"

#include <QDialog>
#include <QKeyEvent>

EnterKeyGuard::EnterKeyGuard(QDialog* dialog)
    : QObject(dialog)
{
}

void EnterKeyGuard::install(QDialog* dialog)
{
    // Being the dialog's child, the guard is deleted with it.
    dialog->installEventFilter(new EnterKeyGuard(dialog));
}

bool EnterKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parent() || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    key->accept();
    return true;
}
