/*
 * Runs the program's --backup as a process of its own on small collections and checks what it
 * leaves on disk; the snapshot tests call SessionSnapshot directly and check which files a write
 * removes. A backup test builds its collection, closes the database and only then starts the
 * program, whose last line of output is the path of the new backup where a test needs it.
 * verifyWhole then judges that folder by the program's own check and by counting files. All paths
 * are relative to the current folder.
 */
#include "care/SessionSnapshot.h"

#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>

using namespace CollectionFixture;
using namespace ProgramRun;

namespace {

const char* Unfinished = "-unvollständig";

// An entry with copies count copies in Folder001; the database stays open.
int openCollection(int copies)
{
    TestSupport::openFreshDatabase();
    const int entry = addEntry(addSeries("BR 101", addGroup("Elektro")), "101 001", "Köln", "", QDate(2011, 3, 7));
    // One transaction for the whole loop spares a commit per picture, which tells with the 300
    // copies of the kill test.
    inTransaction([&] {
        for (int i = 0; i < copies; ++i)
            addPicture(entry, 40, 30);
    });
    return entry;
}

// The backups below folder, by name.
QStringList backupsIn(const QString& folder)
{
    // The pattern matches unfinished backups as well, so an empty list means that not even a begun
    // one is there.
    return QDir(folder).entryList({ "Ravo-Sicherung-*" }, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A finished backup opens as a collection that --check finds whole, with
// every copy of the original; the originals lie outside any backup.
void verifyWhole(const QString& backup, int copies)
{
    // A check that fails in here by default leaves only this helper: the calling test is marked as
    // failed but runs on.
    const QJsonObject report = checkJson(backup);
    QCOMPARE(report.value("integrity").toString(), QString("ok"));
    // Goes through the keys of the report instead of a fixed list, so a kind of finding added
    // later has to be empty too.
    for (const QString& key : report.keys())
        if (key != "integrity" && key != "missing_originals")
            QVERIFY2(report.value(key).toArray().isEmpty(), qPrintable(backup + ": " + key));
    QCOMPARE(QDir(backup + "/Data/Pictures/Folder001").entryList(QDir::Files).size(), copies);
}

// The snapshot names in ./Data/Sicherung that are not in before.
QStringList newNames(const QStringList& before)
{
    QStringList added;
    for (const QString& name : QDir(SessionSnapshot::folder()).entryList(QDir::Files))
        if (!before.contains(name))
            added << name;
    return added;
}

// One session that changed the collection; its snapshot's name.
QString writeSnapshot()
{
    const QStringList before = QDir(SessionSnapshot::folder()).entryList(QDir::Files);
    SessionSnapshot snapshot;
    addGroup("Neu");
    snapshot.writeIfChanged();
    const QStringList added = newNames(before);
    // None or several new files give an empty name, which the callers take as a failure.
    return added.size() == 1 ? added.first() : QString();
}

// The day fills the pattern's %1 with two digits: "200001%1-120000" and day 3 give
// ravobas-20000103-120000.dat.
void writeOldSnapshots(const char* stampPattern, int count)
{
    QDir().mkpath(SessionSnapshot::folder());
    for (int day = 1; day <= count; ++day)
        TestSupport::writeFile(QString("%1/ravobas-%2.dat")
                                   .arg(SessionSnapshot::folder(), QString(stampPattern).arg(day, 2, 10, QChar('0'))),
            "alt");
}

}

class tst_BackupSafety : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<TempWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void backupRefusesTargetInsideData_data();
    void backupRefusesTargetInsideData();
    void linkedPictureFolderIsBackedUpAsItsFiles();
    void copyMissingInTheCollectionIsNoPassedCheck();
    void killedBackupNeverPassesForAFinishedOne();
    void pruneLeavesTheUsersFiles();
    void pruneKeepsTheTenWrittenLastWhenTheClockWentBack();

private:
    // Made anew for each data row too, so a link or backup from one row is not met by the next.
    std::unique_ptr<TempWorkDir> m_dir;
};

void tst_BackupSafety::backupRefusesTargetInsideData_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("the pictures") << "./Data/Pictures";
    QTest::newRow("Data") << "Data";
    QTest::newRow("a picture folder") << "Data/Pictures/Folder001";
    // The test makes this link; comparing the paths as text would not show that it leads into
    // Data.
    QTest::newRow("a link to Data") << "daten";
    QTest::newRow("empty") << "";
}

