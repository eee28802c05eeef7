#pragma once

class CollectionLock;

// The process from resources to event loop; answers the exit status.
namespace Startup {

int run(int argc, char** argv);
// Everything after the application object and the plugin path: the
// collection (lock, data directories, database), main window and event loop.
int runSession();

// The installed desktop entry's name, by which a dock matches the window to it.
inline constexpr const char* DesktopFileName = "app.ravo.RavoApp";

// Plugins are looked up in <dir>/plugins, then in <dir>, the executable's
// folder. Where there is no <dir>/plugins (the Debian package, which
// depends on the system's plugins), the toolkit's plugin folder takes its
// place.
void setPluginPath();
void ensureDataDirectories();
// Takes the collection's lock, then completes the directories and opens the
// database, so that a second window writes nothing; false when the program
// must not go on (the user has been told why).
bool openCollection(CollectionLock& lock);
// Opens the database and makes the tables it lacks; reports a failure.
bool openStorage();

}
