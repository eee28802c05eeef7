/*
 * Runs the program with its command line options against a small collection and judges it by exit
 * status, output, files and database rows. A test builds its collection in an inner block, so that
 * the database is closed before the program opens it, then starts the program through ravo() or
 * checkJson() and looks at what is left on disk. To read rows afterwards it reopens the database
 * and closes it again before the next run. Status 0 stands for success, 1 for findings, no result
 * or a refused job, and 2 for wrong usage. The last test differs: it drives SessionSnapshot
 * directly, with the database open in the test process.
 */
#include "care/SessionSnapshot.h"

#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QXmlStreamReader>

using namespace CollectionFixture;
using namespace ProgramRun;

namespace {

// The program's database, opened here after the program ran.
bool openCollection()
{
    // Without a connection name this becomes Qt's default connection. The caller ends it with
    // TestSupport::closeDatabase() before the program runs again.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName("./Data/ravobas.dat");
    return db.open();
}

// Writes a picture to originals/ and returns its absolute path, the form in which the tests store
// originals in the database.
QString original(const QString& name, int width = 1200, int height = 900)
{
    // mkpath also succeeds when the folder is already there, so repeated calls within one test are
    // fine.
    QDir().mkpath("originals");
    const QString path = QDir::current().absoluteFilePath("originals/" + name);
    TestSupport::writeImage(path, width, height);
    return path;
}

// Every option's collection: two groups, a series, entries with pictures
// whose copies are real JPEGs. The database is closed for the program.
struct Collection {
    // Row ids of what the constructor adds, for tests that hang further rows below them.
    int group = 0;
    int series = 0;
    int entry = 0;

    Collection()
    {
        TestSupport::openFreshDatabase();
        group = addGroup("Elektro", "./Data/Pictures/AuxFolder/gruppe.jpg");
        // Without this file the group itself would be a finding under "missing_group_pictures",
        // and no collection here could pass the check without findings.
        TestSupport::writeImage("./Data/Pictures/AuxFolder/gruppe.jpg", 300, 200);
        series = addSeries("BR 101", group);
        // The comma in the place and the quotes in the comment force quoting in the CSV export.
        // The date shows up as 07.03.2011 in text and HTML, and as 2011-03-07 in CSV.
        entry = addEntry(series, "101 001-2", "Köln, Hbf", "mit \"IC\" 2023", QDate(2011, 3, 7));
    }
    // The end of the enclosing block closes the database, which is why the tests build a
    // Collection inside extra braces before they start the program.
    ~Collection() { TestSupport::closeDatabase(); }

    // Adds a picture row together with a real copy in Folder001. Tests that want the copy missing
    // call addPicture directly, which leaves the file out. The entry id need not exist: the check
    // test passes 999 to get a dangling picture.
    int picture(int entryId, const QString& copyName, const QString& originalPath)
    {
        const QString copy = "./Data/Pictures/Folder001/" + copyName;
        TestSupport::writeImage(copy, 750, 500);
        return addPicture(entryId, copy, originalPath);
    }
    void close() { TestSupport::closeDatabase(); }
};

// Returns the findings under one key as objects. A key that is absent gives an empty list, just as
// an empty array does.
QList<QJsonObject> list(const QJsonObject& report, const char* key)
{
    QList<QJsonObject> items;
    for (const QJsonValue& value : report.value(key).toArray())
        items << value.toObject();
    return items;
}

}

class tst_CommandLine : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each test and each data row, so no row sees files that
    // another one left behind.
    void init() { m_dir = std::make_unique<TempWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void usage_data();
    void usage();
    void helpAndVersion();
    void noCollectionHere_data();
    void noCollectionHere();
    void checkCleanCollection();
    void checkFindsOneOfEachKind();
    void repairMendsWithoutLoss();
    void repairSurvivesAKillAtAnyMoment();
    void writingJobsRefusedWhileWindowOpen();
    void backupWhileAnotherProgramWrites();
    void relinkOnlyFilesFoundAtTheNewPlace();
    void csvReadsBackAsWritten();
    void findWritesTheDocumentedJson();
    void findStatusAndRows_data();
    void findStatusAndRows();
    void htmlIsWellFormedAndComplete();
    void snapshotOnlyAfterCollectionChanged();

private:
    // Held by pointer so that cleanup can destroy the folder object between tests, while the test
    // object itself lives on.
    std::unique_ptr<TempWorkDir> m_dir;
};

void tst_CommandLine::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row breaks one rule of the command line.
    QTest::newRow("unknown option") << QStringList { "--frobnicate" };
    QTest::newRow("two jobs") << QStringList { "--check", "--repair" };
    QTest::newRow("json without check") << QStringList { "--json", "--repair" };
    QTest::newRow("apply without relink") << QStringList { "--check", "--apply" };
    QTest::newRow("relink without new folder") << QStringList { "--relink", "/alt" };
    QTest::newRow("backup without folder") << QStringList { "--backup" };
    QTest::newRow("stray argument") << QStringList { "--check", "extra" };
    QTest::newRow("find without text") << QStringList { "--find" };
    // Unlike the row above, the option does have a value here, but an empty one; both count as
    // wrong usage.
    QTest::newRow("find with an empty text") << QStringList { "--find=" };
    QTest::newRow("find beside another job") << QStringList { "--find", "460", "--check" };
    // What arrives when someone types the number 460 001 without quotes: the shell splits it, and
    // 001 becomes a stray argument.
    QTest::newRow("find with a stray argument") << QStringList { "--find", "460", "001" };
}

