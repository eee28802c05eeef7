/*
 * Tests how the program starts, runs a session and ends, with a new work directory for each test
 * run. A session runs either inside the test process, where a timer polls for the main window, or
 * as a separate process through AppProcess, which can be killed without ending the test.
 * Collections are prepared and closed beforehand, so that the session opens the file itself;
 * afterwards rows, files and directories are compared with snapshots or fixed lists. Answers to
 * dialogs are queued before the session starts, because a modal dialog blocks inside it.
 */
#include "app/Startup.h"
#include "storage/CollectionLock.h"
#include "storage/ColorSetting.h"
#include "storage/Database.h"
#include "support/AppProcess.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/ApplWindow.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProcess>

#include <functional>

#include <csignal>
#include <unistd.h>

using namespace TestSupport;

class tst_Startup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pluginPathIsTheApplicationDirectoryOnly();
    void pluginsLoadOutsideTheRepository();
    void systemPluginsWithoutOwnOnes();
    void dataDirectoriesAreCompleted_data();
    void dataDirectoriesAreCompleted();
    void firstStartCreatesDatabaseAndShowsWindow();
    void secondStartCreatesNothingAndReadsSettings();
    void failedOpenShowsBothWarningsAndNoWindow_data();
    void failedOpenShowsBothWarningsAndNoWindow();
    void secondStartOnTheFolderWritesNothing();
    void lockOfAKilledStartIsTakenOver_data();
    void lockOfAKilledStartIsTakenOver();
    void sessionEndSignalSavesLikeBeenden_data();
    void sessionEndSignalSavesLikeBeenden();
    void sessionEndClosesNestedFormsAsByEscape();
    void olderCollectionShowsItsWindowBeforeItsIndexes();
    void startKilledWhileIndexesAreBuiltLosesNothing();

private:
    QStringList probeLines(const QString& probe) const;
    std::unique_ptr<TempWorkDir> m_work;
};

