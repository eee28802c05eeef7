#include "app/FontconfigPreload.h"

#include <fontconfig/fontconfig.h>

// FcInit() loads the default configuration once; a later call, the toolkit's
// own among them, finds it loaded and returns at once.
FontconfigPreload::FontconfigPreload()
    : m_loader([] { FcInit(); })
{
}

FontconfigPreload::~FontconfigPreload()
{
    m_loader.join();
}
