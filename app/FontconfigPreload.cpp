#include "app/FontconfigPreload.h"

#include "pictures/BackgroundWork.h"

#include <fontconfig/fontconfig.h>

// FcInit() loads the default configuration once; a later call, the toolkit's
// own among them, finds it loaded and returns at once.
FontconfigPreload::FontconfigPreload()
    : m_loaded(BackgroundWork::run(BackgroundWork::Priority::Awaited, [] { FcInit(); }))
{
}

FontconfigPreload::~FontconfigPreload()
{
    m_loaded.waitForFinished();
}