namespace {

// Kept in sorted order, because the first-start test compares it directly with the sorted result
// of directoryTree().
const QStringList FullLayout
    = { "Data", "Data/Pictures", "Data/Pictures/AuxFolder", "Data/Pictures/Folder001", "Data/Pictures/Folder002" };

// Same form and order as settingsRows() returns: category/name=value, by ascending id.
const QStringList DefaultSettings = {
    "COLOR-SETTING/BG_COLOR=0",
    "QUERY-Type/SingleOrMulti=0",
    "QUERY-Type/InclPictures=0",
    "QUERY-Type/Sort=0",
};

// Every directory below the working directory, relative and sorted.
QStringList directoryTree()
{
    // Hidden directories are included, so a stray dot directory shows up in a comparison too. The
    // iterator promises no order, hence the sort before returning.
    QStringList dirs;
    QDirIterator it(".", QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        dirs.append(QDir(".").relativeFilePath(it.next()));
    dirs.sort();
    return dirs;
}

// Every file below the working directory with a digest of its bytes.
QMap<QString, QByteArray> fileTree()
{
    // Comparing two of these maps finds a file that was added, removed or changed in content.
    // Directories do not appear here; directoryTree() covers them.
    QMap<QString, QByteArray> files;
    QDirIterator it(".", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        files.insert(QDir(".").relativeFilePath(file.fileName()),
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

QStringList settingsRows()
{
    // In SQL a NULL operand makes the whole concatenation NULL, so a row with a NULL field comes
    // back as an empty string and fails the comparison with the expected lists.
    QStringList rows;
    QSqlQuery query("SELECT category || '/' || name || '=' || value FROM settings ORDER BY id");
    while (query.next())
        rows.append(query.value(0).toString());
    return rows;
}

// Runs one session as the program does; `whileShown` runs once the main
// window is visible, then the window is closed, which ends the event loop.
// A session that runs its loop without a window is ended after a while.
struct SessionResult {
    // Stays -1 until Startup::runSession() has returned; the tests expect 0 for a normal end and 1
    // for a refused start.
    int status = -1;
    bool windowShown = false;
    QList<QSize> iconSizes;
    QImage iconImage;
};

// Startup::runSession() blocks until the session is over, so the window can only be reached from a
// timer inside its event loop. With closeAfter false the window is left open, and whileShown would
// be called again on a later tick if the window were still visible; such a callback has to wait
// until the window has gone before it returns.
SessionResult runSession(const std::function<void()>& whileShown = {}, bool closeAfter = true)
{
    SessionResult result;
    QTimer closer;
    // The lambda captures locals by reference. The timer is a local as well, so it cannot fire
    // after this function has returned.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ApplWindow*>(widget);
            if (!window || !window->isVisible())
                continue;
            result.windowShown = true;
            result.iconSizes = window->windowIcon().availableSizes();
            result.iconImage = window->windowIcon().pixmap(QSize(800, 800)).toImage();
            if (whileShown)
                whileShown();
            if (closeAfter)
                window->close();
        }
    });
    closer.start(20);
    QTimer deadline;
    deadline.setSingleShot(true);
    // If no window ever appears, quitting the loop leaves windowShown false, and the test fails on
    // that instead of hanging.
    QObject::connect(&deadline, &QTimer::timeout, qApp, &QCoreApplication::quit);
    deadline.start(15000);
    result.status = Startup::runSession();
    return result;
}

// Leaves a closed collection with one locomotive row, whose survival several tests check. The
// optional SQL runs before closing, so the next session reads its effect from the file.
void prepareCollection(const QString& settingsUpdate = {})
{
    openFreshDatabase();
    exec("INSERT INTO locomotive (name, pictPath) VALUES ('Elektro', '')");
    if (!settingsUpdate.isEmpty())
        exec(settingsUpdate);
    closeDatabase();
}

// What a start must not change: the rows of every table, and whether the
// file is sound.
QStringList collectionState()
{
    // The integrity check comes first, then the figures for each table. For loc_seen the count
    // reveals a lost row, and the summed text length reveals a shortened text even when the count
    // still matches.
    QStringList state = onOwnConnection("PRAGMA integrity_check");
    for (const char* sql :
        { "SELECT COUNT(*) || ' ' || SUM(LENGTH(nummer || ort)) FROM loc_seen", "SELECT COUNT(*) FROM loc_picture",
            "SELECT group_concat(name || value) FROM settings", "SELECT group_concat(name) FROM locomotive" })
        state += onOwnConnection(sql);
    return state;
}

// Returns null when no main window is visible. The caller uses the result unchecked, which holds
// because it runs as whileShown, called only for a visible window.
ApplWindow* shownWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ApplWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

}

// The session's window icon is compiled in, as the program registers it.
void tst_Startup::initTestCase()
{
    Q_INIT_RESOURCE(resources);
}

void tst_Startup::init()
{
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // the files of the one before.
    m_work = std::make_unique<TempWorkDir>();
}

void tst_Startup::cleanup()
{
    // The connection is closed before the work directory is given up, because the database file
    // lies inside that directory.
    closeDatabase();
    m_work.reset();
}

void tst_Startup::pluginPathIsTheApplicationDirectoryOnly()
{
    // The library paths belong to the whole application. They are put back before the comparison,
    // since a failing QCOMPARE returns at once and would leave the changed paths to the later
    // tests.
    const QStringList previous = QCoreApplication::libraryPaths();
    Startup::setPluginPath();
    const QStringList paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths(previous);

    const QString appDir = QCoreApplication::applicationDirPath();
    // canonicalPath() is empty for a directory that does not exist, so the plugins folder has to
    // be present beside the test program. The order counts: the plugins folder is searched first.
    QCOMPARE(paths, QStringList({ QDir(appDir + "/plugins").canonicalPath(), appDir }));
}

// The probe's lines (SQLite driver, image formats, plugin path), run in the
// test's working directory; none when it failed.
QStringList tst_Startup::probeLines(const QString& probe) const
{
    QProcess process;
    process.setWorkingDirectory(m_work->path());
    process.start(probe, {});
    // waitForFinished() also returns false when the program could not be started, so that case, a
    // timeout and a failing exit code all give an empty list.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return {};
    // Output ending in a newline yields one more, empty element after the split, which is why
    // callers ask for at least three lines and not exactly three.
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n');
}

// The probe sets the plugin path as the program does and tells what the
// toolkit then finds; it runs far from the build tree and the repository.
void tst_Startup::pluginsLoadOutsideTheRepository()
{
    const QString probe = QCoreApplication::applicationDirPath() + "/ravo-plugin-probe";
    QVERIFY2(QFileInfo(probe).isExecutable(), qPrintable(probe));
    const QStringList lines = probeLines(probe);
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join('|')));

    const QString appDir = QFileInfo(probe).absolutePath();
    QCOMPARE(lines.at(0), "sqlite true");
    const QStringList formats = lines.at(1).split(' ');
    for (const char* format : { "jpeg", "jpg", "ico", "png" })
        QVERIFY2(formats.contains(format), qPrintable(lines.at(1)));
    // A format whose plugin is installed system-wide but not copied stays
    // unknown: nothing is looked up outside the program's directory.
    const QString systemPlugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    // Without the gif plugin on the system, a missing gif format would prove nothing, so the check
    // is made only where the plugin is installed.
    if (QFile::exists(systemPlugins + "/imageformats/libqgif.so"))
        QVERIFY2(!formats.contains("gif"), qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), QStringList({ QDir(appDir + "/plugins").canonicalPath(), appDir }).join(';'));
}