void tst_CommandLine::usage()
{
    QFETCH(QStringList, arguments);
    const Run run = ravo(arguments);
    // Wrong usage has a status of its own, so a script can tell it from status 1, which a check
    // with findings returns.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("ravo-app --help"), qPrintable(run.err));
    // Wrong usage must be noticed before a collection is created in the current folder.
    QVERIFY(!QFileInfo::exists("Data"));
}

void tst_CommandLine::helpAndVersion()
{
    const Run help = ravo({ "--help" });
    QCOMPARE(help.status, 0);
    // The option name doubles as the failure message, so a failing run says which option the help
    // leaves out.
    for (const char* option : { "--check", "--json", "--repair", "--backup", "--relink", "--apply", "--export-csv",
             "--export-html", "--find", "--version" })
        QVERIFY2(help.out.contains(option), option);
    QVERIFY(help.out.startsWith("Aufruf: ravo-app"));
    const Run version = ravo({ "--version" });
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out.trimmed(), QString("ravo-app %1").arg(RAVO_VERSION));
}

void tst_CommandLine::noCollectionHere_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("check") << QStringList { "--check" };
    QTest::newRow("repair") << QStringList { "--repair" };
    QTest::newRow("backup") << QStringList { "--backup", "sicherung" };
    // With --apply, since the form that writes is the one that could leave something behind.
    QTest::newRow("relink") << QStringList { "--relink", "/alt", "/neu", "--apply" };
    QTest::newRow("csv") << QStringList { "--export-csv", "liste.csv" };
    QTest::newRow("html") << QStringList { "--export-html", "galerie" };
}

// A care option in a folder without a collection (a typo in its name) says
// so and what to do next, and leaves the folder as it was.
void tst_CommandLine::noCollectionHere()
{
    QFETCH(QStringList, arguments);
    const Run run = ravo(arguments);
    QCOMPARE(run.status, 1);
    const QString here = QDir::currentPath();
    QVERIFY2(run.err.startsWith(QString("Keine Sammlung in %1.\n").arg(here)), qPrintable(run.err));
    QVERIFY2(run.err.contains("ravo-app " + here), qPrintable(run.err));
    // Hidden entries are listed too, so even a dot file left in the folder would fail the test.
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void tst_CommandLine::checkCleanCollection()
{
    {
        Collection collection;
        collection.picture(collection.entry, "a.jpg", original("a.jpg"));
    }
    const Run run = ravo({ "--check" });
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith("Datenbank: in Ordnung.\nSammlung: keine Befunde."), qPrintable(run.out));
    const QJsonObject report = checkJson();
    QCOMPARE(report.value("integrity").toString(), QString("ok"));
    // "integrity" and 18 lists of findings. A new kind of finding changes this number, and the
    // loop below then covers it without further work.
    QCOMPARE(report.size(), 19);
    for (const QString& key : report.keys())
        if (key != "integrity")
            QVERIFY2(report.value(key).toArray().isEmpty(), qPrintable(key));
}

