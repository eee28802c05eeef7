#include "storage/Database.h"

#include "storage/SqliteHandle.h"
#include "storage/UserPrompt.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace Database {

QStringList createStatements()
{
    return {
        "CREATE TABLE locomotive (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(40) NOT NULL, "
        "pictPath VARCHAR(80))",
        "CREATE TABLE loc_model (id INTEGER PRIMARY KEY AUTOINCREMENT, modelname VARCHAR(40) NOT NULL, "
        "locid INTEGER NOT NULL, FOREIGN KEY (locid) REFERENCES locomotive)",
        "CREATE TABLE loc_seen (id INTEGER PRIMARY KEY AUTOINCREMENT, nummer VARCHAR(20) NOT NULL, "
        "locseenid INTEGER NOT NULL, ort VARCHAR(40) NOT NULL, kommentar VARCHAR(200) NOT NULL, "
        "startdate DATE, locseendate DATE, anlass VARCHAR(80), orignummer VARCHAR(20), "
        "reserveint1 INTEGER, reserveint2 INTEGER, reservestr1 VARCHAR(80), reservestr2 VARCHAR(120), "
        "FOREIGN KEY (locseenid) REFERENCES loc_model)",
        "CREATE TABLE loc_picture (id INTEGER PRIMARY KEY AUTOINCREMENT, pictAuxPath VARCHAR(80), "
        "pictOrigPath VARCHAR(80), pictHeight INTEGER,pictWidth INTEGER,locpictureid INTEGER NOT NULL, "
        "FOREIGN KEY (locpictureid) REFERENCES loc_seen)",
        "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, category VARCHAR(40) NOT NULL, "
        "name VARCHAR(40) NOT NULL, value INTEGER)",
    };
}

QString fleetStatement()
{
    return "CREATE TABLE IF NOT EXISTS fleet_number (id INTEGER PRIMARY KEY AUTOINCREMENT, seriesid INTEGER NOT NULL, "
           "nummer VARCHAR(20) NOT NULL, status INTEGER NOT NULL DEFAULT 0, note VARCHAR(200), "
           "FOREIGN KEY (seriesid) REFERENCES loc_model)";
}

QStringList tableNames()
{
    return { "locomotive", "loc_model", "loc_seen", "loc_picture", "settings" };
}

QStringList defaultSettingsStatements()
{
    return {
        "INSERT INTO settings (category, name, value) VALUES ('COLOR-SETTING', 'BG_COLOR', 0)",
        "INSERT INTO settings (category, name, value) VALUES ('QUERY-Type', 'SingleOrMulti', 0)",
        "INSERT INTO settings (category, name, value) VALUES ('QUERY-Type', 'InclPictures', 0)",
        "INSERT INTO settings (category, name, value) VALUES ('QUERY-Type', 'Sort', 0)",
    };
}