// The Debian package ships no plugins beside the program: the probe, alone
// in a folder, finds the system's, which the package depends on.
void tst_Startup::systemPluginsWithoutOwnOnes()
{
    const QString probe = m_work->path() + "/lib/ravo-plugin-probe";
    // A folder below the work directory holds nothing but the probe, so there is no plugins
    // directory beside it.
    QVERIFY(QDir().mkpath(m_work->path() + "/lib"));
    // QFile::copy also copies the permissions, so the copy can be executed.
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/ravo-plugin-probe", probe));
    const QStringList lines = probeLines(probe);
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join('|')));

    QCOMPARE(lines.at(0), "sqlite true");
    const QStringList formats = lines.at(1).split(' ');
    for (const char* format : { "jpeg", "ico", "png" })
        QVERIFY2(formats.contains(format), qPrintable(lines.at(1)));
    const QString systemPlugins = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).canonicalPath();
    // Here the system's plugin path takes the first place, followed by the probe's own folder.
    // Canonical paths are used so that a symbolic link in the temporary path does not spoil the
    // comparison.
    QCOMPARE(lines.at(2), QStringList({ systemPlugins, QDir(m_work->path() + "/lib").canonicalPath() }).join(';'));
}

void tst_Startup::dataDirectoriesAreCompleted_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty working directory") << QStringList() << FullLayout;
    // A directory outside the layout has to survive: the five of the layout plus Data/Keep make
    // six.
    QTest::newRow("Data without Pictures")
        << QStringList({ "Data", "Data/Keep" }) << FullLayout + QStringList({ "Data/Keep" });
    QTest::newRow("Folder001 deleted") << QStringList({ "Data", "Data/Pictures", "Data/Pictures/AuxFolder",
        "Data/Pictures/Folder002" }) << FullLayout;
    // Names differing in case are different directories here: the full layout is created beside
    // the lower-case one, which stays, giving seven entries. The row presumes a case-sensitive
    // file system.
    QTest::newRow("lower-case data") << QStringList({ "data", "data/Pictures" })
                                     << FullLayout + QStringList({ "data", "data/Pictures" });
    QTest::newRow("lower-case folder001") << QStringList({ "Data", "Data/Pictures", "Data/Pictures/folder001" })
                                          << FullLayout + QStringList({ "Data/Pictures/folder001" });
    QTest::newRow("complete layout") << FullLayout << FullLayout;
}

