#include "app/Startup.h"

#include "app/DirectoryLister.h"
#include "storage/Database.h"
#include "storage/SessionSnapshot.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/mainwindow/ApplWindow.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>

#include <memory>

static void registerResources()
{
    Q_INIT_RESOURCE(resources);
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
    DirectoryLister("./").ensureSubdirectory("./", "Data");
    DirectoryLister("./Data").ensureSubdirectory("./Data", "Pictures");
    const DirectoryLister pictures("./Data/Pictures");
    for (const char* name : { "AuxFolder", "Folder001", "Folder002" })
        pictures.ensureSubdirectory("./Data/Pictures", name);
}

bool openStorage()
{
    const bool existed = QFile::exists(Database::FilePath);
    if (!Database::openDatabase()) {
        QMessageBox::warning(nullptr, QObject::tr("Datenbankfehler Error"),
            QObject::tr("Das Verbinden funktioniert nicht!"), QMessageBox::Ok);
        return false;
    }
    if (!existed)
        Database::createTables();
    return true;
}

int run(int argc, char** argv)
{
    registerResources();
    QApplication app(argc, argv);
    setPluginPath();
    return runSession();
}

int runSession()
{
    ensureDataDirectories();
    static DialogPrompt prompt;
    UserPrompt::install(&prompt);
    if (!openStorage())
        return 1;

    SessionSnapshot snapshot;
    auto window = std::make_unique<ApplWindow>();
    // Loaded when the platform first needs the icon, not before the window shows.
    window->setWindowIcon(QIcon(":/images/Lok.png"));
    window->show();
    const int status = QApplication::exec();
    window.reset();
    snapshot.writeIfChanged();
    return status;
}

}
