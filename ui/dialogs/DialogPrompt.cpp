/*
 * Puts the storage layer's questions to the user and hands the answers back as return values.
 * askYesNo is static and takes a parent, so a form can call it for itself; confirm goes through it
 * without one.
 */
#include "ui/dialogs/DialogPrompt.h"

#include "ui/dialogs/LocseenForm.h"
#include "ui/dialogs/MessageDialog.h"

#include <QMessageBox>
#include <QPushButton>

bool DialogPrompt::askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QObject::tr("Ja"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QObject::tr("Nein"), QMessageBox::RejectRole);
    box.setEscapeButton(no);
    box.exec();
    // The buttons are custom ones, so the answer is found by comparing pointers; Escape counts as
    // a click on no and gives false.
    return box.clickedButton() == yes;
}

bool DialogPrompt::confirm(const QString& title, const QString& text)
{
    return askYesNo(nullptr, title, text);
}

void DialogPrompt::inform(const QString& title, const QString& text)
{
    MessageDialog dialog(title, text);
}

void DialogPrompt::warn(const QString& title, const QString& text)
{
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

bool DialogPrompt::editEntry(int entryId, int* resultEntryId, QString* number)
{
    LocseenForm form(entryId, 0, nullptr);
    form.exec();
    return form.getResult(resultEntryId, number);
}
