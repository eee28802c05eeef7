#pragma once

// The process from resources to event loop; answers the exit status.
namespace Startup {

int run(int argc, char** argv);
// Everything after the application object and the plugin path: data
// directories, database, main window and event loop.
int runSession();

// Plugins are looked up only beside the executable: <dir>/plugins, then <dir>.
void setPluginPath();
void ensureDataDirectories();
// Opens (and on a first start creates) the database; reports a failure.
bool openStorage();

}
