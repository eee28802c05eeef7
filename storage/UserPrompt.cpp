#include "storage/UserPrompt.h"

#include <QtGlobal>

namespace {
UserPrompt* installed = nullptr;
}

void UserPrompt::install(UserPrompt* prompt)
{
    installed = prompt;
}

UserPrompt* UserPrompt::current()
{
    if (!installed)
        qFatal("UserPrompt::current: no prompt installed");
    return installed;
}
