#include "ui/mainwindow/ViewFocusKeeper.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

ViewFocusKeeper::ViewFocusKeeper(QWidget* view, QObject* parent)
    : QObject(parent)
    , m_view(view)
{
    qApp->installEventFilter(this);
}

ViewFocusKeeper::~ViewFocusKeeper()
{
    qApp->removeEventFilter(this);
}

// The view's window is not active yet while the dialog hides: the focus
// is only noted there and taken as soon as the window is active again.
// A dialog on top of another one leaves the lower dialog's focus alone.
bool ViewFocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || !m_view)
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog && dialog->isWindow())
        m_view->setFocus(Qt::OtherFocusReason);
    return false;
}
