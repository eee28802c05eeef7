#include "app/Startup.h"

#include "app/DirectoryLister.h"
#include "app/EarlyWork.h"
#include "app/FontconfigPreload.h"
#include "app/SessionEnd.h"
#include "storage/CollectionLock.h"
#include "storage/Database.h"
#include "storage/IndexCompletion.h"
#include "storage/SessionSnapshot.h"
#include "storage/UserPrompt.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/mainwindow/ApplWindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>

#include <memory>

static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

// The lock lives in ./Data, so this folder alone is made before it.
static void ensureDataFolder()
{
    DirectoryLister("./").ensureSubdirectory("./", "Data");
}

static void ensurePictureFolders()
{
    DirectoryLister("./Data").ensureSubdirectory("./Data", "Pictures");
    const DirectoryLister pictures("./Data/Pictures");
    for (const char* name : { "AuxFolder", "Folder001", "Folder002" })
        pictures.ensureSubdirectory("./Data/Pictures", name);
}

// Only another running window keeps the program out. A lock that cannot be
// written at all (a read-only folder) lets it go on: there, nothing can be
// overwritten either, and what fails is reported where it fails.
static bool takeLock(CollectionLock& lock)
{
    if (lock.tryLock() || !lock.isHeldElsewhere())
        return true;
    UserPrompt::current()->warn(QObject::tr("Bereits geöffnet"),
        QObject::tr("Die Sammlung in %1 ist schon in einem anderen Fenster geöffnet.")
            .arg(QDir::toNativeSeparators(lock.dataFolder())));
    return false;
}

namespace Startup {

void setPluginPath()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    QCoreApplication::setLibraryPaths({ appDir });
    QCoreApplication::addLibraryPath(appDir + "/plugins");
}

void ensureDataDirectories()
{
    ensureDataFolder();
    ensurePictureFolders();
}

bool openCollection(CollectionLock& lock)
{
    ensureDataFolder();
    if (!takeLock(lock))
        return false;
    ensurePictureFolders();
    return openStorage();
}

// A file without tables (a first start cut short) is completed as new.
bool openStorage()
{
    if (Database::openDatabase() && Database::completeTables())
        return true;
    QMessageBox::warning(nullptr, QObject::tr("Datenbankfehler Error"),
        QObject::tr("Das Verbinden funktioniert nicht!"), QMessageBox::Ok);
    return false;
}

int run(int argc, char** argv)
{
    registerResources();
    const FontconfigPreload fontconfig;
    QApplication app(argc, argv);
    setPluginPath();
    return runSession();
}

int runSession()
{
    static DialogPrompt prompt;
    UserPrompt::install(&prompt);
    SessionEnd sessionEnd;
    EarlyWork earlyWork;
    CollectionLock lock;
    if (!openCollection(lock))
        return 1;

    // A file an older version wrote gets its indexes while the window shows.
    auto indexes = std::make_unique<IndexCompletion>();
    SessionSnapshot snapshot;
    auto window = std::make_unique<ApplWindow>(earlyWork.sceneFonts());
    sessionEnd.endsBy([&window] { window->closeAppl(); });
    window->setWindowIcon(earlyWork.windowIcon());
    window->show();
    const int status = QApplication::exec();
    sessionEnd.endsBy({});
    // The window writes its settings as it goes; an index under way would
    // keep them waiting.
    indexes.reset();
    window.reset();
    snapshot.writeIfChanged();
    return status;
}

}
