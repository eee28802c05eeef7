/*
 * Starts the program as a child process with good and bad command lines and checks its exit
 * status, its two output streams and what it leaves in the folder. The expected status is 2 for a
 * refused call, 1 for a window without a display and 0 for success. Each test takes its rows from
 * the _data slot of the same name, and init() gives each row a new work folder. Paths such as Data
 * are relative, so the tests count on that folder being the current one.
 */
#include "support/AppProcess.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <csignal>

using ProgramRun::ravo;
using ProgramRun::Run;

namespace {

// The database is closed again before the program is started, so that the file exists but this
// process holds no connection to it while the child works.
void prepareCollection()
{
    TestSupport::openFreshDatabase();
    TestSupport::closeDatabase();
}

}

class tst_CommandLineUsage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each data row, not once per test, so no row sees
    // the Data folder of the one before.
    void init() { m_dir = std::make_unique<TempWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void wrongCallIsRefusedInGerman_data();
    void wrongCallIsRefusedInGerman();
    void windowWithoutDisplayIsToldInGerman_data();
    void windowWithoutDisplayIsToldInGerman();
    void toolkitArgumentsStillStartTheWindow_data();
    void toolkitArgumentsStillStartTheWindow();
    void toolkitArgumentsBesideACareOption_data();
    void toolkitArgumentsBesideACareOption();

private:
    std::unique_ptr<TempWorkDir> m_dir;
};

void tst_CommandLineUsage::wrongCallIsRefusedInGerman_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A row may hold just the beginning of the message, as it is compared with startsWith():
    // "--backup braucht ORDNER" passes whatever follows it.
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown single-dash option") << QStringList { "-x" } << "Unbekannte Option: -x";
    QTest::newRow("care option with one dash")
        << QStringList { "-check" } << "Unbekannte Option: -check (gemeint ist wohl --check)";
    QTest::newRow("unknown long option") << QStringList { "--frobnicate" } << "Unbekannte Option: --frobnicate";
    QTest::newRow("a word") << QStringList { "foo" } << "Unerwartetes Argument: „foo“";
    QTest::newRow("two words") << QStringList { "foo", "bar" } << "Unerwartetes Argument: „foo“";
    QTest::newRow("a lone dash") << QStringList { "-" } << "Unerwartetes Argument: „-“";
    // Here fusion is the value of -style, so foo is the first word left over.
    QTest::newRow("a word beside a toolkit argument")
        << QStringList { "-style", "fusion", "foo" } << "Unerwartetes Argument: „foo“";
    QTest::newRow("missing value") << QStringList { "--backup" } << "Nach --backup fehlt ORDNER.";
    QTest::newRow("value for a switch") << QStringList { "--check=ja" } << "--check nimmt keinen Wert an.";
    // An empty value is not a missing one: --backup without a second argument gives "Nach --backup
    // fehlt ORDNER.", with an empty one this text.
    QTest::newRow("empty backup folder") << QStringList { "--backup", "" } << "--backup braucht ORDNER";
    QTest::newRow("empty csv file") << QStringList { "--export-csv=" } << "--export-csv braucht DATEI";
    QTest::newRow("empty gallery folder") << QStringList { "--export-html", "" } << "--export-html braucht ORDNER";
    QTest::newRow("empty old folder") << QStringList { "--relink", "", "neu" } << "--relink braucht ALT";
    QTest::newRow("empty new folder") << QStringList { "--relink", "alt", "" } << "--relink braucht zwei Ordner";
}

