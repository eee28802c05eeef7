/*
 * Chooses between a terminal job and the window by the arguments.
 */
#include "app/CommandLine.h"
#include "app/Startup.h"

int main(int argc, char** argv)
{
    if (CommandLine::isRequested(argc, argv))
        return CommandLine::run(argc, argv);
    return Startup::run(argc, argv);
}
