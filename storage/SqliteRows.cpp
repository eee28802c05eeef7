/*
 * Runs one prepared statement on a raw SQLite handle: bind, step with next(), read the columns,
 * reset() to run it again. The first failure is kept in m_error, and from then on bind(), next()
 * and reset() do nothing, so a caller can check error() once after its loop. The column readers
 * check nothing and need a next() that returned true.
 */
#include "storage/SqliteRows.h"

#include "storage/SqliteHandle.h"

#include <QObject>

#include <sqlite3.h>

SqliteRows::SqliteRows(const char* sql, const QSqlDatabase& db)
    : SqliteRows(sql, SqliteHandle::of(db))
{
}

SqliteRows::SqliteRows(const char* sql, sqlite3* db)
    : m_db(db)
{
    if (!m_db) {
        m_error = QObject::tr("Die Datenbank ist nicht geöffnet.");
        return;
    }
    if (sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        fail();
}

SqliteRows::~SqliteRows()
{
    // Only the statement is released; the connection stays open for its owner. Finalizing null
    // does nothing.
    sqlite3_finalize(m_statement);
}

void SqliteRows::bind(int position, qint64 value)
{
    if (m_statement && m_error.isEmpty() && sqlite3_bind_int64(m_statement, position, value) != SQLITE_OK)
        fail();
}

bool SqliteRows::next()
{
    if (!m_statement || !m_error.isEmpty())
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        fail();
    return false;
}

void SqliteRows::reset()
{
    // Bound values survive a reset, so a position that is not bound again keeps its old value.
    if (m_statement && m_error.isEmpty() && sqlite3_reset(m_statement) != SQLITE_OK)
        fail();
}

bool SqliteRows::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteRows::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

// As a blob, SQLite hands out the text where it stands in the page; as
// text it would first copy it to end it with a zero byte.
QByteArrayView SqliteRows::bytes(int column) const
{
    // The pointer is fetched before the length, since the blob call may convert the value and
    // change its size.
    const auto* text = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

QString SqliteRows::text(int column) const
{
    const QByteArrayView utf8 = bytes(column);
    return QString::fromUtf8(utf8.data(), utf8.size());
}

QVariant SqliteRows::value(int column) const
{
    // The type is asked before the value is read, as it is undefined after a conversion.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return integer(column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_BLOB:
        return bytes(column).toByteArray();
    case SQLITE_TEXT:
        return text(column);
    default:
        return QVariant();
    }
}

void SqliteRows::fail()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
}
