/*
 * Opens a collection file read-only and closes it with the object, holding either a handle or an
 * error text.
 */
#include "storage/SqliteReadConnection.h"

#include <sqlite3.h>

namespace {

const int BusyTimeoutMs = 1500;

}

SqliteReadConnection::SqliteReadConnection(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        m_db = db;
        sqlite3_busy_timeout(m_db, BusyTimeoutMs);
        return;
    }
    // A failed open usually still yields a handle, which carries the message and must be closed;
    // it is null when SQLite had no memory for it.
    m_error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM));
    sqlite3_close(db);
}

SqliteReadConnection::~SqliteReadConnection()
{
    sqlite3_close(m_db);
}