void tst_Startup::dataDirectoriesAreCompleted()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, expected);
    for (const QString& dir : existing)
        QVERIFY(QDir().mkpath(dir));

    Startup::ensureDataDirectories();

    // The rows append their extra directories after the layout, while directoryTree() returns a
    // sorted list.
    expected.sort();
    QCOMPARE(directoryTree(), expected);
}

void tst_Startup::firstStartCreatesDatabaseAndShowsWindow()
{
    const SessionResult session = runSession();

    QCOMPARE(session.status, 0);
    QVERIFY(session.windowShown);
    // The compiled-in application icon, at its own size.
    QCOMPARE(session.iconSizes, QList<QSize>({ QSize(800, 800) }));
    // Images of different pixel formats do not compare equal, so both sides are converted to the
    // same one and only the pixels decide.
    QCOMPARE(session.iconImage.convertToFormat(QImage::Format_RGB32),
        QImage(":/images/Lok.png").convertToFormat(QImage::Format_RGB32));
    QCOMPARE(directoryTree(), FullLayout);
    QVERIFY(QFile::exists("Data/ravobas.dat"));
    // SQLite itself creates sqlite_sequence for AUTOINCREMENT columns, so it is left out of the
    // count.
    QCOMPARE(
        scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'").toInt(), 7);
    QCOMPARE(settingsRows(), DefaultSettings);
}

void tst_Startup::secondStartCreatesNothingAndReadsSettings()
{
    // Settings changed while the window is up must be in the table once the session is over: black
    // is stored as 2, and the untouched InclPictures keeps its 0.
    const SessionResult first = runSession([] {
        ColorSetting* settings = ColorSetting::instance();
        settings->colorScheme().setBackgroundColor(Qt::black);
        settings->setQueryType("SingleOrMulti", 1);
        settings->setQueryType("Sort", 2);
    });
    QCOMPARE(first.status, 0);
    QCOMPARE(settingsRows(),
        QStringList({ "COLOR-SETTING/BG_COLOR=2", "QUERY-Type/SingleOrMulti=1", "QUERY-Type/InclPictures=0",
            "QUERY-Type/Sort=2" }));
    exec("INSERT INTO locomotive (name, pictPath) VALUES ('Elektro', '')");
    // Closed so that the second session has to open the file and read the settings from it.
    closeDatabase();
    const QStringList dirsBefore = directoryTree();

    QColor background;
    QList<int> queryTypes;
    // The values are only collected here and compared after the session, because a failing
    // QCOMPARE inside the lambda would leave the lambda but not the test.
    const SessionResult second = runSession([&] {
        ColorSetting* settings = ColorSetting::instance();
        background = settings->colorScheme().background();
        for (const char* name : { "SingleOrMulti", "InclPictures", "Sort" })
            queryTypes.append(settings->getQueryType(name));
    });

    QCOMPARE(second.status, 0);
    QVERIFY(second.windowShown);
    QCOMPARE(directoryTree(), dirsBefore);
    QCOMPARE(scalar("SELECT name FROM locomotive").toString(), "Elektro");
    QCOMPARE(background, QColor(Qt::black));
    QCOMPARE(queryTypes, QList<int>({ 1, 0, 2 }));
}

void tst_Startup::failedOpenShowsBothWarningsAndNoWindow_data()
{
    QTest::addColumn<QString>("blocker");

    QTest::newRow("random bytes in ravobas.dat") << "Data/ravobas.dat";
    QTest::newRow("directory named ravobas.dat") << "Data/ravobas.dat/";
    QTest::newRow("regular file named Data") << "Data";
}

void tst_Startup::failedOpenShowsBothWarningsAndNoWindow()
{
    QFETCH(QString, blocker);
    // A trailing slash in the row asks for a directory; otherwise a regular file of random bytes
    // is written. For the blocker "Data" the parent is ".", so no directory is created ahead of
    // it.
    if (blocker.endsWith('/')) {
        QVERIFY(QDir().mkpath(blocker));
    } else {
        QDir().mkpath(QFileInfo(blocker).path());
        TestSupport::writeFile(blocker, TestSupport::randomBytes(4096));
    }
    const QMap<QString, QByteArray> filesBefore = fileTree();
    ModalAnswerer answerer;
    // Two answers, one for each expected warning, in the order in which they appear.
    answerer.press("OK").press("OK");

    const SessionResult session = runSession();

    QCOMPARE(session.status, 1);
    QVERIFY(!session.windowShown);
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.at(0).title, "Database Error");
    // The first text is only required to be non-empty, whereas the second warning has a fixed
    // wording.
    QVERIFY(!answerer.seen.at(0).text.trimmed().isEmpty());
    QCOMPARE(answerer.seen.at(0).buttons, QStringList({ "OK" }));
    QCOMPARE(answerer.seen.at(1).title, "Datenbankfehler Error");
    QCOMPARE(answerer.seen.at(1).text, "Das Verbinden funktioniert nicht!");
    QCOMPARE(answerer.seen.at(1).buttons, QStringList({ "OK" }));
    // windowShown tells only of visible windows; this loop also finds one that was created but
    // stayed hidden.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ApplWindow*>(widget));
    QCOMPARE(fileTree(), filesBefore);
}

