#include "storage/SqlStatement.h"

#include <QSqlError>

SqlStatement::SqlStatement(const QString& text, SqlValues values, Walk walk)
{
    m_query.setForwardOnly(walk == ForwardOnly);
    // A statement that cannot be prepared (a missing table, say) keeps the
    // prepare error; exec() would only add a parameter count mismatch.
    if (!m_query.prepare(text))
        return;
    for (const auto& [marker, value] : values)
        m_query.bindValue(QString::fromLatin1(marker), value);
    m_ok = m_query.exec();
}

QString SqlStatement::error() const
{
    return m_ok ? QString() : m_query.lastError().text();
}