// As cron or ssh would call it: no display. The collection is there, so
// that an empty path cannot pass for a missing collection.
void tst_CommandLineUsage::wrongCallIsRefusedInGerman()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    prepareCollection();
    const Run run = ravo(arguments);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.startsWith("ravo-app: " + message), qPrintable(run.err));
    QVERIFY2(run.err.contains("Mehr mit: ravo-app --help"), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // Data must hold just what prepareCollection() made; a file left behind by the refused call
    // would fail here.
    QCOMPARE(
        QDir("Data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "Pictures", "ravobas.dat" }));
}

void tst_CommandLineUsage::windowWithoutDisplayIsToldInGerman_data()
{
    QTest::addColumn<QStringList>("arguments");
    // An empty platform leaves the environment as withoutDisplay() returns it; "xcb" is set as
    // QT_QPA_PLATFORM.
    QTest::addColumn<QString>("platform");
    QTest::newRow("no arguments") << QStringList {} << QString();
    QTest::newRow("a style only") << QStringList { "-style", "fusion" } << QString();
    QTest::newRow("right to left only") << QStringList { "-reverse" } << QString();
    QTest::newRow("X11 asked for, no DISPLAY") << QStringList {} << "xcb";
    QTest::newRow("X11 by argument, no DISPLAY") << QStringList { "-platform", "xcb" } << QString();
}

void tst_CommandLineUsage::windowWithoutDisplayIsToldInGerman()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QProcessEnvironment environment = ProgramRun::withoutDisplay();
    if (!platform.isEmpty())
        environment.insert("QT_QPA_PLATFORM", platform);
    const Run run = ravo(arguments, QDir::currentPath(), 60000, environment);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith("ravo-app: Kein Bildschirm gefunden"), qPrintable(run.err));
    QVERIFY2(run.err.contains("geht auch ohne Bildschirm") && run.err.contains("ravo-app --help"), qPrintable(run.err));
    // No collection was prepared, so Data would be the work of the failed start.
    QVERIFY(!QFileInfo::exists("Data"));
}

void tst_CommandLineUsage::toolkitArgumentsStillStartTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    // True for the rows whose arguments name no platform: those need it from the environment. In
    // the others the environment offers no display, so a start proves that the argument was taken.
    QTest::addColumn<bool>("platformFromEnvironment");
    QTest::newRow("no arguments, platform from the environment") << QStringList {} << true;
    QTest::newRow("-platform") << QStringList { "-platform", "offscreen" } << false;
    QTest::newRow("-platform and -style") << QStringList { "-platform", "offscreen", "-style", "fusion" } << false;
    QTest::newRow("two dashes, -style=") << QStringList { "--platform", "offscreen", "-style=fusion" } << false;
    QTest::newRow("-reverse, platform from the environment") << QStringList { "-reverse" } << true;
}

// The window is up once it holds the lock and the database; a logout's
// SIGTERM ends it as "Beenden" does.
void tst_CommandLineUsage::toolkitArgumentsStillStartTheWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, platformFromEnvironment);
    prepareCollection();
    AppProcess app;
    QVERIFY(app.start(arguments, platformFromEnvironment ? AppProcess::offscreen() : ProgramRun::withoutDisplay()));
    app.send(SIGTERM);
    QVERIFY(app.finish());
    QVERIFY(app.endedNormally());
    QCOMPARE(app.exitCode(), 0);
}

void tst_CommandLineUsage::toolkitArgumentsBesideACareOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-platform before") << QStringList { "-platform", "offscreen", "--check" };
    QTest::newRow("-platform after") << QStringList { "--check", "-platform", "offscreen" };
    // This row names no platform at all and still has to succeed.
    QTest::newRow("-style and -reverse before") << QStringList { "-style", "fusion", "-reverse", "--check" };
}

// The care option is the call: it runs without a display and without a window.
void tst_CommandLineUsage::toolkitArgumentsBesideACareOption()
{
    QFETCH(QStringList, arguments);
    prepareCollection();
    const Run run = ravo(arguments);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith("Datenbank: in Ordnung.\nSammlung: keine Befunde."), qPrintable(run.out + run.err));
}

// This process opens no window itself, so it gets by with a QCoreApplication; the windows belong
// to the child processes.
QTEST_GUILESS_MAIN(tst_CommandLineUsage)
#include "tst_CommandLineUsage.moc"
