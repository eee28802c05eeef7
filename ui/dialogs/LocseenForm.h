#pragma once

#include <QDialog>

// Captures a new entry (entry id -1) or edits an existing one, with up to
// six pictures.
class LocseenForm : public QDialog
{
    Q_OBJECT
public:
    LocseenForm(int entryId, int seriesId, QWidget* parent);
    ~LocseenForm() override;

    void done(int result) override;
    bool getResult(int* entryId, QString* number);
};
