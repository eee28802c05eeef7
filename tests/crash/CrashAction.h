#pragma once

#include <QString>

class ModalAnswerer;
class QWidget;

// One thing the user does that writes, driven through the program's own
// widgets once its main window is up; StepCounter is armed where the
// writing starts. The program is closed through "Beenden" afterwards.
class CrashAction {
public:
    explicit CrashAction(const QString& name);

    bool known() const { return m_drive != nullptr; }
    // Counted from the program's very start, directories and database
    // creation included.
    bool countsStart() const { return m_countsStart; }
    static QString names();

    // Runs from the program's event loop.
    void run();
    bool completed() const { return m_completed; }
    QString failure() const { return m_failure; }

private:
    using Drive = bool (CrashAction::*)(QWidget* window);
    struct Entry {
        const char* name;
        Drive drive;
        bool countsStart;
        // The settings are written while the program ends.
        bool countsExit;
    };
    static const Entry Entries[];

    bool importPicture(QWidget* window);
    bool insertEntry(QWidget* window);
    bool updateEntry(QWidget* window);
    bool removePicture(QWidget* window);
    bool deleteEntry(QWidget* window);
    bool addGroup(QWidget* window);
    bool deleteGroup(QWidget* window);
    bool changeSettings(QWidget* window);
    bool firstStart(QWidget* window);

    bool press(QWidget* dialog, const QString& text);
    bool fail(const QString& why);
    bool confirmArmed(QWidget* box);
    void answerPictureForm(ModalAnswerer& answerer, bool& done);

    Drive m_drive = nullptr;
    bool m_countsStart = false;
    bool m_countsExit = false;
    bool m_completed = false;
    QString m_failure;
};
