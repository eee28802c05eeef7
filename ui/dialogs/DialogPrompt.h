#pragma once

#include "storage/UserPrompt.h"

class QWidget;

// The real boxes and forms behind the storage layer's questions.
class DialogPrompt : public UserPrompt {
public:
    bool confirm(const QString& title, const QString& text) override;
    void inform(const QString& title, const QString& text) override;
    void warn(const QString& title, const QString& text) override;
    bool editEntry(int entryId, int* resultEntryId, QString* number) override;

    // Asks with a warning box that has only "Ja" and "Nein"; Escape and the
    // close button count as "Nein".
    static bool askYesNo(QWidget* parent, const QString& title, const QString& text);
};