namespace {

// Another program (a backup, a database browser) may hold the file for a
// moment: a statement waits this long for it before it fails.
const char* ConnectOptions = "QSQLITE_BUSY_TIMEOUT=1500";

// EXTRA also syncs the folder once a commit has removed the journal, so a
// commit is on disk before the copies its deleted rows named are removed.
const char* Durability = "PRAGMA synchronous = EXTRA";

// SQLite opens lazily: a file that is no database (or a directory) only
// fails at the first read, so one read is made before the file is trusted.
const char* Probe = "SELECT COUNT(*) FROM sqlite_master";

// The fleet lists came after the five tables: a file of an earlier build
// gets the table at its next start, within the same transaction.
const char* FleetTable = "fleet_number";
// So are the hashes of the photos imported, kept from then on.
const char* ImportedPhotoName = "imported_photo";
const char* ImportedPhotoTable
    = "CREATE TABLE IF NOT EXISTS imported_photo (id INTEGER PRIMARY KEY AUTOINCREMENT, pictureid INTEGER NOT NULL, "
      "hash VARCHAR(64) NOT NULL, FOREIGN KEY (pictureid) REFERENCES loc_picture)";

QStringList missingTableStatements(const QStringList& present)
{
    const QStringList names = tableNames();
    const QStringList creates = createStatements();
    QStringList statements;
    for (int i = 0; i < names.size(); ++i)
        if (!present.contains(names.at(i)))
            statements.append(creates.at(i));
    // Settings are only ever updated; their rows come with their table.
    if (!present.contains("settings"))
        statements += defaultSettingsStatements();
    if (!present.contains(FleetTable))
        statements.append(fleetStatement());
    if (!present.contains(ImportedPhotoName))
        statements.append(ImportedPhotoTable);
    return statements;
}

struct IndexText {
    const char* name;
    const char* definition;
};

// The lookups every page makes: an entry's pictures, a series' entries in
// each listing order, and the sightings of one number; and for the start
// view, the ids of the entry pictures in their order and the few copies the
// picture count leaves out (group pictures, rows without a path). A file
// with them stays readable by a build that never made them.
const IndexText Indexes[] = {
    { "idx_loc_picture_entry", "loc_picture (locpictureid)" },
    { "idx_loc_seen_series_date", "loc_seen (locseenid, locseendate)" },
    { "idx_loc_seen_series_number", "loc_seen (locseenid, nummer, locseendate)" },
    { "idx_loc_seen_series_place", "loc_seen (locseenid, ort, locseendate)" },
    // Whether another row still names a copy, asked before it is removed.
    { "idx_loc_picture_copy", "loc_picture (pictAuxPath)" },
    // These two hold only the rows their WHERE names, so that the start
    // picture and the picture count need not match the pattern against
    // every row.
    { "idx_loc_picture_entry_pictures", "loc_picture (id) WHERE pictAuxPath NOT LIKE '%AuxFolder%'" },
    { "idx_loc_picture_other_copies", "loc_picture (id) WHERE pictAuxPath LIKE '%AuxFolder%'" },
    // The content of every photo imported, so that the same photo under
    // another name is known.
    { "idx_imported_photo_hash", "imported_photo (hash)" },
};

// The entry pictures' index of earlier builds also held the rows without a
// path; it no longer serves the start view, and a kept one would have SQLite
// match the pattern row by row.
const char* ObsoleteIndex = "idx_loc_picture_entry_copies";

QString createIndexStatement(const IndexText& index)
{
    return QString("CREATE INDEX IF NOT EXISTS %1 ON %2").arg(index.name, index.definition);
}

// Within the caller's transaction: on a new file one sync to disk for all.
// A file without tables, or one another program is writing (each statement
// would wait out the busy timeout), gets them next time.
void createIndexes(QSqlQuery& query)
{
    for (const IndexText& index : Indexes)
        if (!query.exec(createIndexStatement(index)))
            break;
}

// A new file gets its indexes in the same transaction, so that a first
// start syncs to disk once; an older file that only lacks the later tables
// gets them from the index completion, after its window is shown.
QSqlError createAtomically(QSqlDatabase& db, const QStringList& statements, bool withIndexes)
{
    if (!db.transaction())
        return db.lastError();
    QSqlQuery query(db);
    for (const QString& statement : statements)
        if (!query.exec(statement)) {
            const QSqlError error = query.lastError();
            query.finish();
            db.rollback();
            return error;
        }
    if (withIndexes)
        createIndexes(query);
    if (db.commit())
        return QSqlError();
    const QSqlError error = db.lastError();
    db.rollback();
    return error;
}

QSqlError addMissingTables(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec("SELECT name FROM sqlite_master WHERE type = 'table'"))
        return query.lastError();
    QStringList present;
    while (query.next())
        present.append(query.value(0).toString());
    query.finish();
    const QStringList statements = missingTableStatements(present);
    return statements.isEmpty() ? QSqlError() : createAtomically(db, statements, !present.contains("loc_seen"));
}