void tst_CommandLine::checkFindsOneOfEachKind()
{
    // Declared outside the block because the ids are compared with the report after the collection
    // has been closed.
    int missingCopy, unreadable, missingOriginal, dangling, duplicate, badDate, danglingEntry, danglingSeries,
        emptyGroup;
    // One original for two pictures. The picture added first counts as the owner, and the later
    // one is reported as the duplicate, with "same_as" naming the first.
    const QString shared = original("shared.jpg");
    {
        Collection c;
        // The row names a copy that is not written, while its original exists, so this picture
        // adds no finding under "missing_originals".
        missingCopy = addPicture(c.entry, "./Data/Pictures/Folder001/weg.jpg", shared);
        unreadable = addPicture(c.entry, "./Data/Pictures/Folder001/kaputt.jpg", original("b.jpg"));
        // The file is there but holds 4000 random bytes instead of an image, which sets it apart
        // from a missing copy.
        TestSupport::writeFile("./Data/Pictures/Folder001/kaputt.jpg", TestSupport::randomBytes(4000));
        missingOriginal = c.picture(c.entry, "c.jpg", QDir::current().absoluteFilePath("originals/verschwunden.jpg"));
        // Copy and original both exist; the fault lies only in entry 999, which no row has.
        dangling = c.picture(999, "d.jpg", original("d.jpg"));
        duplicate = c.picture(c.entry, "e.jpg", shared);
        // A file that no picture row names, hence an orphan.
        TestSupport::writeImage("./Data/Pictures/Folder002/niemand.jpg", 100, 80);
        badDate = addEntry(c.series, "101 002", "Bonn", "", QDate(2012, 1, 1));
        // Written by SQL because a QDate cannot hold month 13. The entry is first added with a
        // valid date and then spoiled.
        TestSupport::exec(QString("UPDATE loc_seen SET locseendate = '2012-13-45' WHERE id = %1").arg(badDate));
        danglingEntry = addEntry(777, "101 003", "Bonn", "", QDate(2012, 1, 2));
        danglingSeries = addSeries("BR 103", 555);
        emptyGroup = addGroup("Diesel", "./Data/Pictures/AuxFolder/fehlt.jpg");
        TestSupport::exec("UPDATE settings SET value = 9 WHERE name = 'BG_COLOR'");
    }
    const Run text = ravo({ "--check" });
    QCOMPARE(text.status, 1);
    // One finding for each row of the table of expected kinds below. A higher number would mean
    // that one planted fault is reported under a second kind as well.
    QVERIFY2(text.out.startsWith("Datenbank: in Ordnung.\nSammlung: 11 Befunde."), qPrintable(text.out));
    QVERIFY2(text.out.contains("Kopie fehlt (1): ")
            && text.out.contains("Nummer 101 001-2, 07.03.2011, Köln, Hbf: "
                                 "./Data/Pictures/Folder001/weg.jpg"),
        qPrintable(text.out));

    const QJsonObject report = checkJson();
    QCOMPARE(report.value("integrity").toString(), QString("ok"));
    struct Expected {
        // The id is -1 for a finding that carries none, such as an orphan file, and the path is
        // empty for kinds that concern a row rather than a file.
        const char* key;
        int id;
        QString path;
    };
    const QList<Expected> expected = {
        { "missing_copies", missingCopy, "./Data/Pictures/Folder001/weg.jpg" },
        { "unreadable_copies", unreadable, "./Data/Pictures/Folder001/kaputt.jpg" },
        { "orphan_copies", -1, "./Data/Pictures/Folder002/niemand.jpg" },
        { "missing_originals", missingOriginal, QDir::current().absoluteFilePath("originals/verschwunden.jpg") },
        { "bad_dates", badDate, QString() },
        { "dangling_pictures", dangling, "./Data/Pictures/Folder001/d.jpg" },
        { "dangling_entries", danglingEntry, QString() },
        { "dangling_series", danglingSeries, QString() },
        { "missing_group_pictures", emptyGroup, "./Data/Pictures/AuxFolder/fehlt.jpg" },
        { "duplicate_originals", duplicate, shared },
        { "bad_settings", 1, QString() },
    };
    for (const Expected& kind : expected) {
        const QList<QJsonObject> items = list(report, kind.key);
        QVERIFY2(items.size() == 1, qPrintable(QString("%1: %2").arg(kind.key).arg(items.size())));
        // The default of -1 makes an absent id differ from an id of 0, and it matches the table's
        // entry for orphans.
        QCOMPARE(items.first().value("id").toInt(-1), kind.id);
        QCOMPARE(items.first().value("path").toString(), kind.path);
    }
    QCOMPARE(list(report, "bad_dates").first().value("column").toString(), QString("locseendate"));
    QCOMPARE(list(report, "bad_dates").first().value("value").toString(), QString("2012-13-45"));
    QCOMPARE(list(report, "duplicate_originals").first().value("same_as").toInt(), missingCopy);
    QCOMPARE(list(report, "bad_settings").first().value("name").toString(), QString("BG_COLOR"));
    QCOMPARE(list(report, "bad_settings").first().value("value").toInt(), 9);
}