void tst_BackupSafety::backupRefusesTargetInsideData()
{
    QFETCH(QString, target);
    openCollection(3);
    TestSupport::closeDatabase();
    QVERIFY(QFile::link(QDir::current().absoluteFilePath("Data"), "daten"));

    const Run run = ravo({ "--backup", target }, QDir::currentPath(), 20000);
    QVERIFY2(run.status == 1 || (target.isEmpty() && run.status == 2), qPrintable(QString::number(run.status)));
    QVERIFY2(!run.out.contains("Prüfung in Ordnung"), qPrintable(run.out));
    QDirIterator it("Data", { "Ravo-Sicherung-*" }, QDir::Dirs, QDirIterator::Subdirectories);
    QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
    // Nor may a refused target, the empty one above all, end up as a backup in the current folder.
    QVERIFY(backupsIn(".").isEmpty());
}

// A folder of the pictures that is a link, and a copy that is one, come
// into the backup as what they point to.
void tst_BackupSafety::linkedPictureFolderIsBackedUpAsItsFiles()
{
    const int entry = openCollection(2);
    QDir().mkpath("aussen/ordner");
    TestSupport::writeImage("aussen/ordner/a.jpg", 40, 30);
    TestSupport::writeImage("aussen/b.jpg", 40, 30);
    // The target is absolute because a relative one would be looked up from the link's own folder,
    // Data/Pictures.
    QVERIFY(QFile::link(QDir::current().absoluteFilePath("aussen/ordner"), "./Data/Pictures/Folder009"));
    QVERIFY(QFile::link(QDir::current().absoluteFilePath("aussen/b.jpg"), "./Data/Pictures/Folder001/b.jpg"));
    addPicture(entry, "./Data/Pictures/Folder009/a.jpg");
    addPicture(entry, "./Data/Pictures/Folder001/b.jpg");
    TestSupport::closeDatabase();
    QDir().mkpath("sicherung");

    const Run run = ravo({ "--backup", "sicherung" });
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains("Prüfung in Ordnung."), qPrintable(run.out));
    const QString backup = run.out.trimmed().split('\n').last();
    for (const char* copy : { "Folder009/a.jpg", "Folder001/b.jpg" }) {
        const QFileInfo saved(backup + "/Data/Pictures/" + copy);
        // isFile() follows links, so a link copied as a link would pass without the second
        // condition.
        QVERIFY2(saved.isFile() && !saved.isSymLink(), copy);
        QCOMPARE(TestSupport::readFile(saved.filePath()), TestSupport::readFile(QString("./Data/Pictures/") + copy));
    }
    // Needed besides the loop: a.jpg looks like a plain file even when reached through a linked
    // folder.
    QVERIFY(!QFileInfo(backup + "/Data/Pictures/Folder009").isSymLink());
    // Three are the two copies from openCollection and b.jpg; a.jpg lies in Folder009, which is
    // not counted.
    verifyWhole(backup, 3);
}

void tst_BackupSafety::copyMissingInTheCollectionIsNoPassedCheck()
{
    const int entry = openCollection(2);
    addPicture(entry, "./Data/Pictures/Folder001/weg.jpg");
    TestSupport::closeDatabase();
    QDir().mkpath("sicherung");

    const Run run = ravo({ "--backup", "sicherung" });
    // The gap was in the collection before the backup, so the run still succeeds, but its message
    // has to name the gap.
    QCOMPARE(run.status, 0);
    QVERIFY2(!run.out.contains("Prüfung in Ordnung"), qPrintable(run.out));
    QVERIFY2(run.out.contains("geprüft; schon in der Sammlung fehlende Kopien, die Einträge nennen: 1 (--check zeigt "
                              "sie)."),
        qPrintable(run.out));
    QCOMPARE(backupsIn("sicherung").size(), 1);
}

