#pragma once

#include <QFuture>

// Fontconfig reads its configuration and font caches once per process, at
// the first font anything asks for: some 10 ms, which the font database
// would otherwise wait for after the application object exists. Made before
// the application object, this reads them in the background while the
// application object connects to the display; the font database then finds
// them loaded. Ends when the read has finished.
class FontconfigPreload {
public:
    FontconfigPreload();
    ~FontconfigPreload();
    FontconfigPreload(const FontconfigPreload&) = delete;
    FontconfigPreload& operator=(const FontconfigPreload&) = delete;

private:
    QFuture<void> m_loaded;
};