void tst_CommandLine::repairMendsWithoutLoss()
{
    int missing, lost;
    {
        Collection c;
        // The remade copy is fitted to a height of 500: 3000 / 6 = 500 and 4000 / 6 = 666.67, cut
        // to 666. The same width must end up in pictWidth.
        missing = addPicture(c.entry, "./Data/Pictures/Folder001/weg.jpg", original("gross.jpg", 4000, 3000));
        // Neither copy nor original exists, so repair has nothing to remake the copy from. This
        // one picture gives the two findings that stay: a missing copy and a missing original.
        lost = addPicture(c.entry, "./Data/Pictures/Folder001/auch-weg.jpg", "/nirgends/x.jpg");
        TestSupport::writeImage("./Data/Pictures/Folder002/niemand.jpg", 100, 80);
        TestSupport::writeImage("./Data/Pictures/AuxFolder/alt.jpg", 100, 80);
        TestSupport::exec("UPDATE settings SET value = 7 WHERE name = 'Sort'");
        // A valid value beside the invalid one for Sort. Repair resets Sort to 0 and must leave
        // this 1 as it is.
        TestSupport::exec("UPDATE settings SET value = 1 WHERE name = 'InclPictures'");
    }
    // Read before the repair, to show afterwards that the orphan was moved byte for byte.
    const QByteArray orphan = TestSupport::readFile("./Data/Pictures/Folder002/niemand.jpg");
    const Run run = ravo({ "--repair" });
    QCOMPARE(run.status, 1);
    // Mended are the copy of gross.jpg, the two orphans and the Sort setting. What remains also
    // makes the status 1, although the repair itself worked.
    QVERIFY2(run.out.contains("4 behoben, 2 nicht behoben"), qPrintable(run.out));

    const QImage remade("./Data/Pictures/Folder001/weg.jpg");
    QCOMPARE(remade.size(), QSize(666, 500));
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    // Below Verwaist and the day, an orphan keeps the name of the folder it came from, so its
    // origin can still be seen.
    QCOMPARE(TestSupport::readFile("./Data/Pictures/Verwaist/" + day + "/Folder002/niemand.jpg"), orphan);
    QVERIFY(QFileInfo::exists("./Data/Pictures/Verwaist/" + day + "/AuxFolder/alt.jpg"));
    QVERIFY(!QFileInfo::exists("./Data/Pictures/Folder002/niemand.jpg"));

    const QJsonObject after = checkJson();
    QCOMPARE(list(after, "missing_copies").size(), 1);
    QCOMPARE(list(after, "missing_copies").first().value("id").toInt(), lost);
    QVERIFY(list(after, "orphan_copies").isEmpty());
    QVERIFY(list(after, "bad_settings").isEmpty());
    QVERIFY(openCollection());
    QCOMPARE(TestSupport::scalar("SELECT value FROM settings WHERE name = 'Sort'").toInt(), 0);
    QCOMPARE(TestSupport::scalar("SELECT value FROM settings WHERE name = 'InclPictures'").toInt(), 1);
    QCOMPARE(TestSupport::scalar(QString("SELECT pictWidth FROM loc_picture WHERE id = %1").arg(missing)).toInt(), 666);
    TestSupport::closeDatabase();
    // A second run finds nothing more to mend and counts the same two as left over, so repairing
    // again does no harm.
    QCOMPARE(ravo({ "--repair" }).out.trimmed().split('\n').last(),
        QString("0 behoben, 2 nicht behoben (--check zeigt sie)."));
}

// SIGKILL at moments spread over the whole repair: after each, every
// orphan is at its old place or in Verwaist (once, whole), a remade copy is
// there whole or not at all, and the database is sound; a repair run then
// finishes the work.
void tst_CommandLine::repairSurvivesAKillAtAnyMoment()
{
    // Twelve missing copies and twelve orphans give 24 pieces of work, enough for a kill to land
    // between two of them.
    const int copies = 12;
    // File name to content as it was before the first repair; each round compares against it.
    QMap<QString, QByteArray> orphans;
    {
        Collection c;
        for (int i = 0; i < copies; ++i)
            addPicture(c.entry, QString("./Data/Pictures/Folder001/weg%1.jpg").arg(i),
                original(QString("o%1.jpg").arg(i), 2400, 1800));
        for (int i = 0; i < copies; ++i) {
            const QString path = QString("./Data/Pictures/Folder002/niemand%1.jpg").arg(i);
            TestSupport::writeImage(path, 200, 100);
            orphans.insert(QFileInfo(path).fileName(), TestSupport::readFile(path));
        }
        TestSupport::exec("UPDATE settings SET value = 8 WHERE name = 'BG_COLOR'");
    }
    const QString verwaist = "./Data/Pictures/Verwaist/" + QDate::currentDate().toString(Qt::ISODate) + "/Folder002/";
    QElapsedTimer whole;
    whole.start();
    // The time of one full check sets the scale for the delays below, so the kills spread over the
    // run on fast and slow machines alike.
    QVERIFY(ravo({ "--check" }).status == 1);
    const qint64 checkMs = whole.elapsed();
    int midway = 0;
    // The rounds build on each other: nothing is reset, so each repair starts from the state that
    // the kill before it left.
    for (int delay = 0; delay < 40; ++delay) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child does not inherit the platform plugin chosen for the test run, so the repair
        // has to work without that setting.
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("RAVO_APP"), { "--repair" });
        QVERIFY(process.waitForStarted());
        // With a check of 100 ms the step is 300 / 20 = 15 ms, and the delays run from 0 to 39 *
        // 15 = 585 ms.
        QThread::msleep(delay * (checkMs + 200) / 20);
        process.kill();
        // Waits until the process is gone, so that it cannot change files while they are being
        // compared.
        process.waitForFinished();
        int done = 0;
        for (auto it = orphans.cbegin(); it != orphans.cend(); ++it) {
            const bool atHome = QFileInfo::exists("./Data/Pictures/Folder002/" + it.key());
            const bool moved = QFileInfo::exists(verwaist + it.key());
            done += moved;
            // Exactly one of the two must hold. Both would mean a second copy was left behind, and
            // neither would mean the picture is lost.
            QVERIFY2(atHome != moved, qPrintable(it.key()));
            QCOMPARE(TestSupport::readFile(atHome ? "./Data/Pictures/Folder002/" + it.key() : verwaist + it.key()),
                it.value());
        }
        for (int i = 0; i < copies; ++i) {
            const QString copy = QString("./Data/Pictures/Folder001/weg%1.jpg").arg(i);
            // A copy not yet made is fine here. One that exists must have its full size, since
            // 2400 x 1800 also shrinks to 666 x 500.
            if (QFileInfo::exists(copy)) {
                QCOMPARE(QImage(copy).size(), QSize(666, 500));
                ++done;
            }
        }
        // Counts the rounds that found some of the 24 pieces done, but not all of them.
        midway += done > 0 && done < 2 * copies;
        QCOMPARE(checkJson().value("integrity").toString(), QString("ok"));
        // The repair ended by itself before the kill reached it, so longer delays would find
        // nothing left to interrupt.
        if (process.exitStatus() == QProcess::NormalExit)
            break;
    }
    // If every kill came before the first change or after the last one, the checks above would
    // have proved nothing.
    QVERIFY2(midway > 0, "no kill landed while the repair was under way");
    // Each original exists in this collection, so after a full repair nothing remains and the
    // status is 0.
    QCOMPARE(ravo({ "--repair" }).status, 0);
    const QJsonObject after = checkJson();
    QVERIFY(list(after, "missing_copies").isEmpty());
    QVERIFY(list(after, "orphan_copies").isEmpty());
    QVERIFY(list(after, "bad_settings").isEmpty());
    // Orphans were moved over several interrupted runs, yet there are as many files as at the
    // start: none doubled under another name, none lost.
    QCOMPARE(QDir(verwaist).entryList(QDir::Files).size(), copies);
    QCOMPARE(QDir("./Data/Pictures/Folder001").entryList({ "*.jpg" }, QDir::Files).size(), copies);
}