// SIGKILL at moments spread over the whole backup: afterwards every folder
// with a finished backup's name holds a whole backup, and a run then
// finishes one.
void tst_BackupSafety::killedBackupNeverPassesForAFinishedOne()
{
    const int copies = 300;
    openCollection(copies);
    addEntries(addSeries("BR 103", addGroup("Diesel")), 3000);
    TestSupport::closeDatabase();
    QDir().mkpath("probe");
    QElapsedTimer whole;
    whole.start();
    QCOMPARE(ravo({ "--backup", "probe" }).status, 0);
    const qint64 backupMs = whole.elapsed();
    QDir().mkpath("sicherung");
    int midway = 0;
    for (int delay = 0; delay < 30; ++delay) {
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.start(qEnvironmentVariable("RAVO_APP"), { "--backup", "sicherung" });
        QVERIFY(process.waitForStarted());
        // Steps of a twentieth of the measured time plus 100 ms: at 900 ms the kills come at 0,
        // 50, 100 and so on up to 1450 ms, leaving room for a slower run.
        QThread::msleep(delay * (backupMs + 100) / 20);
        process.kill();
        process.waitForFinished();
        const QStringList backups = backupsIn("sicherung");
        for (const QString& name : backups)
            if (!name.endsWith(Unfinished))
                verifyWhole("sicherung/" + name, copies);
        midway += backups.filter(Unfinished).size();
        // Cleared so that the next round counts only its own leftover; finished backups stay and
        // are checked again.
        for (const QString& name : backups.filter(Unfinished))
            QVERIFY(QDir("sicherung/" + name).removeRecursively());
        // The program ended before the kill, so longer delays would interrupt nothing.
        if (process.exitStatus() == QProcess::NormalExit)
            break;
    }
    QVERIFY2(midway > 0, "no kill landed while the backup was under way");
    const Run run = ravo({ "--backup", "sicherung" });
    QCOMPARE(run.status, 0);
    const QString backup = run.out.trimmed().split('\n').last();
    QVERIFY2(!backup.endsWith(Unfinished), qPrintable(backup));
    verifyWhole(backup, copies);
}

void tst_BackupSafety::pruneLeavesTheUsersFiles()
{
    TestSupport::openFreshDatabase();
    writeOldSnapshots("200001%1-120000", 12);
    // Near misses of a snapshot's name: words for the stamp, a further ending, a time of four
    // digits, a capital letter.
    const QStringList own = { "ravobas-2019-meine-alte.dat", "ravobas-notizen.dat", "ravobas-20000101-120000.dat.bak",
        "ravobas-20000101-1200.dat", "Ravobas-20000101-120000.dat" };
    for (const QString& name : own)
        TestSupport::writeFile(QDir(SessionSnapshot::folder()).filePath(name), "meins");

    const QString written = writeSnapshot();
    QVERIFY(!written.isEmpty());
    const QStringList left = QDir(SessionSnapshot::folder()).entryList(QDir::Files);
    for (const QString& name : own)
        QVERIFY2(left.contains(name), qPrintable(name));
    QCOMPARE(left.size(), own.size() + SessionSnapshot::Kept);
    QVERIFY(left.contains(written));
    // Twelve old snapshots and the new one make 13; with ten kept, days 1 to 3 go and day 4 is the
    // oldest left.
    QVERIFY(!left.contains("ravobas-20000103-120000.dat") && left.contains("ravobas-20000104-120000.dat"));
}

// Snapshots named by a clock that later went back (to today) are older
// than every one written since; two in one second both stay.
void tst_BackupSafety::pruneKeepsTheTenWrittenLastWhenTheClockWentBack()
{
    TestSupport::openFreshDatabase();
    // Sorted by name, these would count as newer than anything written today and push the new
    // snapshots out.
    writeOldSnapshots("209901%1-120000", 10);
    QStringList written;
    for (int session = 0; session < 12; ++session) {
        written << writeSnapshot();
        QVERIFY2(!written.last().isEmpty(), qPrintable(QString::number(session)));
    }
    QStringList left = QDir(SessionSnapshot::folder()).entryList(QDir::Files);
    left.sort();
    // Of twelve sessions the last ten remain, so the first two written are gone, as are all those
    // named 2099.
    QStringList expected = written.mid(2);
    expected.sort();
    QCOMPARE(left, expected);
    QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "snapshot");
    copy.setDatabaseName(QDir(SessionSnapshot::folder()).filePath(written.last()));
    QVERIFY(copy.open());
    QSqlQuery query("SELECT COUNT(*) FROM locomotive WHERE name = 'Neu'", copy);
    QVERIFY(query.next());
    // Each session added one group "Neu", so the last snapshot holds twelve only if it was taken
    // after its own session's change.
    QCOMPARE(query.value(0).toInt(), 12);
    // The query and the handle have to let go of the connection before removeDatabase, or Qt warns
    // that it is still in use.
    query = QSqlQuery();
    copy.close();
    copy = QSqlDatabase();
    QSqlDatabase::removeDatabase("snapshot");
}

QTEST_GUILESS_MAIN(tst_BackupSafety)
#include "tst_BackupSafety.moc"
