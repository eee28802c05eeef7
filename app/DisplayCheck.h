#pragma once

#include <QStringList>

// Whether the window can reach a display, asked before the application
// object exists: without one QApplication aborts with the toolkit's own
// English text.
namespace DisplayCheck {

// A platform named by -platform or QT_QPA_PLATFORM is trusted unless it is
// only X11 (xcb) and DISPLAY is not set; with none named, DISPLAY or
// WAYLAND_DISPLAY must be set.
bool displayFound(const QStringList& arguments);

// The German message for a start without a display.
QString noDisplayText();

}