void reportAndClose(QSqlDatabase& db, const QSqlError& error)
{
    db.close();
    UserPrompt::current()->warn("Database Error", error.text());
}

QSqlError prepareConnection(QSqlDatabase& db)
{
    QSqlQuery query(db);
    for (const char* statement : { Durability, Probe })
        if (!query.exec(statement))
            return query.lastError();
    return QSqlError();
}

}

QStringList laterTableStatements()
{
    return { fleetStatement(), ImportedPhotoTable };
}

void addIndexes()
{
    QSqlDatabase db = QSqlDatabase::database();
    const bool inTransaction = db.transaction();
    QSqlQuery query(db);
    createIndexes(query);
    if (inTransaction)
        db.commit();
}

QStringList missingIndexStatements()
{
    QSqlQuery query(QSqlDatabase::database());
    if (!query.exec("SELECT name FROM sqlite_master WHERE type = 'index'"))
        return {};
    QStringList present;
    while (query.next())
        present.append(query.value(0).toString());
    QStringList statements;
    if (present.contains(ObsoleteIndex))
        statements.append(QString("DROP INDEX IF EXISTS %1").arg(ObsoleteIndex));
    for (const IndexText& index : Indexes)
        if (!present.contains(index.name))
            statements.append(createIndexStatement(index));
    return statements;
}

bool openDatabase()
{
    SqliteHandle::keepNoMemoryCount();
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName(FilePath);
    db.setConnectOptions(ConnectOptions);
    QSqlError error;
    if (!db.open())
        error = db.lastError();
    else
        error = prepareConnection(db);
    if (!error.isValid())
        return true;
    reportAndClose(db, error);
    return false;
}

bool completeTables()
{
    QSqlDatabase db = QSqlDatabase::database();
    const QSqlError error = addMissingTables(db);
    if (!error.isValid())
        return true;
    reportAndClose(db, error);
    return false;
}

// One transaction: sixteen statements, one sync to disk. A DROP that finds
// no table fails on its own without ending the transaction.
void createTables()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery query;
    const QStringList drops = { "DROP TABLE imported_photo", "DROP TABLE fleet_number", "DROP TABLE settings",
        "DROP TABLE loc_picture", "DROP TABLE loc_seen", "DROP TABLE loc_model", "DROP TABLE locomotive" };
    const QStringList creates = createStatements() + laterTableStatements();
    for (const QStringList& group : { drops, creates, defaultSettingsStatements() })
        for (const QString& statement : group)
            query.exec(statement);
    db.commit();
    addIndexes();
}

}

namespace Database {

namespace {

const char* CareConnectOptions = "QSQLITE_BUSY_TIMEOUT=5000";
const char* QueryOnly = "PRAGMA query_only = ON";

}

QString openForCare(bool readOnly)
{
    SqliteHandle::keepNoMemoryCount();
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName(FilePath);
    db.setConnectOptions(CareConnectOptions);
    if (!db.open())
        return db.lastError().text();
    QSqlQuery probe(db);
    if ((!readOnly || probe.exec(QueryOnly)) && probe.exec("SELECT COUNT(*) FROM sqlite_master"))
        return QString();
    return probe.lastError().text();
}

QString makeForCare()
{
    const QString error = openForCare(false);
    return error.isEmpty() ? completeTablesForCare() : error;
}

QString completeTablesForCare()
{
    QSqlDatabase db = QSqlDatabase::database();
    return addMissingTables(db).text();
}

int columnWidth(const QString& table, const QString& column)
{
    const QString create = createStatements().value(tableNames().indexOf(table));
    const QRegularExpression declared(QString("[ (,]%1 VARCHAR\\((\\d+)\\)").arg(column));
    return declared.match(create).captured(1).toInt();
}

void syncEveryCommit()
{
    QSqlQuery(QSqlDatabase::database()).exec("PRAGMA synchronous = EXTRA");
}

}
