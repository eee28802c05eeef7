/*
 * Installs the build into a temporary prefix once and then runs the installed bin/ravo-app as a
 * user would, judging it by exit code, messages and the files it leaves. The tests share the
 * installation, so none may change it, while each gets a new working directory and a HOME below
 * it. Collections are made either in advance with makeCollection or by the launcher itself, and
 * entries then shows what a folder holds afterwards.
 */
#include "app/Startup.h"
#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QSettings>

// The launcher bin/ravo-app of the build installed into a temporary prefix
// (cmake --install), run with a HOME of its own.
class tst_Launcher : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void careOptionNeedsACollection_data();
    void careOptionNeedsACollection();
    void importThatWritesMakesTheFolder();
    void oldLinksGoOwnFilesStay();
    void menuOpensTheLastWindowsFolder();
    void desktopEntryMatchesTheWindow();

private:
    using Run = ProgramRun::Run;
    QProcessEnvironment environment() const;
    Run run(const QStringList& arguments) const;
    QString prefix(const QString& path) const { return m_install.filePath(path); }
    static void makeCollection(const QString& folder);
    static QStringList entries(const QString& folder);

    QTemporaryDir m_install;
    std::unique_ptr<TempWorkDir> m_work;
};

// Takes cmake and the build directory from RAVO_CMAKE and RAVO_BUILD_DIR. If a check fails here,
// QtTest runs none of the tests.
void tst_Launcher::initTestCase()
{
    QVERIFY(m_install.isValid());
    QProcess install;
    install.start(qEnvironmentVariable("RAVO_CMAKE"),
        { "--install", qEnvironmentVariable("RAVO_BUILD_DIR"), "--prefix", m_install.path() });
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
}

void tst_Launcher::init()
{
    m_work = std::make_unique<TempWorkDir>();
}

void tst_Launcher::cleanup()
{
    m_work.reset();
}

// HOME lies in the working directory, and the XDG variables go so that they cannot lead back to
// the real user's settings. The display and platform settings go as well; a test that wants a
// window adds QT_QPA_PLATFORM itself. The HOME folder is only named here, not made.
QProcessEnvironment tst_Launcher::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_work->path() + "/home");
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DATA_HOME");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

tst_Launcher::Run tst_Launcher::run(const QStringList& arguments) const
{
    return ProgramRun::run(prefix("bin/ravo-app"), arguments, QDir::currentPath(), 60000, environment());
}

// The fixture writes into the current directory, so that is changed for the time of the call and
// then put back. A failed QVERIFY returns only from this helper, not from the test.
void tst_Launcher::makeCollection(const QString& folder)
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir::setCurrent(folder));
    TestSupport::openFreshDatabase();
    CollectionFixture::addSeries("BR 101", CollectionFixture::addGroup("Elektro"));
    TestSupport::closeDatabase();
    QVERIFY(QDir::setCurrent(previous));
}

QStringList tst_Launcher::entries(const QString& folder)
{
    // Qt lists a link whose target is missing only with QDir::System. Sorting by name is
    // case-sensitive here, so Lok.ico comes before images.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// An import without --apply is held to the same rule as --check: it must not make a folder. No
// test creates liste.csv for that row, so the missing collection has to be what is reported.
void tst_Launcher::careOptionNeedsACollection_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no such folder, check") << false << QStringList { "--check" };
    QTest::newRow("no such folder, backup") << false << QStringList { "--backup", "sicherung" };
    QTest::newRow("no such folder, import without --apply") << false << QStringList { "--import-csv", "liste.csv" };
    QTest::newRow("empty folder, check") << true << QStringList { "--check" };
    QTest::newRow("empty folder, repair") << true << QStringList { "--repair" };
}

// ravo-app ~/Lokfoto --check, a typo: told so with the next step, nothing made.
void tst_Launcher::careOptionNeedsACollection()
{
    QFETCH(bool, folderExists);
    QFETCH(QStringList, arguments);
    const QString folder = m_work->path() + "/Lokfoto";
    if (folderExists)
        QVERIFY(QDir().mkpath(folder));

    const Run care = run(QStringList { folder } + arguments);
    QCOMPARE(care.status, 1);
    QVERIFY2(care.err.startsWith("Keine Sammlung in " + folder + ".\n"), qPrintable(care.err));
    QVERIFY2(care.err.contains("ravo-app " + folder), qPrintable(care.err));
    QCOMPARE(QFileInfo::exists(folder), folderExists);
    if (folderExists)
        QCOMPARE(entries(folder), QStringList());
    QVERIFY(!QFileInfo::exists(m_work->path() + "/home"));
}

