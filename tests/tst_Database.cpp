/*
 * Checks how the SQLite file Data/ravobas.dat is made, completed and refused. The tests run on the
 * default database connection in a new work folder per row, while a RecordingPrompt collects the
 * messages a user would see, so that both the stored state and what was reported can be compared.
 * TableTexts is the measure for the layout: the statements from Database and the texts SQLite has
 * stored are held against it, and the hand-made files are built from it. Database::openDatabase()
 * is called directly where opening has to fail.
 */
#include "app/Startup.h"
#include "storage/Database.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

#include <unistd.h>

using namespace TestSupport;

class tst_Database : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newDatabaseHoldsTheFiveTablesAndDefaults();
    void createTablesResetsADatabaseWithData();
    void missingTablesAreMadeAndRowsKept_data();
    void missingTablesAreMadeAndRowsKept();
    void unusableFileIsReportedAndKept_data();
    void unusableFileIsReportedAndKept();
    void unwritableDataDirectoryIsReported();

private:
    std::unique_ptr<TempWorkDir> m_work;
    std::unique_ptr<RecordingPrompt> m_prompt;
};

namespace {

// The table texts stored files were made with; a changed text means a
// different file layout.
const QStringList TableTexts = {
    "CREATE TABLE locomotive (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(40) NOT NULL, pictPath VARCHAR(80))",
    "CREATE TABLE loc_model (id INTEGER PRIMARY KEY AUTOINCREMENT, modelname VARCHAR(40) NOT NULL, locid INTEGER NOT "
    "NULL, FOREIGN KEY (locid) REFERENCES locomotive)",
    "CREATE TABLE loc_seen (id INTEGER PRIMARY KEY AUTOINCREMENT, nummer VARCHAR(20) NOT NULL, locseenid INTEGER NOT "
    "NULL, ort VARCHAR(40) NOT NULL, kommentar VARCHAR(200) NOT NULL, startdate DATE, locseendate DATE, anlass "
    "VARCHAR(80), orignummer VARCHAR(20), reserveint1 INTEGER, reserveint2 INTEGER, reservestr1 VARCHAR(80), "
    "reservestr2 VARCHAR(120), FOREIGN KEY (locseenid) REFERENCES loc_model)",
    "CREATE TABLE loc_picture (id INTEGER PRIMARY KEY AUTOINCREMENT, pictAuxPath VARCHAR(80), pictOrigPath "
    "VARCHAR(80), pictHeight INTEGER,pictWidth INTEGER,locpictureid INTEGER NOT NULL, FOREIGN KEY (locpictureid) "
    "REFERENCES loc_seen)",
    "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, category VARCHAR(40) NOT NULL, name VARCHAR(40) NOT "
    "NULL, value INTEGER)",
};

// SQLite keeps the fleet table's text without its IF NOT EXISTS.
const QString FleetText = "CREATE TABLE fleet_number (id INTEGER PRIMARY KEY AUTOINCREMENT, seriesid INTEGER NOT "
                          "NULL, nummer VARCHAR(20) NOT NULL, status INTEGER NOT NULL DEFAULT 0, note VARCHAR(200), "
                          "FOREIGN KEY (seriesid) REFERENCES loc_model)";

const QStringList DefaultSettings = {
    "COLOR-SETTING/BG_COLOR=0",
    "QUERY-Type/SingleOrMulti=0",
    "QUERY-Type/InclPictures=0",
    "QUERY-Type/Sort=0",
};

// The five tables of the collection; the table of imported photos beside
// them is made where it is missing, as the indexes are.
QStringList storedTableTexts()
{
    // sqlite_sequence is SQLite's own table for AUTOINCREMENT. Ordering by rowid gives the order
    // in which the tables were made, so the comparison covers that order as well.
    return TestSupport::column("SELECT sql FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                               "AND name <> 'imported_photo' ORDER BY rowid");
}

QStringList settingsRows()
{
    return TestSupport::column("SELECT category || '/' || name || '=' || value FROM settings ORDER BY id");
}

bool defaultConnectionOpen()
{
    // The false keeps the lookup from opening the connection, which would change the very thing
    // that is asked.
    return QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen();
}

}

void tst_Database::init()
{
    m_work = std::make_unique<TempWorkDir>();
    m_prompt = std::make_unique<RecordingPrompt>();
    // install() gets a bare pointer and m_prompt stays the owner, so the prompt has to outlive the
    // test. A new one per row starts with no messages.
    UserPrompt::install(m_prompt.get());
}

void tst_Database::cleanup()
{
    // The database is closed while its file is still there; only then does the work folder go.
    closeDatabase();
    m_work.reset();
}

void tst_Database::newDatabaseHoldsTheFiveTablesAndDefaults()
{
    // The statements and, below, the texts SQLite stored are both compared with the list, so a
    // change on either side shows.
    QCOMPARE(Database::createStatements(), TableTexts);
    openFreshDatabase();
    QVERIFY(QFile::exists("./Data/ravobas.dat"));
    QCOMPARE(storedTableTexts(), TableTexts + QStringList { FleetText });
    QCOMPARE(settingsRows(), DefaultSettings);
    QVERIFY(m_prompt->messages.isEmpty());
}

void tst_Database::createTablesResetsADatabaseWithData()
{
    openFreshDatabase();
    // Neither foreign keys nor lengths are enforced: an entry of a missing
    // series with an overlong number is taken as it is.
    const QStringList rows = {
        "INSERT INTO locomotive (name, pictPath) VALUES ('Elektro', './Data/Pictures/AuxFolder/1.jpg')",
        "INSERT INTO loc_model (modelname, locid) VALUES ('E 94', 1)",
        "INSERT INTO loc_seen (nummer, locseenid, ort, kommentar) VALUES ('123456789012345678901234567890', 77, "
        "'Basel', '')",
        "INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) VALUES ('a', 'b', 1, "
        "2, 3)",
        "UPDATE settings SET value = 4 WHERE name = 'BG_COLOR'",
    };
    for (const QString& sql : rows) {
        QSqlQuery query;
        QVERIFY_SQL(query, exec(sql));
    }
    // All 30 characters are kept in a column declared VARCHAR(20): SQLite does not enforce the
    // length.
    QCOMPARE(scalar("SELECT length(nummer) FROM loc_seen").toInt(), 30);

    // On a filled database this call starts over: the rows are gone and BG_COLOR goes from 4 back
    // to 0. It is not a way to add missing tables.
    Database::createTables();

    QCOMPARE(storedTableTexts(), TableTexts + QStringList { FleetText });
    for (const char* table : { "locomotive", "loc_model", "loc_seen", "loc_picture" })
        QVERIFY2(scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt() == 0, table);
    QCOMPARE(settingsRows(), DefaultSettings);
    // Dropping the tables also forgets their id counters.
    QCOMPARE(exec("INSERT INTO loc_model (modelname, locid) VALUES ('V 200', 2)"), 1);
}

void tst_Database::missingTablesAreMadeAndRowsKept_data()
{
    // Positions in TableTexts of the tables the file has before the start, so 0 is locomotive and
    // 4 is settings.
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("expectedSettings");

    const QStringList aGroup = { "INSERT INTO locomotive (name, pictPath) VALUES ('Elektro', '')" };
    const QStringList oneSetting
        = { "INSERT INTO settings (category, name, value) VALUES ('COLOR-SETTING', 'BG_COLOR', 3)" };
    QTest::newRow("zero-byte file") << QList<int>() << QStringList() << DefaultSettings;
    QTest::newRow("only another program's table")
        << QList<int>() << QStringList({ "CREATE TABLE notes (text)", "INSERT INTO notes VALUES ('bleibt')" })
        << DefaultSettings;
    QTest::newRow("all but settings") << QList<int>({ 0, 1, 2, 3 }) << aGroup << DefaultSettings;
    QTest::newRow("settings and groups only")
        << QList<int>({ 0, 4 }) << aGroup + oneSetting << QStringList({ "COLOR-SETTING/BG_COLOR=3" });
    // Default rows come only with a settings table that is newly made; one that is there without
    // rows stays empty.
    QTest::newRow("settings only, without rows") << QList<int>({ 4 }) << QStringList() << QStringList();
    QTest::newRow("all five") << QList<int>({ 0, 1, 2, 3, 4 }) << aGroup + oneSetting
                              << QStringList({ "COLOR-SETTING/BG_COLOR=3" });
}

// A first start cut short leaves a file without tables, or, written by
// other hands, with some: what is missing is made, what is there stays.
void tst_Database::missingTablesAreMadeAndRowsKept()
{
    QFETCH(QList<int>, present);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expectedSettings);
    QVERIFY(QDir().mkdir("Data"));
    TestSupport::writeFile("Data/ravobas.dat", QByteArray());
    {
        // A connection of its own name leaves the default one to the code under test. The inner
        // block ends the life of db and query before removeDatabase(), which otherwise warns that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "maker");
        db.setDatabaseName("Data/ravobas.dat");
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (int table : present)
            QVERIFY_SQL(query, exec(TableTexts.at(table)));
        for (const QString& sql : rows)
            QVERIFY_SQL(query, exec(sql));
    }
    QSqlDatabase::removeDatabase("maker");