void tst_CommandLine::writingJobsRefusedWhileWindowOpen()
{
    {
        Collection c;
        addPicture(c.entry, "./Data/Pictures/Folder001/weg.jpg", original("a.jpg"));
        TestSupport::writeImage("./Data/Pictures/Folder002/niemand.jpg", 100, 80);
    }
    // What the window holds while it is open.
    QLockFile window("./Data/ravobas.lock");
    // The test process holds the lock while the program runs. A timeout of 0 makes the attempt
    // fail at once instead of waiting.
    QVERIFY(window.tryLock(0));
    for (const QStringList& arguments :
        { QStringList { "--repair" }, QStringList { "--relink", "originals", "neu", "--apply" } }) {
        const Run run = ravo(arguments);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("gerade im Programm geöffnet"), qPrintable(run.err));
    }
    // Both faults are still there, so the refused repair stopped before its first change.
    QVERIFY(!QFileInfo::exists("./Data/Pictures/Folder001/weg.jpg"));
    QVERIFY(QFileInfo::exists("./Data/Pictures/Folder002/niemand.jpg"));
    // Reading jobs are allowed beside the window. Status 1 comes from the missing copy and the
    // orphan here; relink without --apply only reports, and returns 0.
    QCOMPARE(ravo({ "--check" }).status, 1);
    QCOMPARE(ravo({ "--relink", "originals", "neu" }).status, 0);
    window.unlock();
    QCOMPARE(ravo({ "--repair" }).status, 0);
}

// The sqlite3 shell inserts entries one transaction at a time while the
// backup runs; the backup holds whatever was committed at its moment,
// whole, and opens as a collection of its own.
void tst_CommandLine::backupWhileAnotherProgramWrites()
{
    {
        Collection c;
        for (int i = 0; i < 20; ++i)
            c.picture(c.entry, QString("p%1.jpg").arg(i), original(QString("p%1.jpg").arg(i), 40, 30));
        // Together with the entry from Collection this makes 2001 entries, the lower limit for the
        // count in the backup.
        addEntries(c.series, 2000);
    }
    // Syncing at each commit slows the writer down, so that it is still at work when the backup
    // starts.
    QString script = "PRAGMA synchronous = FULL;\n";
    for (int i = 0; i < 3000; ++i)
        script += QString("INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, locseendate) "
                          "VALUES ('w%1', 1, 'Ort', '', '2020-01-01');\n")
                      .arg(i);
    QProcess writer;
    writer.start("sqlite3", { "./Data/ravobas.dat" });
    QVERIFY(writer.waitForStarted());
    writer.write(script.toUtf8());
    // The shell ends at the end of its input; with the channel left open it would wait for more
    // after the last insert.
    writer.closeWriteChannel();
    // A head start, so that inserts are already under way when the backup begins.
    QThread::msleep(100);
    QDir().mkpath("sicherung");
    const Run run = ravo({ "--backup", "sicherung" });
    // Noted before the kill below, because afterwards the answer would say nothing about the time
    // of the backup.
    const bool writerStillRunning = writer.state() == QProcess::Running;
    // Only the backup is checked: on a slow disk the rest of the 3000
    // synced commits would take minutes.
    writer.kill();
    QVERIFY(writer.waitForFinished(10000));
    QCOMPARE(run.status, 0);
    // The last line of the output names the folder that was created, which the checks below treat
    // as a collection.
    const QString folder = run.out.trimmed().split('\n').last();
    QVERIFY2(QFileInfo(folder).fileName().startsWith("Ravo-Sicherung-"), qPrintable(folder));
    QVERIFY(QDir::cleanPath(folder).startsWith(QDir::current().absoluteFilePath("sicherung")));
    QCOMPARE(QDir(folder + "/Data/Pictures/Folder001").entryList(QDir::Files).size(), 20);
    const QJsonObject report = checkJson(folder);
    QCOMPARE(report.value("integrity").toString(), QString("ok"));
    for (const QString& key : report.keys())
        if (key != "integrity")
            QVERIFY2(report.value(key).toArray().isEmpty(), qPrintable(key));
    const Run csv = ravo({ "--export-csv", "liste.csv" }, folder);
    QCOMPARE(csv.status, 0);
    // The export's message begins with the number of entries, so its first word is that count.
    const int entries = csv.out.section(' ', 0, 0).toInt();
    // 2001 entries were there before the writer began and it adds at most 3000, so each moment of
    // the backup gives a count between 2001 and 5001.
    QVERIFY2(entries >= 2001 && entries <= 5001, qPrintable(csv.out));
    // How long the writer needs depends on the machine, so finishing early gives a warning and not
    // a failure.
    if (!writerStillRunning)
        qWarning("the writer had finished before the backup ended; the backup ran beside no writes");
}

