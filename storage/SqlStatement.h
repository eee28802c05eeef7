#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

// Named values of one statement, bound by their place markers (":id", ":nam").
using SqlValues = std::initializer_list<std::pair<const char*, QVariant>>;

// The one way the storage layer runs a statement: prepared on the default
// connection, every value bound, integers too, so that no text of a row or
// of the user ever becomes part of the SQL. The failure, when there is one,
// is the driver's own text, for the box the caller shows.
class SqlStatement {
public:
    // A read that walks its rows once asks for ForwardOnly: the driver then
    // keeps no copy of the rows already passed.
    enum Walk { Scrollable, ForwardOnly };

    explicit SqlStatement(const QString& text, SqlValues values = {}, Walk walk = Scrollable);

    bool ok() const { return m_ok; }
    // The driver's text of the failure; empty when the statement went through.
    QString error() const;
    // The rows of a SELECT, positioned before the first.
    QSqlQuery& query() { return m_query; }

private:
    QSqlQuery m_query;
    bool m_ok = false;
};
