#pragma once

#include "storage/FleetInput.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// "Nummern hinzufügen": a range from a first to a last number, or a pasted
// list with one number per line. Accepted only with input that gives
// numbers; otherwise it says why and stays open.
class FleetAddDialog : public QDialog {
    Q_OBJECT
public:
    explicit FleetAddDialog(QWidget* parent);

    // The numbers given, once accepted.
    QStringList numbers() const { return m_input.numbers; }

    void accept() override;

private:
    void updateEnabled();
    FleetInput input() const;

    QRadioButton* m_rangeChoice;
    QRadioButton* m_listChoice;
    QLineEdit* m_firstField;
    QLineEdit* m_lastField;
    QPlainTextEdit* m_listField;
    FleetInput m_input;
};
