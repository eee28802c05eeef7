#include "storage/LocDataManager.h"

#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using namespace CollectionFixture;

namespace {

using ProgramRun::checkJson;

// The real program without a display, as cron would start it, and what it
// says on both channels.
ProgramRun::Run ravo(const QStringList& arguments)
{
    ProgramRun::Run run = ProgramRun::ravo(arguments);
    run.out += run.err;
    return run;
}

QStringList paths(const QJsonObject& report, const char* key)
{
    QStringList result;
    for (const QJsonValue& item : report.value(key).toArray())
        result << item.toObject().value("path").toString();
    return result;
}

// The collection's database as the program left it.
void openExisting()
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName("./Data/ravobas.dat");
    QVERIFY(db.open());
}

QString original(const QString& name)
{
    QDir().mkpath("originals");
    const QString path = QDir::current().absoluteFilePath("originals/" + name);
    TestSupport::writeImage(path, 1200, 900);
    return path;
}

// A group, a series and an entry, in a fresh collection.
int freshEntry()
{
    TestSupport::openFreshDatabase();
    return addEntry(addSeries("BR 101", addGroup("Elektro")), "101 001-2", QDate(2011, 3, 7));
}

QString copy(const QString& name, const QString& folder = "Folder001")
{
    const QString path = QString("./Data/Pictures/%1/%2").arg(folder, name);
    TestSupport::writeImage(path, 40, 30);
    return path;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The first leaf of a b-tree: the root itself when it is a leaf (type 10
// of an index, 13 of a table), else the root's first child, since every
// cell of an interior page (type 2 or 5) begins with its child's number.
int firstLeafPage(const QByteArray& file, int pageSize, int rootPage)
{
    const int header = (rootPage - 1) * pageSize + (rootPage == 1 ? 100 : 0);
    const int type = quint8(file.at(header));
    if (type == 10 || type == 13)
        return rootPage;
    if (type != 2 && type != 5)
        return -1;
    const int firstCell = qFromBigEndian<quint16>(file.constData() + header + 12);
    const int child = qFromBigEndian<quint32>(file.constData() + (rootPage - 1) * pageSize + firstCell);
    return firstLeafPage(file, pageSize, child);
}

// Overwrites bytes of the first leaf page of a table or an index, as a bad
// sector or a torn write would. A broken page header stops every read
// through the page; a changed value in the last cell of an index leaves
// every read whole and only the integrity check finds it.
void damageFirstLeaf(const QString& name, bool header)
{
    openExisting();
    const int pageSize = TestSupport::scalar("PRAGMA page_size").toInt();
    const int root
        = TestSupport::scalar(QString("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(name)).toInt();
    TestSupport::closeDatabase();
    QByteArray file = TestSupport::readFile("./Data/ravobas.dat");
    const int leaf = firstLeafPage(file, pageSize, root);
    QVERIFY2(leaf > 1, qPrintable(name));
    QVERIFY2(name != "loc_picture" || leaf != root, "loc_picture fits in one page");
    if (header)
        file.replace((leaf - 1) * pageSize, 8, QByteArray(8, '\xff'));
    else
        file[leaf * pageSize - 1] = char(file.at(leaf * pageSize - 1) ^ 0x55);
    TestSupport::writeFile("./Data/ravobas.dat", file);
}

// The rows stay whole on disk, but reading them fails from the fourth on:
// abs() of the smallest integer is an error that SQLite raises mid-read.
void failPictureReadsMidway()
{
    openExisting();
    TestSupport::exec("ALTER TABLE loc_picture RENAME TO stored_picture");
    TestSupport::exec("CREATE VIEW loc_picture AS SELECT id, locpictureid, pictHeight, pictWidth, pictOrigPath, "
                      "CASE WHEN id > 3 THEN abs(-9223372036854775808) ELSE pictAuxPath END AS pictAuxPath "
                      "FROM stored_picture");
    TestSupport::closeDatabase();
}

}

class tst_CareContainment : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void linkedFolderIsReportedAndLeftAlone();
    void orphansGoOnlyIntoRealFolders_data();
    void orphansGoOnlyIntoRealFolders();
    void copyNamedThroughLinkedDataIsNoOrphan();
    void partialReadChangesNothing_data();
    void partialReadChangesNothing();
    void damagedDatabaseVerdict();
    void otherSpellingKeepsCopy_data();
    void otherSpellingKeepsCopy();
    void reportsEscapeControlCharacters_data();
    void reportsEscapeControlCharacters();
    void failedSettingsResetIsAFailure();

private:
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_outside;
    std::unique_ptr<RecordingPrompt> m_prompt;
};

void tst_CareContainment::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    m_prompt = std::make_unique<RecordingPrompt>();
    UserPrompt::install(m_prompt.get());
}

void tst_CareContainment::cleanup()
{
    TestSupport::closeDatabase();
    UserPrompt::install(nullptr);
    m_prompt.reset();
    m_outside.reset();
    m_dir.reset();
}

// A picture folder that links to the user's own folder: the check names
// it, and the repair neither moves the user's files out of it nor writes a
// lost copy into it.
void tst_CareContainment::linkedFolderIsReportedAndLeftAlone()
{
    const int entry = freshEntry();
    TestSupport::writeImage(m_outside->filePath("urlaub.jpg"), 40, 30);
    QVERIFY(QFile::link(m_outside->path(), "./Data/Pictures/Folder003"));
    addPicture(entry, "./Data/Pictures/Folder003/weg.jpg", original("weg.jpg"));
    TestSupport::closeDatabase();

    const QJsonObject report = checkJson();
    QCOMPARE(paths(report, "linked_folders"), QStringList { "./Data/Pictures/Folder003" });
    QVERIFY(paths(report, "orphan_copies").isEmpty());
    const ProgramRun::Run text = ravo({ "--check" });
    QCOMPARE(text.status, 1);
    QVERIFY2(text.out.contains("Bilderordner ist ein Verweis, bleibt unberührt (1): ")
            && text.out.contains("  ./Data/Pictures/Folder003 – verweist auf " + m_outside->path()),
        qPrintable(text.out));

    const ProgramRun::Run repair = ravo({ "--repair" });
    QVERIFY2(repair.out.contains("0 behoben, 2 nicht behoben"), qPrintable(repair.out));
    QCOMPARE(QDir(m_outside->path()).entryList(QDir::Files), QStringList { "urlaub.jpg" });
    QVERIFY(filesBelow("./Data/Pictures/Verwaist").isEmpty());
}

void tst_CareContainment::orphansGoOnlyIntoRealFolders_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("asFile");
    QTest::addColumn<QString>("message");
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    QTest::newRow("Verwaist a link") << "Verwaist" << false << "ist kein Ordner, sondern ein Verweis oder eine Datei";
    QTest::newRow("Verwaist a file") << "Verwaist" << true << "ist kein Ordner, sondern ein Verweis oder eine Datei";
    QTest::newRow("day folder a link") << "Verwaist/" + day << false << "kann nicht nach";
    QTest::newRow("folder of the day a link") << "Verwaist/" + day + "/Folder002" << false << "kann nicht nach";
}

