#pragma once

#include <QStringList>

// The one SQLite file below the working directory and its five tables.
namespace Database {

inline constexpr const char* FilePath = "./Data/ravobas.dat";

// The exact texts the tables are created with; stored files rely on them.
QStringList createStatements();
QStringList defaultSettingsStatements();
// The names of the five tables, in the order of createStatements().
QStringList tableNames();

// Opens the default connection; shows "Database Error" and answers false
// when the file cannot be opened or is not an SQLite database.
bool openDatabase();

// Makes the tables the open file lacks, with the default settings rows
// when `settings` is among them, in one transaction: a first start cut
// short leaves either nothing or everything. Rows that exist are never
// touched. A failure shows "Database Error", closes the connection and
// answers false.
bool completeTables();
// Creates the indexes the pages read by, where the tables exist and the
// file can be written; without them every read still works, only slower.
void addIndexes();

// Drops and creates all tables and inserts the default settings rows.
void createTables();

}
