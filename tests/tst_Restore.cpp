/*
 * Runs --backup and --restore as a user would and looks at what is on disk afterwards. A restore
 * puts a backup folder or a single database snapshot in the place of Data and sets the previous
 * Data aside under a name starting with Data-vorher-. The tests change the collection after the
 * backup, so old and new state can be told apart by the entry numbers in each database. Refused or
 * failed restores must leave Data as it was, with nothing new beside it.
 */
#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QLockFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace CollectionFixture;
using namespace ProgramRun;

namespace {

// A clean collection of one entry with one picture, closed for the program.
void makeCollection(const QString& number)
{
    TestSupport::openFreshDatabase();
    const int series = addSeries("BR 103", addGroup("Elektro"));
    const QString original = QDir::current().absoluteFilePath("originale/a.jpg");
    TestSupport::writeImage(original, 1200, 800);
    TestSupport::writeImage("./Data/Pictures/Folder001/copy1.jpg", 750, 500);
    addPicture(addEntry(series, number, QDate(2014, 6, 1)), "./Data/Pictures/Folder001/copy1.jpg", original);
    TestSupport::closeDatabase();
}

QStringList numbersIn(const QString& database)
{
    QStringList numbers;
    {
        // The inner block ends the handle and the query before removeDatabase, which would
        // otherwise warn about a connection in use. A file that does not open or has no loc_seen
        // table gives an empty list, so the comparison in the test fails.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "numbers");
        db.setDatabaseName(database);
        QSqlQuery query(db);
        if (db.open() && query.exec("SELECT nummer FROM loc_seen ORDER BY id"))
            while (query.next())
                numbers << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase("numbers");
    return numbers;
}

void addNumber(const QString& number)
{
    {
        // This uses the default connection, which stays registered after the handle leaves the
        // block, so addEntry and its helpers can work on it until closeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
        db.setDatabaseName("./Data/ravobas.dat");
        QVERIFY(db.open());
    }
    addEntry(addSeries("BR 120", addGroup("Neu")), number, QDate(2020, 1, 2));
    TestSupport::closeDatabase();
}

QStringList asideFolders()
{
    // The names are relative to the working folder and sorted, and the pattern leaves out Data
    // itself.
    return QDir().entryList({ "Data-vorher-*" }, QDir::Dirs, QDir::Name);
}

ino_t inodeOf(const QString& path)
{
    // The struct starts zeroed, so a path that stat cannot read gives 0. Two equal numbers mean
    // one shared file only within the same file system.
    struct stat status { };
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_ino;
}

QString backupFolder(const Run& backup)
{
    // Relies on --backup printing the path of the new folder as its last line.
    return backup.out.trimmed().split('\n').last();
}

}

class tst_Restore : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<TempWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void backupFolderReplacesData();
    void intoFolderWithoutCollection();
    void snapshotReplacesDatabaseOnly();
    void refusesWhatIsNoBackup_data();
    void refusesWhatIsNoBackup();
    void refusedWhileWindowOpen();
    void failedCopyLeavesData();
    void backupSaysWhatItDoesNotProtect();

private:
    std::unique_ptr<TempWorkDir> m_dir;
};

// A backup of hard links is copied back, so the restored collection and the
// backup never share a file; every earlier Data stays aside.
void tst_Restore::backupFolderReplacesData()
{
    makeCollection("103 001");
    QDir().mkdir("usb");
    const Run backup = ravo({ "--backup", "usb" });
    QCOMPARE(backup.status, 0);
    const QString saved = backupFolder(backup);
    // Added after the backup, so 120 002 is in today's Data only. It must be gone from the
    // restored database and still be present in the one set aside.
    addNumber("120 002");
    const QString copy = "Data/Pictures/Folder001/copy1.jpg";
    // Establishes that the backup really shares the file with Data. Without this the check for
    // different inodes after the restore would prove nothing.
    QCOMPARE(inodeOf(copy), inodeOf(saved + "/" + copy));

    const Run run = ravo({ "--restore", saved });
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains("Prüfung der wiederhergestellten Sammlung"), qPrintable(run.out));
    QCOMPARE(numbersIn("Data/ravobas.dat"), QStringList { "103 001" });
    QVERIFY(QFileInfo(copy).isFile());
    QVERIFY(inodeOf(copy) != inodeOf(saved + "/" + copy));
    QCOMPARE(asideFolders().size(), 1);
    const QString aside = asideFolders().first();
    QVERIFY2(run.out.contains(QDir(aside).absolutePath()), qPrintable(run.out));
    QCOMPARE(numbersIn(aside + "/ravobas.dat"), QStringList({ "103 001", "120 002" }));
    // The lock went with Data and was let go there; none is left aside.
    QVERIFY(!QFileInfo::exists("Data/ravobas.lock"));
    QVERIFY(!QFileInfo::exists(aside + "/ravobas.lock"));
    QVERIFY2(!run.err.contains("lock"), qPrintable(run.err));

    // Restoring the same backup again sets a second folder aside. The first one must keep its name
    // and both numbers, so a later restore cannot overwrite what an earlier one saved.
    QCOMPARE(ravo({ "--restore", saved }).status, 0);
    QCOMPARE(asideFolders().size(), 2);
    QCOMPARE(numbersIn(aside + "/ravobas.dat"), QStringList({ "103 001", "120 002" }));
    QCOMPARE(ravo({ "--check" }).status, 0);
}