void tst_CareContainment::orphansGoOnlyIntoRealFolders()
{
    QFETCH(QString, link);
    QFETCH(bool, asFile);
    QFETCH(QString, message);
    freshEntry();
    const QByteArray orphan = TestSupport::readFile(copy("niemand.jpg", "Folder002"));
    TestSupport::closeDatabase();
    const QString path = "./Data/Pictures/" + link;
    QDir().mkpath(QFileInfo(path).path());
    if (asFile)
        TestSupport::writeFile(path, "kein Ordner");
    else
        QVERIFY(QFile::link(m_outside->path(), path));

    const ProgramRun::Run run = ravo({ "--repair" });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.out.contains(message), qPrintable(run.out));
    QCOMPARE(TestSupport::readFile("./Data/Pictures/Folder002/niemand.jpg"), orphan);
    QVERIFY(filesBelow(m_outside->path()).isEmpty());
    QVERIFY(QDir(m_outside->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The collection's Data is a link to a disk of its own, and a row names its
// copy by the real path: that copy is named, not an orphan to move away.
void tst_CareContainment::copyNamedThroughLinkedDataIsNoOrphan()
{
    const int entry = freshEntry();
    const QString store = QDir::current().absoluteFilePath("platte");
    QDir().mkpath(store);
    copy("a.jpg");
    addPicture(entry, store + "/Data/Pictures/Folder001/a.jpg");
    TestSupport::closeDatabase();
    QVERIFY(QDir().rename("Data", store + "/Data"));
    QVERIFY(QFile::link(store + "/Data", "Data"));

    QCOMPARE(paths(checkJson(), "orphan_copies"), QStringList());
    const ProgramRun::Run repair = ravo({ "--repair" });
    QCOMPARE(repair.status, 0);
    QVERIFY(QFileInfo::exists("./Data/Pictures/Folder001/a.jpg"));
}

void tst_CareContainment::partialReadChangesNothing_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("readError");
    QTest::newRow("damaged leaf page of the pictures") << "loc_picture" << true << true;
    QTest::newRow("damaged index page, rows all readable") << "idx_loc_picture_entry" << false << false;
    QTest::newRow("read failing midway, file sound") << QString() << false << true;
}

// Enough rows for loc_picture to span several pages, all copies there and
// named; one orphan, one lost copy with its original, one bad setting. A
// repair on the partial read would move named copies as orphans.
void tst_CareContainment::partialReadChangesNothing()
{
    QFETCH(QString, damaged);
    QFETCH(bool, header);
    QFETCH(bool, readError);
    const int entry = freshEntry();
    const QString padding = QString(40, 'x');
    for (int i = 0; i < 200; ++i)
        addPicture(entry, copy(QString("%1-%2.jpg").arg(padding).arg(i)), "/nirgends/" + padding);
    addPicture(entry, "./Data/Pictures/Folder001/weg.jpg", original("weg.jpg"));
    copy("niemand.jpg", "Folder002");
    TestSupport::exec("UPDATE settings SET value = 9 WHERE name = 'BG_COLOR'");
    TestSupport::closeDatabase();
    QDir().mkpath("./Data/Sicherung");
    TestSupport::writeFile("./Data/Sicherung/ravobas-20261201-120000.dat", "alt");
    if (!damaged.isEmpty())
        damageFirstLeaf(damaged, header);
    else
        failPictureReadsMidway();
    if (QTest::currentTestFailed())
        return;
    const QStringList before = filesBelow("./Data/Pictures");

    const QJsonObject report = checkJson();
    QVERIFY(paths(report, "orphan_copies").isEmpty());
    QCOMPARE(report.value("orphan_copies_checked").toBool(true), false);
    QCOMPARE(!report.value("read_errors").toArray().isEmpty(), readError);
    QCOMPARE(report.value("integrity").toString() == "ok", damaged.isEmpty());
    const ProgramRun::Run text = ravo({ "--check" });
    QCOMPARE(text.status, 1);
    QVERIFY2(text.out.contains("Kopien ohne Bild-Eintrag nicht gesucht"), qPrintable(text.out));

    const ProgramRun::Run repair = ravo({ "--repair" });
    QCOMPARE(repair.status, 1);
    QVERIFY2(repair.out.contains("Nichts geändert."), qPrintable(repair.out));
    QVERIFY2(
        repair.out.contains("ravo-app --restore Data/Sicherung/ravobas-20261201-120000.dat"), qPrintable(repair.out));
    QCOMPARE(filesBelow("./Data/Pictures"), before);
    openExisting();
    QCOMPARE(TestSupport::scalar("SELECT value FROM settings WHERE name = 'BG_COLOR'").toInt(), 9);
}

// An index that lost rows: the verdict comes first, with the three newest
// snapshots by their time and the command that restores the newest, then
// SQLite's own text.
void tst_CareContainment::damagedDatabaseVerdict()
{
    const int entry = freshEntry();
    for (int i = 0; i < 200; ++i)
        addPicture(entry, copy(QString("%1-%2.jpg").arg(QString(40, 'x')).arg(i)));
    TestSupport::closeDatabase();
    QDir().mkpath("./Data/Sicherung");
    const QDateTime noon(QDate(2026, 12, 1), QTime(12, 0));
    for (int day = 1; day <= 4; ++day) {
        const QString name = QString("./Data/Sicherung/ravobas-2026120%1-120000.dat").arg(day);
        TestSupport::writeFile(name, "alt");
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadWrite)
            && file.setFileTime(noon.addDays(day - 1), QFileDevice::FileModificationTime));
    }
    damageFirstLeaf("idx_loc_picture_entry", false);
    if (QTest::currentTestFailed())
        return;

    const ProgramRun::Run run = ravo({ "--check" });
    QCOMPARE(run.status, 1);
    QVERIFY2(
        run.out.startsWith("Datenbank beschädigt: SQLite findet Fehler in ./Data/ravobas.dat."), qPrintable(run.out));
    for (int day = 2; day <= 4; ++day)
        QVERIFY2(run.out.contains(QString("  ravobas-2026120%1-120000.dat vom 0%1.12.2026, 12:00\n").arg(day)),
            qPrintable(run.out));
    QVERIFY2(!run.out.contains("ravobas-20261201"), qPrintable(run.out));
    QVERIFY2(run.out.contains("ravo-app --restore Data/Sicherung/ravobas-20261204-120000.dat\n"), qPrintable(run.out));
    QVERIFY2(
        run.out.contains("SQLite meldet:\n  row 1 missing from index idx_loc_picture_entry\n"), qPrintable(run.out));
}

