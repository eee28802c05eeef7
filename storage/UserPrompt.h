#pragma once

#include <QString>

// What the storage layer needs to ask or tell the user. The UI layer
// installs the real dialogs at start; tests install a recording double.
class UserPrompt {
public:
    virtual ~UserPrompt() = default;

    // A warning box with the two buttons "Ja" and "Nein"; true only for "Ja".
    virtual bool confirm(const QString& title, const QString& text) = 0;
    // The information box of a failed database operation.
    virtual void inform(const QString& title, const QString& text) = 0;
    // A warning box with a single OK button.
    virtual void warn(const QString& title, const QString& text) = 0;
    // Runs the entry form for an existing entry; true when anything changed.
    virtual bool editEntry(int entryId, int* resultEntryId, QString* number) = 0;

    // Installing a prompt begins a session: the window's, or a test's.
    static void install(UserPrompt* prompt);
    static UserPrompt* current();

    // A read the database refused (not one that found no rows). The first
    // of a session is told in a box "DB-Fehler" with the driver's text, so
    // that an empty view is not taken for an empty collection; the rest go
    // to the debug channel, or a damaged table would raise a box per tile.
    static void tellReadFailure(const QString& driverText);
};
