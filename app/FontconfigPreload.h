#pragma once

#include <thread>

// Fontconfig reads its configuration and font caches once per process, at
// the first font anything asks for: some 10 ms, which the font database
// would otherwise wait for after the application object exists. Made before
// the application object, this reads them on a thread of its own while the
// application object connects to the display; the font database then finds
// them loaded. Ends when the thread has finished.
class FontconfigPreload {
public:
    FontconfigPreload();
    ~FontconfigPreload();
    FontconfigPreload(const FontconfigPreload&) = delete;
    FontconfigPreload& operator=(const FontconfigPreload&) = delete;

private:
    std::thread m_loader;
};