// After a lost disk: the backup becomes the collection of an empty folder.
void tst_Restore::intoFolderWithoutCollection()
{
    makeCollection("103 001");
    QDir().mkdir("usb");
    // The path is made absolute because the restore runs with neu as its working folder, where a
    // relative path to usb would lead nowhere.
    const QString saved = QDir::current().absoluteFilePath(backupFolder(ravo({ "--backup", "usb" })));
    QDir().mkdir("neu");
    const Run run = ravo({ "--restore", saved }, QDir::current().absoluteFilePath("neu"));
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains("bisher keine Sammlung"), qPrintable(run.out));
    QCOMPARE(numbersIn("neu/Data/ravobas.dat"), QStringList { "103 001" });
    QVERIFY(QFileInfo("neu/Data/Pictures/Folder001/copy1.jpg").isFile());
    // Data must be the only thing in the folder: with no earlier collection there is nothing to
    // set aside, and no working folder may be left over.
    QCOMPARE(QDir("neu").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "Data" });
}

void tst_Restore::snapshotReplacesDatabaseOnly()
{
    makeCollection("103 001");
    QDir().mkpath("Data/Sicherung");
    // A plain file copy will do as a snapshot because makeCollection has closed the database. It
    // is taken before 120 002 is added and therefore holds 103 001 alone.
    QVERIFY(QFile::copy("Data/ravobas.dat", "Data/Sicherung/ravobas-20261218-120000-000001.dat"));
    addNumber("120 002");
    TestSupport::writeImage("Data/Pictures/Folder002/neu.jpg", 40, 30);

    const Run run = ravo({ "--restore", "Data/Sicherung/ravobas-20261218-120000-000001.dat" });
    // The check names the copy no row of the snapshot knows.
    QCOMPARE(run.status, 1);
    QVERIFY2(run.out.contains("Prüfung der wiederhergestellten Sammlung"), qPrintable(run.out + run.err));
    QCOMPARE(numbersIn("Data/ravobas.dat"), QStringList { "103 001" });
    QVERIFY(QFileInfo("Data/Pictures/Folder002/neu.jpg").isFile());
    // The snapshot lies inside the very Data that is being replaced, so it must still be found
    // there after the restore.
    QVERIFY(QFileInfo("Data/Sicherung/ravobas-20261218-120000-000001.dat").isFile());
    QCOMPARE(asideFolders().size(), 1);
    QCOMPARE(numbersIn(asideFolders().first() + "/ravobas.dat"), QStringList({ "103 001", "120 002" }));
}

void tst_Restore::refusesWhatIsNoBackup_data()
{
    // The second column is either the content of the database file or one of two keywords: "copy"
    // takes over the real database and "damaged" a spoilt version of it. Rows with a null value
    // get no database at all.
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QByteArray>("database");
    QTest::newRow("folder without Data") << "leer" << QByteArray();
    QTest::newRow("text as database") << "text" << QByteArray("keine Datenbank\n");
    QTest::newRow("empty database file") << "null" << QByteArray("");
    QTest::newRow("damaged database") << "kaputt" << QByteArray("damaged");
    // The database in this folder is a complete copy, so only the ending "unvollständig" in the
    // folder name can be the reason to refuse it.
    QTest::newRow("unfinished backup") << "usb/Ravo-Sicherung-20261218-120000-unvollständig" << QByteArray("copy");
    QTest::newRow("text as snapshot") << "notiz.dat" << QByteArray("keine Datenbank\n");
    QTest::newRow("nothing there") << "gibt-es-nicht" << QByteArray();
    // The dot is the working folder, whose Data is the collection that would be replaced.
    QTest::newRow("the collection itself") << "." << QByteArray();
}

