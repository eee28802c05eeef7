#pragma once

// The care of a collection from a terminal, over ssh or from cron: check,
// repair, backup, relinking moved originals and the two exports. Runs
// without a display on a QCoreApplication; exit status 0 for success and a
// clean result, 1 for problems found or a failed action, 2 for a usage
// error.
namespace CommandLine {

// True when the arguments ask for one of these jobs (or for help or the
// version) rather than for the window; the toolkit's own single-dash
// options (-platform, -style ...) still go to the window.
bool isRequested(int argc, char** argv);

int run(int argc, char** argv);

enum Status { Success = 0, Problems = 1, UsageError = 2 };

}
