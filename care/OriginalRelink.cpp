#include "care/OriginalRelink.h"

#include "storage/CareStatements.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString folderPath(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

}

OriginalRelink::OriginalRelink(const QSqlDatabase& db, const QString& oldFolder, const QString& newFolder)
    : m_old(folderPath(oldFolder))
    , m_new(folderPath(newFolder))
    , m_db(db)
{
}

QList<OriginalRelink::Move> OriginalRelink::moves() const
{
    QList<Move> found;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(CareStatements::Relink::SelectOriginals))
        return found;
    const QString prefix = m_old == "/" ? m_old : m_old + "/";
    while (query.next()) {
        const QString original = query.value(1).toString();
        const QString clean = QDir::cleanPath(original);
        if (!clean.startsWith(prefix))
            continue;
        const QString moved = QDir(m_new).filePath(clean.mid(prefix.size()));
        found.append({ query.value(0).toLongLong(), original, moved, QFileInfo(moved).isFile() });
    }
    return found;
}

bool OriginalRelink::apply(const QList<Move>& moves, QString* error)
{
    if (!m_db.transaction()) {
        *error = m_db.lastError().text();
        return false;
    }
    QSqlQuery update(m_db);
    update.prepare(CareStatements::Relink::UpdateOriginal);
    for (const Move& move : moves) {
        if (!move.found)
            continue;
        update.bindValue(":path", move.to);
        update.bindValue(":id", move.id);
        update.bindValue(":old", move.from);
        if (!update.exec()) {
            *error = update.lastError().text();
            m_db.rollback();
            return false;
        }
    }
    if (m_db.commit())
        return true;
    *error = m_db.lastError().text();
    m_db.rollback();
    return false;
}
