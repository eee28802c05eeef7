#pragma once

#include <QDialog>

// Shows, while it is being constructed, a modal information box telling
// that a database operation failed.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    MessageDialog(const QString& title, const QString& text);
    ~MessageDialog() override;
};
