#include "care/SessionSnapshot.h"

#include "care/SqliteBackup.h"
#include "storage/SqliteHandle.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// The names this class writes: the moment, for the user who looks for a
// day, and a running number, which orders the snapshots even after the
// clock was set back. Names without the number were written before it was
// added and are the oldest. Any other file here is the user's own.
const QRegularExpression& snapshotName()
{
    static const QRegularExpression name("^ravobas-\\d{8}-\\d{6}(?:-(\\d{1,9}))?\\.dat$");
    return name;
}

qint64 numberOf(const QString& name)
{
    return snapshotName().match(name).captured(1).toLongLong();
}

}

SessionSnapshot::SessionSnapshot(const QSqlDatabase& db)
    : m_db(db)
{
    sqlite3* handle = SqliteHandle::of(m_db);
    if (!handle)
        return;
    m_handle = handle;
    sqlite3_update_hook(handle, noteChange, this);
}

SessionSnapshot::~SessionSnapshot()
{
    if (m_handle && SqliteHandle::of(m_db) == m_handle)
        sqlite3_update_hook(static_cast<sqlite3*>(m_handle), nullptr, nullptr);
}

void SessionSnapshot::noteChange(void* self, int, const char*, const char* table, long long)
{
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
    QString error;
    if (write(&error).isEmpty()) {
        qDebug() << "Snapshot failed:" << error;
        return;
    }
    m_changed = false;
}

QString SessionSnapshot::write(QString* error) const
{
    if (!QDir().mkpath(folder())) {
        *error = QObject::tr("Der Ordner %1 kann nicht angelegt werden.").arg(folder());
        return QString();
    }
    const QStringList written = snapshots();
    const qint64 number = written.isEmpty() ? 1 : numberOf(written.last()) + 1;
    const QString name = QString("ravobas-%1-%2.dat")
                             .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"))
                             .arg(number, 6, 10, QChar('0'));
    const QString path = QDir(folder()).filePath(name);
    if (!SqliteBackup::copy(m_db, path, error))
        return QString();
    prune();
    return path;
}

QStringList SessionSnapshot::snapshots()
{
    QStringList names = QDir(folder()).entryList(QDir::Files, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(),
                    [](const QString& name) { return !snapshotName().match(name).hasMatch(); }),
        names.end());
    std::stable_sort(
        names.begin(), names.end(), [](const QString& a, const QString& b) { return numberOf(a) < numberOf(b); });
    return names;
}

// Newest by the order of writing, which the running number keeps even
// when the clock went back.
QStringList SessionSnapshot::newest(int count)
{
    const QStringList names = snapshots();
    QStringList paths;
    for (int k = names.size() - 1; k >= 0 && paths.size() < count; --k)
        paths << QString("%1/%2").arg(folder(), names.at(k));
    return paths;
}

void SessionSnapshot::prune() const
{
    const QDir dir(folder());
    const QStringList names = snapshots();
    for (int i = 0; i < names.size() - Kept; ++i)
        if (!QFile::remove(dir.filePath(names.at(i))))
            qDebug() << "Snapshot: cannot remove" << names.at(i);
}
