#pragma once

#include <QObject>

class QDialog;

// Keeps Enter in a form's fields from reaching the dialog, whose default
// button ("Schliessen") would close it and drop what was typed. A focused
// button still takes Enter itself, and a multi-line field still breaks its
// line: both use the key before it reaches the dialog.
class EnterKeyGuard : public QObject {
public:
    // The guard lives as long as the dialog.
    static void install(QDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterKeyGuard(QDialog* dialog);
};
