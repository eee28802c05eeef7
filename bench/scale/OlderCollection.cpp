/*
 * Builds a hard-linked twin of a collection whose database is a real copy with the idx_ indexes
 * dropped. make() runs once and leaves the twin without a database; restore() then puts a fresh
 * copy in place before each start.
 */
#include "OlderCollection.h"

#include "storage/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace {

const char* Connection = "older";

bool dropIndexes(const QString& file)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", Connection);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            QStringList names;
            ok = query.exec("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'");
            while (query.next())
                names.append(query.value(0).toString());
            for (const QString& name : names)
                ok = ok && query.exec("DROP INDEX " + name);
            // An older file has no free pages where the indexes were.
            ok = ok && query.exec("VACUUM");
        }
        db.close();
    }
    // The block above has ended by now, so no query or database object still uses the connection
    // when it is removed.
    QSqlDatabase::removeDatabase(Connection);
    return ok;
}

QString databaseIn(const QString& folder)
{
    return folder + "/" + Database::FilePath;
}

}

OlderCollection::OlderCollection(const QString& collection)
    : m_collection(collection)
    , m_folder(collection + "-older")
    , m_pristine(collection + "-older.dat")
{
}

bool OlderCollection::make() const
{
    QDir(m_folder).removeRecursively();
    QFile::remove(m_pristine);
    // The linked database is removed because writing through it would change the collection's own
    // file. Each step runs only if the one before succeeded.
    return QProcess::execute("cp", { "-al", m_collection, m_folder }) == 0 && QFile::remove(databaseIn(m_folder))
        && QFile::copy(databaseIn(m_collection), m_pristine) && dropIndexes(m_pristine);
}

bool OlderCollection::restore() const
{
    const QString file = databaseIn(m_folder);
    QFile::remove(file);
    // SQLite could roll a leftover journal back into the fresh copy.
    QFile::remove(file + "-journal");
    return QFile::copy(m_pristine, file);
}
