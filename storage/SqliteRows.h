#pragma once

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A read straight through SQLite's own interface on a connection of the
// toolkit's driver, for the few reads that walk tens of thousands of rows:
// the driver spends a microsecond and more on each row in values and
// copies, SQLite itself a tenth of that. Only fixed statement texts: every
// value is bound.
class SqliteRows {
public:
    explicit SqliteRows(const char* sql, const QSqlDatabase& db = QSqlDatabase::database());
    // On a connection the caller holds, such as one of another thread.
    SqliteRows(const char* sql, sqlite3* db);
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // Positions count from 1, as in SQLite.
    void bind(int position, qint64 value);
    // Steps to the next row; false at the end and on a failure.
    bool next();
    // Back before the first row, to run the statement again with other values.
    void reset();

    bool isNull(int column) const;
    qint64 integer(int column) const;
    // The bytes (UTF-8) of a text column, valid until the next step.
    QByteArrayView bytes(int column) const;
    QString text(int column) const;
    // Of the type the toolkit's driver would give (qint64, double, QString,
    // QByteArray), so that it reads as text the same; invalid for NULL.
    QVariant value(int column) const;

    // SQLite's text of the failure; empty while all went through.
    QString error() const { return m_error; }

private:
    void fail();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_error;
};
