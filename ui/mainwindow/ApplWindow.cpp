#include "ui/mainwindow/ApplWindow.h"

#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"

ApplWindow::ApplWindow()
{
    ColorSetting::instance();
    LocDataManager::instance();
    resize(1280, 850);
    setWindowTitle(tr("Ravo App"));
}

ApplWindow::~ApplWindow()
{
    ColorSetting::destroy();
}
