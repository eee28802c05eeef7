#include "CrashAction.h"
#include "StepCounter.h"

#include "app/Startup.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

// ravo-crashtest <action> <kill point>: the program's own start-up in the
// working directory, then one action; with a kill point N > 0 the process
// kills itself at step N of the action. Prints "completed <steps>" when it
// ran to its end. The first start is counted from before the data
// directories are made.
int main(int argc, char** argv)
{
    if (argc != 3) {
        StepCounter::say(
            std::string("usage: ravo-crashtest <action> <kill point>; actions: ") + CrashAction::names().toStdString());
        return 2;
    }
    CrashAction action(argv[1]);
    if (!action.known()) {
        StepCounter::say(std::string("unknown action ") + argv[1]);
        return 2;
    }
    StepCounter::start(std::atoi(argv[2]));
    if (action.countsStart()) {
        StepCounter::watchEveryConnection();
        StepCounter::arm();
    }

    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    Startup::setPluginPath();
    QTimer::singleShot(0, &app, [&action] { action.run(); });
    const int status = Startup::runSession();
    StepCounter::disarm();
    if (!action.completed()) {
        StepCounter::say("failed: " + action.failure().toStdString());
        return 3;
    }
    StepCounter::say("completed " + std::to_string(StepCounter::steps()));
    return status;
}
