#pragma once

#include <QString>

struct sqlite3;

// A read-only SQLite connection of its own on a collection file, for a read
// that runs on another thread beside the toolkit's connection. Only the
// thread that opened it uses it, so SQLite need not lock it on every call.
// It waits for another writer as long as the window's connection does.
class SqliteReadConnection {
public:
    explicit SqliteReadConnection(const QString& file);
    ~SqliteReadConnection();
    SqliteReadConnection(const SqliteReadConnection&) = delete;
    SqliteReadConnection& operator=(const SqliteReadConnection&) = delete;

    // Null when the file could not be opened.
    sqlite3* handle() const { return m_db; }
    // SQLite's text of a failed open; empty when it is open.
    QString error() const { return m_error; }

private:
    sqlite3* m_db = nullptr;
    QString m_error;
};
