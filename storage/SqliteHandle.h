#pragma once

#include <QSqlDatabase>

struct sqlite3;

// The SQLite handle behind a connection of the toolkit's driver, for what
// only SQLite itself offers: the online backup, the update hook, an
// interrupt.
namespace SqliteHandle {

// Null when the connection is closed or no SQLite one.
sqlite3* of(const QSqlDatabase& db);

// Before the process's first connection: SQLite keeps no count of its
// memory, whose one lock the reads that run on several threads at once
// would otherwise all wait for. Later calls change nothing.
void keepNoMemoryCount();

}
