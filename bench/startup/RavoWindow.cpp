#include "WindowCloser.h"

#include "app/Startup.h"

#include <QCoreApplication>

// The program's own start-up, unchanged; the closer joins when the
// application object is made, before the main window exists.
static void installCloser()
{
    WindowCloser::install();
}
Q_COREAPP_STARTUP_FUNCTION(installCloser)

int main(int argc, char** argv)
{
    return Startup::run(argc, argv);
}
