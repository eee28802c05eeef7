#pragma once

#include <QStringList>

// The one SQLite file below the working directory and its five tables.
namespace Database {

inline constexpr const char* FilePath = "./Data/ravobas.dat";

// The exact texts the tables are created with; stored files rely on them.
QStringList createStatements();
QStringList defaultSettingsStatements();
// The fleet lists' table, made beside the five when a file lacks it.
QString fleetStatement();
// The tables that came after the five: the fleet lists and the hashes of
// imported photos, each made where a file lacks it.
QStringList laterTableStatements();
// The names of the five tables, in the order of createStatements().
QStringList tableNames();

// Opens the default connection; shows "Database Error" and answers false
// when the file cannot be opened or is not an SQLite database.
bool openDatabase();

// Opens the default connection for a care job from the command line,
// waiting up to five seconds for another writer. Not a read-only open:
// SQLite must be able to roll back what a killed writer left in its journal
// before anything can be read, so a job that only reads forbids every write
// on its connection instead (PRAGMA query_only). Answers the driver's text
// when the file cannot be opened or read, else an empty text.
QString openForCare(bool readOnly);
// Makes the database of a new collection for a care job that writes: the
// file, its tables and indexes. The driver's text of a failure, else empty.
QString makeForCare();
// completeTables() for a care job: the driver's text of a failure, else an
// empty text; nothing is shown.
QString completeTablesForCare();
// The declared width of a VARCHAR column in createStatements(); 0 when the
// column has none.
int columnWidth(const QString& table, const QString& column);
// Each commit of the default connection reaches the disk together with the
// end of its journal (PRAGMA synchronous = EXTRA), for a job that writes.
void syncEveryCommit();

// Makes the tables the open file lacks (the five and fleet_number), with
// the default settings rows when `settings` is among them and the indexes,
// in one transaction: a
// first start cut short leaves either nothing or everything. Rows that
// exist are never touched. A failure shows "Database Error", closes the
// connection and answers false.
bool completeTables();
// Creates the indexes the pages read by, where the tables exist and the
// file can be written; without them every read still works, only slower.
void addIndexes();
// The statements that create the indexes the open file lacks (a file an
// older version wrote, or one whose start was cut short); none where its
// schema cannot be read.
QStringList missingIndexStatements();

// Drops and creates all tables and inserts the default settings rows.
void createTables();

}