void tst_CommandLine::relinkOnlyFilesFoundAtTheNewPlace()
{
    QDir().mkpath("alt/2019");
    QDir().mkpath("neu/2019");
    const QString oldRoot = QDir::current().absoluteFilePath("alt");
    QList<int> ids;
    {
        Collection c;
        // Three originals lie under alt, one of them directly in it, and the fourth lies elsewhere
        // and must not be touched.
        for (const char* name : { "alt/2019/a.jpg", "alt/2019/b.jpg", "alt/c.jpg", "anders/d.jpg" })
            ids << c.picture(c.entry, QString("%1.jpg").arg(ids.size()), QDir::current().absoluteFilePath(name));
    }
    // b.jpg is left out at the new place, so of the three candidates only two can be rewritten.
    for (const char* name : { "neu/2019/a.jpg", "neu/c.jpg" })
        TestSupport::writeImage(name, 20, 20);
    const Run dry = ravo({ "--relink", oldRoot, "neu" });
    QCOMPARE(dry.status, 0);
    QVERIFY2(dry.out.startsWith("3 Bilder haben ihr Original unter " + oldRoot + "; davon liegen 2 unter neu."),
        qPrintable(dry.out));
    // Read after the dry run, so the check on the first path also shows that a run without --apply
    // rewrote nothing. The lambda closes the database again before the next run opens it.
    const QStringList before = [] {
        openCollection();
        const QStringList paths = TestSupport::column("SELECT pictOrigPath FROM loc_picture ORDER BY id");
        TestSupport::closeDatabase();
        return paths;
    }();
    QVERIFY(before.first().endsWith("alt/2019/a.jpg"));
    // The old folder has a trailing slash this time, which must find the same pictures as without
    // it.
    const Run apply = ravo({ "--relink", oldRoot + "/", "neu", "--apply" });
    QCOMPARE(apply.status, 0);
    QVERIFY2(apply.out.contains("2 Bilder umgeschrieben, 1 unverändert."), qPrintable(apply.out));
    QVERIFY(openCollection());
    const QStringList after = TestSupport::column("SELECT pictOrigPath FROM loc_picture ORDER BY id");
    TestSupport::closeDatabase();
    // The new folder was given as a relative path, but absolute paths are stored. The second path
    // stays because its file is missing under neu, the fourth because it never lay under alt.
    QCOMPARE(after,
        QStringList({ QDir::current().absoluteFilePath("neu/2019/a.jpg"), before.at(1),
            QDir::current().absoluteFilePath("neu/c.jpg"), before.at(3) }));
}

// A reader written from RFC 4180 alone: fields split at commas, quoted
// fields with doubled quotes and line breaks, CRLF between records.
static QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Two quotes inside a quoted field stand for one, and the extra step skips the second.
            // So "mit ""IC"" 2023" reads as mit "IC" 2023, and the field stays open.
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Commas and line breaks land here too while the field is quoted, so they end
                // neither field nor record.
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            // The line break ends the last field and the record together; no comma comes before
            // it.
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text after the last CRLF is not returned, so a file whose final record lacks its line end
    // comes back one record short.
    return records;
}

namespace {

// Beside the collection's "101 001-2": one number of "Re 460" seen twice
// under two spellings, one seen on no valid date, and a group name with
// quotes.
void addFindRows(Collection& collection)
{
    const int series = addSeries("Re 460", addGroup("Schweiz \"SBB\""));
    // No file is written for this picture. Find still counts it, since the count comes from the
    // rows.
    addPicture(addEntry(series, "460 001", QDate(2020, 5, 1)), "./Data/Pictures/Folder001/a.jpg");
    addEntry(series, "460-001", QDate(2019, 1, 1));
    addEntry(series, "460 002", "Bern", "", QDate());
    // Closes ahead of the destructor, which then calls closeDatabase a second time when the
    // caller's block ends.
    collection.close();
}

}

