/*
 * Keeps one atomic ratio for update() and current(); without an application object it becomes 1.0.
 */
#include "ui/scene/ScreenRatio.h"

#include <QGuiApplication>

#include <atomic>

namespace {
std::atomic<double> ratio { 1.0 };
}

namespace ScreenRatio {

void update()
{
    ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

double current()
{
    return ratio;
}

}
