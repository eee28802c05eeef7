#pragma once

// The care of a collection from a terminal, over ssh or from cron: check,
// repair, backup, relinking moved originals, the two exports and finding a
// number. Runs without a display on a QCoreApplication: this parses the
// call and hands it to its job in care/ (CareJobs), whose status it answers.
namespace CommandLine {

// True when the arguments ask for anything but the window: one of these
// jobs, help, the version, or something that is no call at all, which
// run() refuses. Only the toolkit's own arguments (-platform, -style ...)
// or none at all start the window.
bool isRequested(int argc, char** argv);

int run(int argc, char** argv);

}