void tst_CareContainment::otherSpellingKeepsCopy_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("kept");
    QTest::newRow("without ./") << "Data/Pictures/Folder001/a.jpg" << true;
    QTest::newRow("absolute") << "%1/Data/Pictures/Folder001/a.jpg" << true;
    QTest::newRow("with a detour") << "./Data/Pictures/AuxFolder/../Folder001//a.jpg" << true;
    QTest::newRow("same name, other folder") << "./Data/Pictures/Folder002/a.jpg" << false;
    QTest::newRow("longer name") << "./Data/Pictures/Folder001/xa.jpg" << false;
}

// Two rows name one copy, each in its own spelling; deleting the first
// entry must leave the copy to the second.
void tst_CareContainment::otherSpellingKeepsCopy()
{
    QFETCH(QString, other);
    QFETCH(bool, kept);
    const int entry = freshEntry();
    const int series = TestSupport::scalar("SELECT id FROM loc_model").toInt();
    const QString path = copy("a.jpg");
    addPicture(entry, path);
    addPicture(addEntry(series, "101 002-0", QDate(2012, 4, 1)), other.replace("%1", QDir::currentPath()));

    m_prompt->answer = true;
    QString number;
    int seriesId = 0;
    QVERIFY(LocDataManager::instance()->deleteLocseen(entry, number, seriesId));
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_picture").toInt(), 1);
    QCOMPARE(QFileInfo::exists(path), kept);
}