// A double click that opens two: the second start tells of the first
// window and ends before it writes anything, database, folders or lock.
void tst_Startup::secondStartOnTheFolderWritesNothing()
{
    prepareCollection();
    AppProcess first;
    QVERIFY(first.start());
    // Taken after the first program has started, so the files it made belong to the state that the
    // second start must leave unchanged.
    const QMap<QString, QByteArray> filesBefore = fileTree();
    const QStringList dirsBefore = directoryTree();
    ModalAnswerer answerer;
    answerer.press("OK");

    const SessionResult second = runSession();

    QCOMPARE(second.status, 1);
    QVERIFY(!second.windowShown);
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, "Bereits geöffnet");
    QCOMPARE(answerer.seen.first().text,
        QString("Die Sammlung in %1 ist schon in einem anderen Fenster geöffnet.").arg(QDir::currentPath() + "/Data"));
    QCOMPARE(answerer.seen.first().buttons, QStringList({ "OK" }));
    QCOMPARE(fileTree(), filesBefore);
    QCOMPARE(directoryTree(), dirsBefore);

    // SIGKILL cannot be caught, so the first program has no chance to remove its lock file. The
    // next session must start despite that file and remove it when it ends.
    first.send(SIGKILL);
    QVERIFY(first.finish());
    QVERIFY(QFile::exists("Data/" + CollectionLock::fileName()));
    const SessionResult next = runSession();
    QCOMPARE(next.status, 0);
    QVERIFY(next.windowShown);
    QCOMPARE(column("SELECT name FROM locomotive"), QStringList({ "Elektro" }));
    QVERIFY(!QFile::exists("Data/" + CollectionLock::fileName()));
}

void tst_Startup::lockOfAKilledStartIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("lockBytes");
    // A start killed between creating the lock file and writing it.
    QTest::newRow("empty lock file") << QByteArray();
    // The last line carries this machine's own host name, so the entry speaks of a process on this
    // machine, not on another one.
    QTest::newRow("lock file of a process that is gone")
        << QByteArray("2147483646\nravo-app\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    QTest::newRow("unreadable lock file") << TestSupport::randomBytes(64);
}

void tst_Startup::lockOfAKilledStartIsTakenOver()
{
    QFETCH(QByteArray, lockBytes);
    prepareCollection();
    TestSupport::writeFile("Data/" + CollectionLock::fileName(), lockBytes);
    ModalAnswerer answerer;
    // This answer is meant to stay unused: pending() still being 1 after the session shows that no
    // dialog came up. If one did, it would be answered and the test would fail instead of hanging.
    answerer.press("OK");

    const SessionResult session = runSession();

    QCOMPARE(session.status, 0);
    QVERIFY(session.windowShown);
    QCOMPARE(answerer.pending(), 1);
    QVERIFY(!QFile::exists("Data/" + CollectionLock::fileName()));
}

