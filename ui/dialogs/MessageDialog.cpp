/*
 * Runs the information box inside the constructor, which therefore returns once the user dismisses
 * it.
 */
#include "ui/dialogs/MessageDialog.h"

#include <QMessageBox>

MessageDialog::MessageDialog(const QString& title, const QString& text)
    : QDialog(nullptr)
{
    QMessageBox::information(this, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

MessageDialog::~MessageDialog() = default;