void tst_CommandLine::findWritesTheDocumentedJson()
{
    {
        Collection collection;
        addFindRows(collection);
    }
    // Blanks and hyphens do not count in the search: 4600 is the start of 460001 and 460002, but
    // not of 1010012.
    const Run run = ravo({ "--find", "4600", "--json" });
    QCOMPARE(run.status, 0);
    // Compared as text rather than as parsed JSON, so the order of the keys, the indentation and
    // the final line break are fixed as well. The two spellings 460 001 and 460-001 become one
    // number with two sightings, and a number without a valid date gets null.
    QCOMPARE(run.out, QString(R"({
    "query": "4600",
    "numbers": [
        {
            "number": "460 001",
            "series": "Re 460",
            "group": "Schweiz \"SBB\"",
            "sightings": 2,
            "last_seen": "2020-05-01",
            "pictures": 1
        },
        {
            "number": "460 002",
            "series": "Re 460",
            "group": "Schweiz \"SBB\"",
            "sightings": 1,
            "last_seen": null,
            "pictures": 0
        }
    ]
}
)"));
}

void tst_CommandLine::findStatusAndRows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("prefix") << "1" << 0 << QStringList { "101 001-2" };
    // Plain text matches from the start of a number. With the star in front it matches numbers
    // that end in 2, across both series.
    QTest::newRow("star at the start") << "*2" << 0 << QStringList { "101 001-2", "460 002" };
    QTest::newRow("question marks") << "460 00?" << 0 << QStringList { "460 001", "460 002" };
    QTest::newRow("nothing found") << "999" << 1 << QStringList();
    // Nothing is left to search for once the signs are dropped, and that must find nothing rather
    // than everything.
    QTest::newRow("only signs") << "--" << 1 << QStringList();
}

// The JSON and the columns list the same rows, and the status says whether
// there were any.
void tst_CommandLine::findStatusAndRows()
{
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(QStringList, numbers);
    {
        Collection collection;
        addFindRows(collection);
    }
    // The options come in the opposite order to the JSON test above, so both orders are covered.
    const Run json = ravo({ "--json", "--find", typed });
    QCOMPARE(json.status, status);
    const QJsonObject report = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // The query comes back as it was typed, signs included, even when nothing was found.
    QCOMPARE(report.value("query").toString(), typed);
    QStringList found;
    for (const QJsonObject& number : list(report, "numbers"))
        found.append(number.value("number").toString());
    QCOMPARE(found, numbers);

    const Run text = ravo({ "--find", typed });
    QCOMPARE(text.status, status);
    QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    // With nothing found the text output is this one sentence without a heading, while the JSON
    // keeps its usual form with an empty list.
    if (numbers.isEmpty()) {
        QCOMPARE(lines, QStringList { "Keine Lok mit dieser Nummer." });
        return;
    }
    QVERIFY2(lines.takeFirst().startsWith("Nummer "), qPrintable(text.out));
    QCOMPARE(lines.size(), numbers.size());
    // The two blanks after the number make sure that it ends there, so a longer number with the
    // same start would not pass.
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(numbers.at(i) + "  "), qPrintable(text.out));
}

void tst_CommandLine::csvReadsBackAsWritten()
{
    // The comma in the file name carries over into the field with the originals, which then has to
    // be quoted.
    const QString first = original("eins, zwei.jpg");
    const QString second = original("drei.jpg");
    {
        Collection c;
        c.picture(c.entry, "a.jpg", first);
        c.picture(c.entry, "b.jpg", second);
        const int other = addSeries("BR 103", c.group);
        // The blank before Mainz must survive the export, and the line break in the comment must
        // not start a new record.
        addEntry(other, "103 245", " Mainz", "Zeile 1\nZeile 2", QDate(1999, 12, 31));
    }
    const Run run = ravo({ "--export-csv", "liste.csv" });
    QCOMPARE(run.status, 0);
    const QByteArray bytes = TestSupport::readFile("liste.csv");
    // The UTF-8 byte order mark, by which spreadsheet programs recognize the encoding. It is three
    // bytes long, and mid(3) removes it before parsing.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0),
        QStringList({ "Gruppe", "Baureihe", "Nummer", "Ort", "Datum", "Kommentar", "Fotos", "Originale" }));
    // Two pictures share one record: their originals stand in a single field, separated by a line
    // break, in the order they were added.
    QCOMPARE(records.at(1),
        QStringList({ "Elektro", "BR 101", "101 001-2", "Köln, Hbf", "2011-03-07", "mit \"IC\" 2023", "2",
            first + "\n" + second }));
    QCOMPARE(records.at(2),
        QStringList({ "Elektro", "BR 103", "103 245", " Mainz", "1999-12-31", "Zeile 1\nZeile 2", "0", "" }));
}