void tst_Restore::refusesWhatIsNoBackup()
{
    QFETCH(QString, backup);
    QFETCH(QByteArray, database);
    makeCollection("103 001");
    // The order of the branches matters: a name ending in .dat becomes a single file before the
    // database column is looked at, and the last branch writes the column's bytes as they are. The
    // missing path and the dot match no branch and create nothing.
    if (backup == "leer") {
        QDir().mkdir(backup);
    } else if (backup.endsWith(".dat")) {
        TestSupport::writeFile(backup, database);
    } else if (database == "copy") {
        QDir().mkpath(backup + "/Data");
        QVERIFY(QFile::copy("Data/ravobas.dat", backup + "/Data/ravobas.dat"));
    } else if (database == "damaged") {
        QDir().mkpath(backup + "/Data");
        QByteArray bytes = TestSupport::readFile("Data/ravobas.dat");
        // Starts behind the 100-byte header of an SQLite file, so the file still looks like a
        // database, and then overwrites bytes 100, 107, 114 and so on. A check of the header alone
        // would accept it.
        for (int i = 100; i < bytes.size(); i += 7)
            bytes[i] = char(0x5a);
        TestSupport::writeFile(backup + "/Data/ravobas.dat", bytes);
    } else if (backup != "gibt-es-nicht" && backup != ".") {
        QDir().mkpath(backup + "/Data");
        TestSupport::writeFile(backup + "/Data/ravobas.dat", database);
    }
    const QByteArray before = TestSupport::readFile("Data/ravobas.dat");
    const Run run = ravo({ "--restore", backup });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith("Fehler: "), qPrintable(run.err));
    QVERIFY(!run.out.contains("wiederhergestellt"));
    QCOMPARE(TestSupport::readFile("Data/ravobas.dat"), before);
    QVERIFY(asideFolders().isEmpty());
    // Wider than asideFolders: this pattern also finds a half-built folder under another name that
    // begins with Data-.
    QCOMPARE(QDir().entryList({ "Data-*" }, QDir::AllEntries), QStringList());
}

void tst_Restore::refusedWhileWindowOpen()
{
    makeCollection("103 001");
    QDir().mkdir("usb");
    const QString saved = backupFolder(ravo({ "--backup", "usb" }));
    // The test's own lock stands for the open window. A timeout of 0 makes tryLock answer at once,
    // and the object holds the lock until the test ends.
    QLockFile window("./Data/ravobas.lock");
    QVERIFY(window.tryLock(0));
    const Run run = ravo({ "--restore", saved });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("gerade im Programm geöffnet"), qPrintable(run.err));
    QVERIFY(asideFolders().isEmpty());
    QVERIFY(QFileInfo("Data/ravobas.lock").isFile());
}

// A disk that fills up half way through the copy: today's Data stays where
// it is, and nothing of the attempt is left beside it.
void tst_Restore::failedCopyLeavesData()
{
    makeCollection("103 001");
    QDir().mkdir("usb");
    const QString saved = backupFolder(ravo({ "--backup", "usb" }));
    // At 200000 bytes this picture is twice the file size limit set below, so the copy is bound to
    // break off in the middle of it.
    TestSupport::writeFile(saved + "/Data/Pictures/Folder001/gross.jpg", TestSupport::randomBytes(200000));
    addNumber("120 002");
    const Run run = ravo({ "--restore", saved }, QDir::currentPath(), 60000, withoutDisplay(), [] {
        // By default SIGXFSZ ends a process that writes past its limit. Ignored, the write fails
        // with an error instead, which the program can report and tidy up after.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 100000, 100000 };
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith("Fehler: "), qPrintable(run.err));
    QCOMPARE(numbersIn("Data/ravobas.dat"), QStringList({ "103 001", "120 002" }));
    QCOMPARE(QDir().entryList({ "Data*" }, QDir::AllEntries), QStringList { "Data" });
}

void tst_Restore::backupSaysWhatItDoesNotProtect()
{
    makeCollection("103 001");
    QDir().mkdir("usb");
    const Run linked = ravo({ "--backup", "usb" });
    QCOMPARE(linked.status, 0);
    QVERIFY2(linked.out.contains("harte Verknüpfungen auf demselben Datenträger"), qPrintable(linked.out));
    QVERIFY2(linked.out.contains("Originale, aus denen die Kopien gemacht sind, sind nicht in der Sicherung"),
        qPrintable(linked.out));
    // /dev/shm is usually a file system of its own in memory, where a hard link to the collection
    // cannot reach, so the backup has to copy.
    QTemporaryDir elsewhere("/dev/shm/ravo-restore-XXXXXX");
    struct stat here { };
    struct stat there { };
    // Equal device numbers mean one file system. Hard links would then be possible and the second
    // half would have nothing to show, so it is skipped.
    if (!elsewhere.isValid() || ::stat(".", &here) != 0 || ::stat(qPrintable(elsewhere.path()), &there) != 0
        || here.st_dev == there.st_dev)
        QSKIP("no second file system to back up to");
    const Run copied = ravo({ "--backup", elsewhere.path() });
    QCOMPARE(copied.status, 0);
    QVERIFY2(!copied.out.contains("harte Verknüpfungen"), qPrintable(copied.out));
    QVERIFY(copied.out.contains("Originale"));
}

QTEST_GUILESS_MAIN(tst_Restore)
#include "tst_Restore.moc"