void tst_Startup::sessionEndSignalSavesLikeBeenden_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM, a logout") << int(SIGTERM);
    QTest::newRow("SIGINT, Ctrl+C in a terminal") << int(SIGINT);
    QTest::newRow("SIGHUP, a closed terminal") << int(SIGHUP);
}

// A background outside the colour table reads as gray and is written back
// as 0 at the end of a session: the row tells whether the settings were
// written.
void tst_Startup::sessionEndSignalSavesLikeBeenden()
{
    QFETCH(int, signalNumber);
    prepareCollection("UPDATE settings SET value = 9 WHERE name = 'BG_COLOR'");
    AppProcess app;
    QVERIFY(app.start());
    QTest::qWait(300);

    app.send(signalNumber);

    QVERIFY(app.finish());
    // An exit code means something only if the process ended by itself, so this is checked before
    // the code is.
    QVERIFY2(app.endedNormally(), "the program died of the signal");
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(!QFile::exists("Data/" + CollectionLock::fileName()));
    // The session ran in another process and prepareCollection() closed the connection here, so
    // the file has to be opened before its rows can be read.
    QVERIFY(Database::openDatabase());
    QCOMPARE(settingsRows(),
        QStringList({ "COLOR-SETTING/BG_COLOR=0", "QUERY-Type/SingleOrMulti=0", "QUERY-Type/InclPictures=0",
            "QUERY-Type/Sort=0" }));
    QCOMPARE(column("SELECT name FROM locomotive"), QStringList({ "Elektro" }));
}

// The signal comes while the group form, its picture form and that form's
// file dialog are open: each closes as by Escape, the unsaved group is not
// written, the colour picked before is.
void tst_Startup::sessionEndClosesNestedFormsAsByEscape()
{
    prepareCollection();
    TestSupport::installRuntimeFiles();
    ModalAnswerer answerer;
    // The three steps run from the outside in: this one fills in the group form and opens the
    // picture form, the next opens the file dialog from there, and the last sends the signal with
    // all three open.
    answerer.act([](QWidget* groupForm) {
        FormDriver::typeText(groupForm->findChild<QLineEdit*>(), "Dampflok");
        clickButton(groupForm, "Bild zuweisen");
    });
    answerer.press("Bild auswählen");
    // The signal goes to the test process itself, which survives only because the running session
    // has replaced the default handling.
    answerer.act([](QWidget*) { ::kill(::getpid(), SIGTERM); });
    bool windowClosed = false;

    // closeAfter is false, so that it is the signal and not the helper that closes the window.
    const SessionResult session = runSession(
        [&] {
            ApplWindow* window = shownWindow();
            FormControls::action(window, "schwarz")->trigger();
            FormControls::action(window, "Baureihe-Gruppen bearbeiten")->trigger();
            // Keeps events running for up to five seconds until the window is gone. The outcome is
            // kept in a variable and checked after the session has returned.
            windowClosed = QTest::qWaitFor([window] { return !window->isVisible(); }, 5000);
        },
        false);

    QCOMPARE(session.status, 0);
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.size(), 3);
    QVERIFY2(windowClosed, "the window stayed open after the forms had closed");
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(column("SELECT name FROM locomotive"), QStringList({ "Elektro" }));
    QCOMPARE(scalar("SELECT COUNT(*) FROM loc_picture").toInt(), 0);
    QCOMPARE(QDir("Data/Pictures/AuxFolder").entryList(QDir::Files), QStringList());
    QCOMPARE(scalar("SELECT value FROM settings WHERE name = 'BG_COLOR'").toInt(), 2);
    // The default handler is back once the session has ended.
    struct sigaction current = {};
    // With a null pointer for the new action, sigaction() only reports the current one and changes
    // nothing.
    sigaction(SIGTERM, nullptr, &current);
    QVERIFY(current.sa_handler == SIG_DFL);
}

