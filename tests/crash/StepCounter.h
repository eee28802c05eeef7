#pragma once

#include <string>

// The steps of one action, counted from arm() to disarm(): every statement
// that writes (or opens or ends a transaction) as it starts, and every file
// operation below ./Data that changes something once it is done. Each step
// is logged on stdout as "S <n> <kind> <detail>"; at the kill point the
// process ends itself with SIGKILL, as a power cut would end it.
namespace StepCounter {

// Remembers the working directory, from which on files below ./Data are
// followed; killPoint 0 lets the action run to its end.
void start(int killPoint);
// Counts the statements of the default connection from now on; false when
// it is no SQLite connection.
bool watchStatements();
// Counts the statements of every SQLite connection opened from now on, so
// that a first start is counted from the creation of its file.
void watchEveryConnection();
void arm();
void disarm();
bool armed();
int steps();

// kind is a fixed word ("sql", "create", "write", "sync", ...).
void step(const char* kind, const std::string& detail);
// Free text on the log, for the end of a run or a driver's failure.
void say(const std::string& line);

// The path relative to the working directory when it lies in ./Data (or is
// ./Data itself), else an empty string.
std::string dataPath(const char* path);
bool tracking();

}