void tst_CareContainment::reportsEscapeControlCharacters_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("check") << QStringList { "--check" };
    QTest::newRow("repair") << QStringList { "--repair" };
}

// Paths with an escape sequence that would clear the screen and retitle
// the terminal, and with a line break that would forge a report line.
void tst_CareContainment::reportsEscapeControlCharacters()
{
    QFETCH(QStringList, arguments);
    const int entry = freshEntry();
    addPicture(entry, "./Data/Pictures/Folder001/\x1b[2J\x1b]0;weg\x07.jpg", "/nirgends/x.jpg");
    copy("a.jpg\nSammlung: keine Befunde", "Folder002");
    TestSupport::closeDatabase();

    const ProgramRun::Run run = ravo(arguments);
    for (const char control : { '\x1b', '\x07' })
        QVERIFY2(!run.out.contains(QChar(control)), qPrintable(run.out.toUtf8().toPercentEncoding()));
    QVERIFY2(run.out.contains("Folder001/\\x1b[2J\\x1b]0;weg\\x07.jpg"), qPrintable(run.out));
    QVERIFY2(run.out.contains("a.jpg\\x0aSammlung: keine Befunde"), qPrintable(run.out));
    for (const QString& line : run.out.split('\n'))
        QVERIFY2(!line.startsWith("Sammlung: keine Befunde"), qPrintable(run.out));
}

// A settings row that cannot be written: the repair names the failure,
// counts the setting as left and ends with status 1.
void tst_CareContainment::failedSettingsResetIsAFailure()
{
    freshEntry();
    TestSupport::exec("UPDATE settings SET value = 9 WHERE name = 'BG_COLOR'");
    TestSupport::exec("CREATE TRIGGER settings_locked BEFORE UPDATE ON settings "
                      "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    TestSupport::closeDatabase();

    const ProgramRun::Run run = ravo({ "--repair" });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.out.contains("Fehler: Einstellung BG_COLOR: gesperrt"), qPrintable(run.out));
    QVERIFY2(run.out.contains("0 behoben, 1 nicht behoben"), qPrintable(run.out));
    openExisting();
    QCOMPARE(TestSupport::scalar("SELECT value FROM settings WHERE name = 'BG_COLOR'").toInt(), 9);
}

QTEST_GUILESS_MAIN(tst_CareContainment)
#include "tst_CareContainment.moc"
