/*
 * Moves recorded paths of originals from one folder to another in two steps. moves() reads all
 * originals, brings each into the same form as the old folder, and works out the new path and
 * whether a file is there. apply() takes that list, which the caller can show first, and updates
 * the rows whose file was found. It relies on the found flags and does not look at the disk again.
 */
#include "care/OriginalRelink.h"

#include "storage/CareStatements.h"

#include "care/EntryListing.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Collections from older installations on Windows hold C:\Users\... or
// c:/Users/...: one form for both, the drive letter upper case.
QString windowsForm(const QString& path)
{
    static const QRegularExpression drive("^([A-Za-z]):[\\\\/]");
    const QRegularExpressionMatch match = drive.match(path);
    if (!match.hasMatch())
        return QString();
    const QString rest = QDir::cleanPath(path.mid(3).replace('\\', '/'));
    return match.captured(1).toUpper() + ":/" + (rest == "." ? QString() : rest);
}

QString folderPath(const QString& folder)
{
    // Windows paths are recognised first, since on another system absoluteFilePath() would take
    // C:\Fotos for a name in the current folder.
    const QString windows = windowsForm(folder);
    return windows.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : windows;
}

QString cleanOriginal(const QString& original)
{
    const QString windows = windowsForm(original);
    return windows.isEmpty() ? QDir::cleanPath(original) : windows;
}

// Where the user finds the picture in the window.
QString placeOf(const QSqlQuery& query)
{
    // Filled only with the date, to borrow germanDate().
    ListedEntry entry;
    entry.date = query.value(5).toString();
    // One arg() call for all four, so a "%2" inside a group's name is not taken for a place
    // marker.
    return QObject::tr("Gruppe %1, Baureihe %2, Nummer %3, %4")
        .arg(query.value(2).toString(), query.value(3).toString(), query.value(4).toString(), entry.germanDate());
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
    // With the closing slash, /alt/Loks does not match /alt/Loks2/a.jpg. A root such as C:/
    // already has it.
    const QString prefix = m_old.endsWith('/') ? m_old : m_old + "/";
    while (query.next()) {
        const QString original = query.value(1).toString();
        const QString clean = cleanOriginal(original);
        if (!clean.startsWith(prefix))
            continue;
        // From /alt to /neu, /alt/2001/a.jpg becomes /neu/2001/a.jpg; subfolders are kept.
        const QString moved = QDir(m_new).filePath(clean.mid(prefix.size()));
        // Keeps the path as recorded, not the cleaned one, because apply() binds it as :old.
        found.append({ query.value(0).toLongLong(), original, moved, QFileInfo(moved).isFile(), placeOf(query) });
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
            // One failed row undoes those already updated.
            m_db.rollback();
            return false;
        }
    }
    if (m_db.commit())
        return true;
    *error = m_db.lastError().text();
    // A failed commit can leave the transaction open, so it is ended here. The error text is taken
    // before that.
    m_db.rollback();
    return false;
}