// Another program reads the file until the window is up, which keeps out
// the commit of every index: the window shows all the same, and the
// indexes follow once the reader is done.
void tst_Startup::olderCollectionShowsItsWindowBeforeItsIndexes()
{
    writeOlderCollection(2000);
    const QStringList before = collectionState();
    QStringList indexesWhenShown;
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
        reader.setDatabaseName(Database::FilePath);
        QVERIFY(reader.open());
        QSqlQuery hold(reader);
        // A plain BEGIN takes no lock in SQLite; the read lock comes with the first SELECT.
        // Fetching the row without finishing the query keeps the statement, and with it the lock,
        // active.
        QVERIFY_SQL(hold, exec("BEGIN"));
        QVERIFY_SQL(hold, exec("SELECT COUNT(*) FROM loc_seen"));
        QVERIFY(hold.next());

        const SessionResult session = runSession([&] {
            indexesWhenShown = column("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'");
            // The query is finished before the COMMIT, because a SELECT still active would go on
            // holding the read lock and keep the index commits out.
            hold.finish();
            QVERIFY_SQL(hold, exec("COMMIT"));
            // Waits while the window is still open, since the helper closes it, and so ends the
            // session, as soon as this callback returns.
            QTRY_COMPARE_WITH_TIMEOUT(committedIndexNames().size(), 7, 20000);
        });

        QCOMPARE(session.status, 0);
        QVERIFY(session.windowShown);
        reader.close();
    }
    // Qt wants a connection removed only after the QSqlDatabase and QSqlQuery objects using it are
    // gone, hence the block around them.
    QSqlDatabase::removeDatabase("reader");
    QCOMPARE(indexesWhenShown, QStringList());
    QCOMPARE(committedIndexNames().size(), 7);
    QCOMPARE(collectionState(), before);
}

// The real program on a collection an older version wrote, killed at
// several moments of the build of its indexes: the file stays sound with
// every row, each index is there or not, and the next start adds the rest.
void tst_Startup::startKilledWhileIndexesAreBuiltLosesNothing()
{
    // Counts the rounds in which the kill left some but not all of the indexes.
    int midway = 0;
    for (int delayMs : { 0, 20, 40, 70, 100, 140, 200, 300, 450 }) {
        writeOlderCollection(20000);
        const QStringList before = collectionState();
        {
            // The program is ended when this object leaves the block, right after the delay; no
            // signal is sent explicitly.
            AppProcess app;
            QVERIFY(app.start());
            QTest::qWait(delayMs);
        }
        // SQLite undoes an unfinished transaction from its journal when the file is next read, so
        // rows and integrity must match the snapshot whatever the moment of the kill.
        QCOMPARE(collectionState(), before);
        const int built = committedIndexNames().size();
        // With 3 of the 7 indexes present the round counts; with 0 or 7 the kill came before the
        // first commit or after the last and says nothing about an interrupted build.
        if (built > 0 && built < 7)
            ++midway;

        AppProcess next;
        QVERIFY(next.start());
        QTRY_COMPARE_WITH_TIMEOUT(committedIndexNames().size(), 7, 20000);
        // Ended in the orderly way and waited for, so that the program has let go of the file
        // before the next round writes a new collection.
        next.send(SIGTERM);
        QVERIFY(next.finish());
        QCOMPARE(collectionState(), before);
    }
    // The delays depend on the speed of the machine. If every kill fell outside the build, the
    // rounds would pass without testing it, so that counts as a failure.
    QVERIFY2(midway > 0, "no kill landed while the indexes were built");
}

// Creates a QApplication, which the windows and dialogs of these sessions need.
QTEST_MAIN(tst_Startup)
#include "tst_Startup.moc"
