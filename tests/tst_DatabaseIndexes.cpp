#include "storage/Database.h"
#include "storage/EntryRows.h"
#include "storage/IndexCompletion.h"
#include "storage/LocDataManager.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSqlDatabase>

using namespace TestSupport;

// The reads a page makes find their rows through an index, on a new file
// and on one made before the indexes existed; the table texts stay as they
// were, so such a file is still the same layout.
class tst_DatabaseIndexes : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageReadsUseAnIndex_data();
    void pageReadsUseAnIndex();
    void olderFileGainsIndexesAndKeepsItsData();
    void listingIsRightWhileIndexesAreBuilt();
    void completedFileHasEveryIndex_data();
    void completedFileHasEveryIndex();

private:
    std::unique_ptr<TempWorkDir> m_work;
    std::unique_ptr<RecordingPrompt> m_prompt;
};

namespace {

// The plan's steps, as SQLite describes them in the last column.
QString queryPlan(const QString& sql)
{
    // EXPLAIN QUERY PLAN describes the chosen steps without running the statement. If the
    // statement cannot be prepared, the error text is returned in place of a plan; it then fails
    // the caller's search for the index and is printed as the reason.
    QSqlQuery query;
    if (!query.exec("EXPLAIN QUERY PLAN " + sql))
        return query.lastError().text();
    QStringList steps;
    while (query.next())
        steps.append(query.value("detail").toString());
    return steps.join('\n');
}

QStringList storedTableTexts()
{
    return column("SELECT sql FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                  "AND name <> 'imported_photo' ORDER BY rowid");
}

// Sorted by name, so expected lists have to be alphabetical. The prefix leaves out indexes SQLite
// makes for itself.
QStringList indexNames()
{
    return column("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name");
}

// Runs the statements on a connection of its own, as another build or a
// start cut short leaves the file.
void writeOnOwnConnection(const QStringList& statements)
{
    // SQLite creates a missing file but not the directories above it.
    QDir().mkpath("Data/Pictures");
    {
        // The inner block destroys db and query before removeDatabase(), which needs the
        // connection to be out of use. Closing it also leaves the file to the default connection
        // that opens it next.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
        db.setDatabaseName(Database::FilePath);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString& sql : statements)
            QVERIFY_SQL(query, exec(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase("other");
}

// A collection as earlier builds left it: the five tables, a few rows, and
// no index but the one that the start view no longer uses.
void writeOlderFile()
{
    writeOnOwnConnection(Database::createStatements() + Database::defaultSettingsStatements()
        + QStringList({ "INSERT INTO locomotive (name, pictPath) VALUES ('Loks', '')",
            "INSERT INTO loc_model (modelname, locid) VALUES ('Re 460', 1)",
            "INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, locseendate) "
            "VALUES ('460 001', 1, 'Erstfeld', '', '2020-05-01')",
            "INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
            "VALUES ('./Data/Pictures/Folder001/1.jpg', '/home/1.jpg', 500, 750, 1)",
            "CREATE INDEX idx_loc_picture_entry_copies ON loc_picture (id) "
            "WHERE pictAuxPath IS NULL OR pictAuxPath NOT LIKE '%AuxFolder%'" }));
}

}

void tst_DatabaseIndexes::init()
{
    m_work = std::make_unique<TempWorkDir>();
    m_prompt = std::make_unique<RecordingPrompt>();
    UserPrompt::install(m_prompt.get());
}

void tst_DatabaseIndexes::cleanup()
{
    closeDatabase();
    // The prompt is uninstalled before it is destroyed, so UserPrompt is not left with a pointer
    // to a dead object.
    UserPrompt::install(nullptr);
    m_prompt.reset();
    m_work.reset();
}

void tst_DatabaseIndexes::pageReadsUseAnIndex_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("index");
    QTest::newRow("pictures of an entry") << "SELECT * FROM loc_picture WHERE locpictureid = 7"
                                          << "idx_loc_picture_entry";
    QTest::newRow("rows naming a copy") << "SELECT COUNT(*) FROM loc_picture WHERE pictAuxPath = 'Folder001/a.jpg'"
                                        << "idx_loc_picture_copy";
    QTest::newRow("entries by date") << "SELECT * FROM loc_seen WHERE locseenid = 3 ORDER BY locseendate"
                                     << "idx_loc_seen_series_date";
    QTest::newRow("entries by place") << "SELECT * FROM loc_seen WHERE locseenid = 3 ORDER BY ort, locseendate"
                                      << "idx_loc_seen_series_place";
    QTest::newRow("entries by number") << "SELECT * FROM loc_seen WHERE locseenid = 3 ORDER BY nummer, locseendate"
                                       << "idx_loc_seen_series_number";
    QTest::newRow("count of a series") << "SELECT COUNT(*) FROM loc_seen WHERE locseenid = '3'"
                                       << "idx_loc_seen_series";
    QTest::newRow("sightings of a number") << "SELECT COUNT(*) FROM loc_seen WHERE nummer = '460 001' AND "
                                              "locseenid = 3"
                                           << "idx_loc_seen_series_number";
    QTest::newRow("pictures the picture count leaves out")
        << "SELECT COUNT(*) FROM loc_picture WHERE pictAuxPath LIKE '%AuxFolder%'"
        << "idx_loc_picture_other_copies";
    QTest::newRow("rows without a copy path") << "SELECT COUNT(*) FROM loc_picture WHERE pictAuxPath IS NULL"
                                              << "idx_loc_picture_copy";
    QTest::newRow("start picture at a position")
        << "SELECT * FROM loc_picture WHERE pictAuxPath NOT LIKE '%AuxFolder%' ORDER BY id LIMIT 1 OFFSET 5"
        << "idx_loc_picture_entry_pictures";
}

void tst_DatabaseIndexes::pageReadsUseAnIndex()
{
    QFETCH(QString, sql);
    QFETCH(QString, index);
    openFreshDatabase();
    const QString plan = queryPlan(sql);
    // The word INDEX followed by the name fits both "USING INDEX" and "USING COVERING INDEX" in
    // the plan. The full plan is printed on failure.
    QVERIFY2(plan.contains("INDEX " + index), qPrintable(plan));
}

void tst_DatabaseIndexes::olderFileGainsIndexesAndKeepsItsData()
{
    writeOlderFile();

    // As a start opens it: the open and the later tables build no index;
    // the entry pictures' index of earlier builds goes with the completion.
    QVERIFY(Database::openDatabase());
    QVERIFY(Database::completeTables());
    QCOMPARE(indexNames(), QStringList({ "idx_loc_picture_entry_copies" }));
    IndexCompletion().finished().waitForFinished();
    const QStringList before = storedTableTexts().mid(0, 5);
    QCOMPARE(before, Database::createStatements());
    QCOMPARE(indexNames(),
        QStringList({ "idx_imported_photo_hash", "idx_loc_picture_copy", "idx_loc_picture_entry",
            "idx_loc_picture_entry_pictures", "idx_loc_picture_other_copies", "idx_loc_seen_series_date",
            "idx_loc_seen_series_number", "idx_loc_seen_series_place" }));
    QVERIFY(m_prompt->messages.isEmpty());

    QList<QSqlRecord> pictures;
    LocDataManager::instance()->getPicturesOfLocseen(1, pictures);
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(LocDataManager::instance()->countLocseenByNummer("460 001", 1), 1);

    // Opening again finds them there and adds none.
    closeDatabase();
    QVERIFY(Database::openDatabase());
    QVERIFY(!IndexCompletion().finished().isValid());
    QCOMPARE(indexNames().size(), 8);
    QCOMPARE(storedTableTexts().mid(0, 5), Database::createStatements());
}

// The window reads and writes on its own connection while another builds
// the indexes: nothing fails, no read misses a row, whether it finds an
// index or not.
void tst_DatabaseIndexes::listingIsRightWhileIndexesAreBuilt()
{
    const int entries = 20000;
    writeOlderCollection(entries);
    QVERIFY(Database::openDatabase());
    LocDataManager* data = LocDataManager::instance();
    IndexCompletion completion;
    int reads = 0;
    do {
        const int k = 1 + (reads * 7919) % entries;
        QCOMPARE(data->countLocseenOfModel(1), entries);
        QCOMPARE(data->countLocseenByNummer(QString::number(k), 1), 1);
        const QList<Entry> page = data->getLocseenPage(1, EntryOrder::ByPlace, k - 1, 3);
        QCOMPARE(page.size(), qMin(3, entries - k + 1));
        QList<QSqlRecord> pictures;
        data->getPicturesOfLocseen(k, pictures);
        QCOMPARE(pictures.size(), 1);
        QSqlQuery write;
        QVERIFY_SQL(write, exec(QString("UPDATE settings SET value = %1 WHERE name = 'Sort'").arg(k % 3)));
        ++reads;
    } while (!completion.finished().isFinished());
    QVERIFY(reads > 1);
    QCOMPARE(indexNames().size(), 8);
    QVERIFY(m_prompt->messages.isEmpty());
}

void tst_DatabaseIndexes::completedFileHasEveryIndex_data()
{
    // The number of leading entries of createStatements() already in the file: 2 means locomotive
    // and loc_model. The idx_ names all refer to loc_picture and loc_seen, so neither data row
    // starts with a table that is to be indexed.
    QTest::addColumn<int>("tablesBefore");
    QTest::newRow("new file") << 0;
    QTest::newRow("first start cut short after two tables") << 2;
}

// The indexes come with the tables that a start adds, whichever were there.
void tst_DatabaseIndexes::completedFileHasEveryIndex()
{
    QFETCH(int, tablesBefore);
    writeOnOwnConnection(Database::createStatements().mid(0, tablesBefore));

    QVERIFY(Database::openDatabase());
    QVERIFY(Database::completeTables());
    QCOMPARE(storedTableTexts().mid(0, 5), Database::createStatements());
    QVERIFY(storedTableTexts().at(5).startsWith("CREATE TABLE fleet_number "));
    QCOMPARE(indexNames().size(), 8);
    QVERIFY(m_prompt->messages.isEmpty());
}

// No widgets are needed here: the tests call Database directly and messages go to the recording
// prompt.
QTEST_GUILESS_MAIN(tst_DatabaseIndexes)
#include "tst_DatabaseIndexes.moc"
