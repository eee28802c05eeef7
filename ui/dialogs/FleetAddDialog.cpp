/*
 * Builds the form and turns what was typed into a FleetInput. The radio buttons decide through
 * updateEnabled() which fields can be used, and input() reads the same choice. accept() stores the
 * result in m_input, where numbers() finds it, and closes the dialog only if the input carries no
 * refusal.
 */
#include "ui/dialogs/FleetAddDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FleetAddDialog::FleetAddDialog(QWidget* parent)
    : QDialog(parent)
    , m_rangeChoice(new QRadioButton(tr("Bereich")))
    , m_listChoice(new QRadioButton(tr("Liste, eine Nummer je Zeile")))
    , m_firstField(new QLineEdit)
    , m_lastField(new QLineEdit)
    , m_listField(new QPlainTextEdit)
{
    m_rangeChoice->setChecked(true);
    m_firstField->setPlaceholderText(tr("z. B. 460 001"));
    m_lastField->setPlaceholderText(tr("z. B. 460 119"));
    for (QLineEdit* field : { m_firstField, m_lastField })
        field->setMaxLength(FleetInput::MaximumLength);

    auto* range = new QFormLayout;
    range->addRow(tr("Erste Nummer:"), m_firstField);
    range->addRow(tr("Letzte Nummer:"), m_lastField);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(tr("Hinzufügen"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &FleetAddDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FleetAddDialog::reject);
    // One connection is enough: radio buttons with the same parent exclude each other, so choosing
    // the list also toggles the range button.
    connect(m_rangeChoice, &QRadioButton::toggled, this, &FleetAddDialog::updateEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_rangeChoice);
    layout->addLayout(range);
    layout->addWidget(m_listChoice);
    layout->addWidget(m_listField);
    layout->addWidget(buttons);
    // The range button was checked before its signal was connected, so the first state has to be
    // set by hand.
    updateEnabled();
    setWindowTitle(tr("Nummern hinzufügen"));
}

void FleetAddDialog::updateEnabled()
{
    const bool range = m_rangeChoice->isChecked();
    m_firstField->setEnabled(range);
    m_lastField->setEnabled(range);
    m_listField->setEnabled(!range);
    (range ? static_cast<QWidget*>(m_firstField) : m_listField)->setFocus();
}

FleetInput FleetAddDialog::input() const
{
    if (m_listChoice->isChecked())
        return FleetInput::list(m_listField->toPlainText());
    return FleetInput::range(m_firstField->text(), m_lastField->text());
}

void FleetAddDialog::accept()
{
    // Stored before the check, so a refused attempt also replaces m_input; numbers() counts only
    // after acceptance.
    m_input = input();
    if (!m_input.refusal.isEmpty()) {
        QMessageBox::warning(this, tr("Nummern hinzufügen"), m_input.refusal);
        return;
    }
    QDialog::accept();
}
