#include "storage/UserPrompt.h"

#include <QDebug>

namespace {
UserPrompt* installed = nullptr;
bool readFailureTold = false;
}

void UserPrompt::install(UserPrompt* prompt)
{
    installed = prompt;
    readFailureTold = false;
}

UserPrompt* UserPrompt::current()
{
    if (!installed)
        qFatal("UserPrompt::current: no prompt installed");
    return installed;
}

void UserPrompt::tellReadFailure(const QString& driverText)
{
    // Without a prompt (a command without a window) there is no one to tell.
    if (readFailureTold || !installed) {
        qDebug() << "read failed:" << driverText;
        return;
    }
    readFailureTold = true;
    current()->inform("DB-Fehler", driverText);
}
