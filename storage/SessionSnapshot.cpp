/*
 * Copies the database to a time-stamped file when its data changed since the last successful copy.
 * The constructor registers an SQLite update hook, the hook sets m_changed, and writeIfChanged()
 * reads and clears that flag before it prunes old files. Without an SQLite handle no hook is
 * registered, so changes go unnoticed.
 */
#include "storage/SessionSnapshot.h"

#include "storage/SqliteBackup.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstring>

namespace {

const char* NamePattern = "ravobas-*.dat";

}

SessionSnapshot::SessionSnapshot(const QSqlDatabase& db)
    : m_db(db)
{
    sqlite3* handle = SqliteBackup::handleOf(m_db);
    if (!handle)
        return;
    m_handle = handle;
    // SQLite keeps a bare pointer to this object, so the destructor has to take the hook off
    // again.
    sqlite3_update_hook(handle, noteChange, this);
}

SessionSnapshot::~SessionSnapshot()
{
    // The handle is asked for anew, because the stored one may dangle once the connection was
    // closed or reopened.
    if (m_handle && SqliteBackup::handleOf(m_db) == m_handle)
        sqlite3_update_hook(static_cast<sqlite3*>(m_handle), nullptr, nullptr);
}

void SessionSnapshot::noteChange(void* self, int, const char*, const char* table, long long)
{
    // SQLite calls this while the statement runs, before the commit, so a change that is rolled
    // back later counts too.
    if (std::strcmp(table, "settings") != 0)
        static_cast<SessionSnapshot*>(self)->m_changed = true;
}

bool SessionSnapshot::collectionChanged() const
{
    return m_changed;
}

QString SessionSnapshot::folder()
{
    return "./Data/Sicherung";
}

void SessionSnapshot::writeIfChanged()
{
    if (!m_changed)
        return;
    if (!QDir().mkpath(folder())) {
        qDebug() << "Snapshot: cannot create" << folder();
        return;
    }
    const QString name = QString("ravobas-%1.dat").arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"));
    QString error;
    if (!SqliteBackup::copy(m_db, QDir(folder()).filePath(name), &error)) {
        qDebug() << "Snapshot failed:" << error;
        return;
    }
    // Cleared only after a successful copy: a failed one is tried again at the next call and costs
    // no older snapshot.
    m_changed = false;
    prune();
}

// Newest by the time of writing: a clock set back would put a new one's
// name behind older ones.
QStringList SessionSnapshot::newest(int count)
{
    const QDir dir(folder());
    QStringList paths;
    for (const QString& name : dir.entryList({ NamePattern }, QDir::Files, QDir::Time).mid(0, count))
        paths << QString("%1/%2").arg(folder(), name);
    return paths;
}

// The names sort by their time stamps.
void SessionSnapshot::prune() const
{
    const QDir dir(folder());
    const QStringList names = dir.entryList({ NamePattern }, QDir::Files, QDir::Name);
    // The oldest names come first. With Kept + 2 files the indexes 0 and 1 go; with Kept or fewer
    // the loop does not run.
    for (int i = 0; i < names.size() - Kept; ++i)
        if (!QFile::remove(dir.filePath(names.at(i))))
            qDebug() << "Snapshot: cannot remove" << names.at(i);
}