    QVERIFY(Startup::openStorage());

    QVERIFY(m_prompt->messages.isEmpty());
    const QStringList names = { "locomotive", "loc_model", "loc_seen", "loc_picture", "settings" };
    for (int table = 0; table < names.size(); ++table)
        QCOMPARE(scalar(QString("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(names.at(table))).toString(),
            TableTexts.at(table));
    QCOMPARE(settingsRows(), expectedSettings);
    if (present.contains(0))
        QCOMPARE(column("SELECT name FROM locomotive"), QStringList({ "Elektro" }));
    else
        QCOMPARE(scalar("SELECT COUNT(*) FROM locomotive").toInt(), 0);
    if (rows.contains("CREATE TABLE notes (text)"))
        QCOMPARE(scalar("SELECT text FROM notes").toString(), "bleibt");
    // A file with the five tables gains only the fleet table and the
    // indexes of its reads: no table is made again, no default row is added.
    if (present.size() == names.size()) {
        // Beside the five, the list expects fleet_number and imported_photo.
        QCOMPARE(column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                        "ORDER BY name"),
            QStringList({ "fleet_number", "imported_photo", "loc_model", "loc_picture", "loc_seen", "locomotive", "settings" }));
        QCOMPARE(scalar("SELECT sql FROM sqlite_master WHERE name = 'fleet_number'").toString(), FleetText);
        // Leaves out idx_ indexes and the ones SQLite makes itself for constraints; an index of
        // another name would be counted here.
        QCOMPARE(scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'idx_%' "
                        "AND name NOT LIKE 'sqlite_autoindex_%'")
                     .toInt(),
            0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM settings").toInt(), 1);
    }
}

void tst_Database::unusableFileIsReportedAndKept_data()
{
    QTest::addColumn<QString>("blocker");

    QTest::newRow("random bytes in ravobas.dat") << "Data/ravobas.dat";
    // The slash at the end tells the test to make a directory instead of a file.
    QTest::newRow("directory named ravobas.dat") << "Data/ravobas.dat/";
    QTest::newRow("regular file named Data") << "Data";
}

void tst_Database::unusableFileIsReportedAndKept()
{
    QFETCH(QString, blocker);
    const QByteArray bytes = TestSupport::randomBytes(4096, 20240611);
    if (blocker.endsWith('/')) {
        QVERIFY(QDir().mkpath(blocker));
    } else {
        // For Data/ravobas.dat this makes Data; for Data alone the path is "." and nothing is
        // made.
        QDir().mkpath(QFileInfo(blocker).path());
        TestSupport::writeFile(blocker, bytes);
    }
    // Where a file is named Data, the folder cannot be made here; the failure has to be reported
    // by openDatabase().
    Startup::ensureDataDirectories();

    QVERIFY(!Database::openDatabase());

    // Exactly one message: a failure told twice would fail as well. The wording of its text is
    // left open, as long as there is some.
    QCOMPARE(m_prompt->messages.size(), 1);
    QCOMPARE(m_prompt->messages.first().kind, "warn");
    QCOMPARE(m_prompt->messages.first().title, "Database Error");
    QVERIFY(!m_prompt->messages.first().text.trimmed().isEmpty());
    QVERIFY(!defaultConnectionOpen());
    // The file must come through the failed open byte for byte; a directory has no bytes to
    // compare.
    if (!blocker.endsWith('/'))
        QCOMPARE(TestSupport::readFile(blocker), bytes);
}

void tst_Database::unwritableDataDirectoryIsReported()
{
    // Permission bits do not hold root back, so the folder below would be writable after all.
    if (geteuid() == 0)
        QSKIP("root writes into any directory");
    QVERIFY(QDir().mkdir("Data"));
    // Readable and enterable but not writable, so no file can be made in Data.
    QVERIFY(QFile::setPermissions("Data", QFile::ReadOwner | QFile::ExeOwner));

    QVERIFY(!Database::openDatabase());

    // Given back before the checks that follow, since a failed one leaves the function at once.
    QFile::setPermissions("Data", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(m_prompt->messages.size(), 1);
    QCOMPARE(m_prompt->messages.first().title, "Database Error");
    QVERIFY(!QFile::exists("Data/ravobas.dat"));
}

// Startup::openStorage() tells of a failed open in a message box, a widget.
QTEST_MAIN(tst_Database)
#include "tst_Database.moc"