void tst_CommandLine::htmlIsWellFormedAndComplete()
{
    {
        Collection c;
        c.picture(c.entry, "a.jpg", original("a.jpg"));
        // The same number as the first entry, so both sightings belong on one page, and a place
        // with characters that must be escaped in HTML.
        addEntry(c.series, "101 001-2", "Bonn <Süd> & mehr", "zweimal", QDate(2012, 5, 1));
        addEntry(c.series, "101 007", "Ulm", "", QDate(2013, 5, 1));
    }
    const Run run = ravo({ "--export-html", "galerie" });
    QCOMPARE(run.status, 0);
    const QDir gallery("galerie");
    const QStringList pages = gallery.entryList({ "*.html" }, QDir::Files, QDir::Name);
    QCOMPARE(pages.size(), 4); // index, one series, two numbers
    QStringList allText;
    for (const QString& page : pages) {
        const QByteArray html = TestSupport::readFile(gallery.filePath(page));
        QVERIFY2(html.startsWith("<!DOCTYPE html>\n<html lang=\"de\">"), qPrintable(page));
        // An XML reader is stricter than a browser: an unclosed tag or a bare & stops it with an
        // error, which is checked after the loop.
        QXmlStreamReader reader(html);
        QString text;
        while (!reader.atEnd()) {
            reader.readNext();
            // The reader has already turned entities back into characters, so the texts can be
            // compared below with <Süd> and & as they were entered.
            if (reader.isCharacters())
                text += reader.text();
            if (reader.isStartElement() && (reader.name() == u"img" || reader.name() == u"a")) {
                // Targets are percent-encoded in the page, so they are decoded before the file is
                // looked up. Each picture and link has to lead to a file inside the gallery
                // folder.
                const QString target = QUrl::fromPercentEncoding(
                    reader.attributes().value(reader.name() == u"img" ? "src" : "href").toUtf8());
                QVERIFY2(QFileInfo::exists(gallery.filePath(target)), qPrintable(page + ": " + target));
            }
            QVERIFY2(reader.name() != u"script", qPrintable(page));
        }
        QVERIFY2(!reader.hasError(), qPrintable(page + ": " + reader.errorString()));
        // Appended in the order of pages, so an index into that list also finds the text here.
        allText << text;
    }
    const QString index = allText.at(pages.indexOf("index.html"));
    QVERIFY(index.contains("Baureihe-Gruppen") && index.contains("Elektro") && index.contains("BR 101"));
    const QString series = allText.at(pages.indexOf("baureihe-1.html"));
    QVERIFY(series.contains("Bonn <Süd> & mehr") && series.contains("07.03.2011") && series.contains("Nummer:"));
    QVERIFY(gallery.exists("bilder/Folder001/a.jpg") && gallery.exists("bilder/AuxFolder/gruppe.jpg"));
    int numberPageWithBoth = 0;
    for (const QString& text : allText)
        numberPageWithBoth += text.contains("Alle Sichtungen der Lok 101 001-2") && text.contains("Köln, Hbf")
            && text.contains("Bonn <Süd>");
    // The series page names both places as well, but only the page of this number has the heading
    // too. A second match would mean that the two sightings were split over separate pages.
    QCOMPARE(numberPageWithBoth, 1);
}

void tst_CommandLine::snapshotOnlyAfterCollectionChanged()
{
    TestSupport::openFreshDatabase();
    QDir().mkpath(SessionSnapshot::folder());
    // Eleven older snapshots, one more than are kept. The day is padded to two digits, 3 becoming
    // 03, so that sorting by name is sorting by date.
    for (int day = 1; day <= 11; ++day)
        TestSupport::writeFile(
            QString("%1/ravobas-200001%2-120000.dat").arg(SessionSnapshot::folder()).arg(day, 2, 10, QChar('0')),
            "alt");
    {
        SessionSnapshot snapshot;
        // A changed setting alone does not count as a change of the collection, so no snapshot is
        // due.
        TestSupport::exec("UPDATE settings SET value = 2 WHERE name = 'BG_COLOR'");
        snapshot.writeIfChanged();
        QVERIFY(!snapshot.collectionChanged());
    }
    // Nothing was written and nothing removed, so old snapshots are thinned out only when a new
    // one is added.
    QCOMPARE(QDir(SessionSnapshot::folder()).entryList(QDir::Files).size(), 11);
    {
        SessionSnapshot snapshot;
        addGroup("Neu");
        QVERIFY(snapshot.collectionChanged());
        snapshot.writeIfChanged();
    }
    const QStringList kept = QDir(SessionSnapshot::folder()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(kept.size(), SessionSnapshot::Kept);
    // The new snapshot makes twelve files. The first two days are dropped, which leaves the 3rd to
    // the 11th and the new one: ten files.
    QCOMPARE(kept.first(), QString("ravobas-20000103-120000.dat"));
    // A connection with its own name, so the default one to the collection stays open beside it.
    QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "snapshot");
    copy.setDatabaseName(QDir(SessionSnapshot::folder()).filePath(kept.last()));
    QVERIFY(copy.open());
    QSqlQuery query(copy);
    // The name given to addGroup is stored in the table locomotive, so finding it here shows that
    // the snapshot holds the change.
    QVERIFY(query.exec("SELECT name FROM locomotive") && query.next());
    QCOMPARE(query.value(0).toString(), QString("Neu"));
    // Qt warns that a connection is still in use if a query or a QSqlDatabase object refers to it
    // when it is removed, so both are cleared first.
    query.finish();
    query = QSqlQuery();
    copy.close();
    copy = QSqlDatabase();
    QSqlDatabase::removeDatabase("snapshot");
    TestSupport::closeDatabase();
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