// A new user's first step may be the spreadsheet: the folder is made for it.
void tst_Launcher::importThatWritesMakesTheFolder()
{
    const QString list = m_work->path() + "/liste.csv";
    TestSupport::writeFile(list,
        "Gruppe;Baureihe;Nummer;Ort;Datum;Kommentar\n"
        "Elektro;BR 101;101 001;Köln;03.05.2024;\n");
    const QString folder = m_work->path() + "/Lokfoto";

    const Run import = run({ folder, "--import-csv", list, "--apply" });
    QVERIFY2(import.status == 0, qPrintable(import.out + import.err));
    QVERIFY(QFileInfo(folder + "/Data/ravobas.dat").isFile());
    // The second run shows that the import left a collection the program itself accepts, not just
    // a file of the right name.
    const Run check = run({ folder, "--check" });
    QVERIFY2(check.status == 0, qPrintable(check.out + check.err));
}

// Links that older launchers made into the installed files go, whether that
// install is still there or not; the user's own files of those names stay.
void tst_Launcher::oldLinksGoOwnFilesStay()
{
    const QString old = m_work->path() + "/Lokfotos";
    makeCollection(old);
    // One link leads into this installation, the other to a target that need not exist, so a link
    // must be recognised by its path and not by following it.
    QVERIFY(QFile::link(prefix("bin/../share/ravo-app/images"), old + "/images"));
    QVERIFY(QFile::link("/opt/entfernt/share/ravo-app/Lok.ico", old + "/Lok.ico"));
    const QString own = m_work->path() + "/Bilder";
    makeCollection(own);
    // The same two names again, but as a real folder and as a link to somewhere outside
    // share/ravo-app: the name alone must not decide.
    TestSupport::writeImage(own + "/images/Urlaub-001.jpg", 64, 48);
    QVERIFY(QFile::link(m_work->path() + "/Symbole/lok.ico", own + "/Lok.ico"));

    for (const QString& folder : { old, own }) {
        const Run check = run({ folder, "--check" });
        QVERIFY2(check.status == 0, qPrintable(check.out + check.err));
    }
    QCOMPARE(entries(old), QStringList({ "Data" }));
    QCOMPARE(entries(own), QStringList({ "Data", "Lok.ico", "images" }));
    QVERIFY(QFileInfo(own + "/Lok.ico").isSymLink());
    QVERIFY(QFileInfo::exists(own + "/images/Urlaub-001.jpg"));
}

// A window start in a new folder makes the collection there, links nothing
// into it and is remembered: the menu's call, without a folder, opens it.
void tst_Launcher::menuOpensTheLastWindowsFolder()
{
    const QString folder = m_work->path() + "/Lokfotos";
    QProcess window;
    QProcessEnvironment env = environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    window.setProcessEnvironment(env);
    window.start(prefix("bin/ravo-app"), { folder });
    QVERIFY(window.waitForStarted());
    const QString remembered = m_work->path() + "/home/.config/ravo-app/letzter-datenordner";
    // The test waits for both files, so that it does not stop the program between making the
    // collection and remembering the folder.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + "/Data/ravobas.dat") && QFileInfo::exists(remembered), 30000);
    // On Unix this sends SIGTERM, which the program must take as an ordinary end with code 0.
    window.terminate();
    QVERIFY(window.waitForFinished(30000));
    QVERIFY2(window.exitCode() == 0, window.readAllStandardError().constData());

    QCOMPARE(entries(folder), QStringList({ "Data" }));
    QCOMPARE(TestSupport::readFile(remembered), (folder + "\n").toUtf8());
    QVERIFY(!QFileInfo::exists(m_work->path() + "/home/.local/share/ravo-app"));
    // A desktop entry has the form of an INI file, so QSettings can read Exec as a key in its
    // group. It names no folder, and neither does the run below, which must find the collection
    // through the remembered path.
    QSettings entry(
        prefix(QString("share/applications/%1.desktop").arg(Startup::DesktopFileName)), QSettings::IniFormat);
    QCOMPARE(entry.value("Desktop Entry/Exec").toString(), "ravo-app");
    const Run menu = run({ "--check" });
    QVERIFY2(menu.status == 0, qPrintable(menu.out + menu.err));
    QVERIFY2(menu.out.startsWith("Datenbank: in Ordnung.\nSammlung: keine Befunde."), qPrintable(menu.out));
}

// A dock matches a window to its entry by the entry's name (Wayland) or
// its StartupWMClass, the window class X11 takes from the program's name.
void tst_Launcher::desktopEntryMatchesTheWindow()
{
    const QString path = prefix(QString("share/applications/%1.desktop").arg(Startup::DesktopFileName));
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    const QString text = QString::fromUtf8(TestSupport::readFile(path));
    // The newlines on both sides demand the whole line, so a longer class name would not match.
    QVERIFY2(text.contains("\nStartupWMClass=ravo-app\n"), qPrintable(text));
    for (const char* keywords : { "\nKeywords[de]=", "\nKeywords[en]=", "\nKeywords=" })
        QVERIFY2(text.contains(keywords), keywords);
}

QTEST_GUILESS_MAIN(tst_Launcher)
#include "tst_Launcher.moc"
