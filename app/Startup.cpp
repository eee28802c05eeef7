#include "app/Startup.h"

#include "app/DirectoryLister.h"
#include "app/DisplayCheck.h"
#include "app/EarlyWork.h"
#include "app/FontconfigPreload.h"
#include "app/GuiArguments.h"
#include "app/SessionEnd.h"
#include "care/SessionSnapshot.h"
#include "storage/CollectionLock.h"
#include "storage/Database.h"
#include "storage/IndexCompletion.h"
#include "storage/UserPrompt.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/mainwindow/ApplWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>

#include <cstdio>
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

static void tellAlreadyOpen(const CollectionLock& lock)
{
    UserPrompt::current()->warn(QObject::tr("Bereits geöffnet"),
        QObject::tr("Die Sammlung in %1 ist schon in einem anderen Fenster geöffnet.")
            .arg(QDir::toNativeSeparators(lock.dataFolder())));
}

static void tellNotAFile(const CollectionLock& lock)
{
    UserPrompt::current()->warn(QObject::tr("Sperre ungültig"),
        QObject::tr("%1 ist keine gewöhnliche Datei (ein Ordner, eine Verknüpfung oder ein Gerät). Dort hält das "
                    "Programm fest, dass die Sammlung geöffnet ist; bitte entfernen und das Programm neu starten.")
            .arg(QDir::toNativeSeparators(lock.lockPath())));
}

// Whether the program on that computer still runs cannot be seen from
// here, so only the user can say that the lock is left over.
static bool takeOverFrom(CollectionLock& lock, const QString& host)
{
    const bool yes = UserPrompt::current()->confirm(QObject::tr("Auf einem anderen Rechner geöffnet"),
        QObject::tr("Die Sammlung in %1 ist auf dem Rechner %2 geöffnet, oder das Programm wurde dort nicht "
                    "ordentlich beendet. Nur übernehmen, wenn das Programm auf %2 nicht mehr läuft.\n\n"
                    "Die Sperre übernehmen?")
            .arg(QDir::toNativeSeparators(lock.dataFolder()), host));
    if (!yes)
        return false;
    if (lock.takeOver())
        return true;
    tellAlreadyOpen(lock);
    return false;
}

// Only another running window keeps the program out. A lock that cannot be
// written at all (a read-only folder) lets it go on: there, nothing can be
// overwritten either, and what fails is reported where it fails.
static bool takeLock(CollectionLock& lock)
{
    if (lock.tryLock())
        return true;
    if (lock.isNotAFile()) {
        tellNotAFile(lock);
        return false;
    }
    const QString host = lock.foreignHost();
    if (!host.isEmpty())
        return takeOverFrom(lock, host);
    if (!lock.isHeldElsewhere())
        return true;
    tellAlreadyOpen(lock);
    return false;
}

namespace Startup {

void setPluginPath()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    QCoreApplication::setLibraryPaths({ appDir });
    const QString own = appDir + "/plugins";
    QCoreApplication::addLibraryPath(QFileInfo(own).isDir() ? own : QLibraryInfo::path(QLibraryInfo::PluginsPath));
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
    if (!DisplayCheck::displayFound(GuiArguments::fromMain(argc, argv))) {
        std::fputs(DisplayCheck::noDisplayText().toLocal8Bit().constData(), stderr);
        return 1;
    }
    registerResources();
    const FontconfigPreload fontconfig;
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(DesktopFileName);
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
