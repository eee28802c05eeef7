/*
 * Writes a backup of the database and the picture tree into a new time-stamped folder, then checks
 * it. run() goes through folder, database, pictures and verification in that order and stops at
 * the first failure, with a message on the stream and an empty string as result. copyPictures()
 * records relative paths and sizes in m_files, which verify() compares with the backup. Neither
 * m_files nor m_linked is reset, so each backup needs its own object.
 */
#include "storage/CollectionBackup.h"

#include "storage/CountedNoun.h"
#include "storage/DurableFile.h"
#include "storage/SqliteBackup.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <unistd.h>

namespace {

const char* DataFolder = "./Data";
const char* VerifyConnection = "ravo-backup-verify";

// A hard link works only within one file system. Where link() fails, the file is copied and
// synced, and linked stays false.
bool linkOrCopy(const QString& from, const QString& to, bool* linked)
{
    *linked = ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    return *linked || (QFile::copy(from, to) && DurableFile::syncFile(to));
}

QString integrityOf(const QString& file)
{
    // The inner block ends the lives of db and query before removeDatabase(), which must not run
    // while a connection object is still in use.
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", VerifyConnection);
        db.setDatabaseName(file);
        // Read-only mode makes open() fail on a missing file. The default mode would create an
        // empty database, which passes the integrity check.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QSqlQuery query(db);
        if (db.open() && query.exec("PRAGMA integrity_check") && query.next())
            result = query.value(0).toString();
        else
            result = db.lastError().text();
    }
    QSqlDatabase::removeDatabase(VerifyConnection);
    return result;
}

}

CollectionBackup::CollectionBackup(const QSqlDatabase& db, QTextStream& out)
    : m_db(db)
    , m_out(out)
{
}

QString CollectionBackup::run(const QString& targetDir)
{
    const QString folder = makeFolder(targetDir);
    if (folder.isEmpty())
        return QString();
    const QString data = folder + "/Data";
    QString error;
    if (!SqliteBackup::copy(m_db, data + "/ravobas.dat", &error)) {
        fail(QObject::tr("Fehler: Die Datenbank kann nicht gesichert werden: %1").arg(error));
        return QString();
    }
    if (!copyPictures(data) || !verify(data))
        return QString();
    m_out << QObject::tr("Datenbank und %1 gesichert (%2 als harte Verknüpfung), Prüfung in Ordnung.")
                 .arg(countedNoun(m_files.size(), QObject::tr("Bilddatei"), QObject::tr("Bilddateien")))
                 .arg(m_linked)
          << '\n';
    return folder;
}

QString CollectionBackup::makeFolder(const QString& targetDir)
{
    if (!QFileInfo(targetDir).isDir()) {
        fail(QObject::tr("Fehler: Der Ordner %1 existiert nicht.").arg(targetDir));
        return QString();
    }
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    const QString base = QDir(targetDir).absoluteFilePath("Ravo-Sicherung-" + stamp);
    QString folder = base;
    // If the name is taken, as after two backups within one second, the suffixes -2, -3 and so on
    // are tried until one is free.
    for (int number = 2; QFileInfo::exists(folder); ++number)
        folder = QString("%1-%2").arg(base).arg(number);
    // Creates the whole chain at once, so the database copy and the top-level pictures already
    // have their folders.
    if (!QDir().mkpath(folder + "/Data/Pictures")) {
        fail(QObject::tr("Fehler: Der Ordner %1 kann nicht angelegt werden.").arg(folder));
        return QString();
    }
    return QDir::cleanPath(folder);
}

// Every folder and file below ./Data/Pictures, the moved-away orphans too.
bool CollectionBackup::copyPictures(const QString& data)
{
    const QDir source(QFileInfo(DataFolder).absoluteFilePath());
    QDirIterator it(source.filePath("Pictures"), QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
        QDirIterator::Subdirectories);
    QSet<QString> folders;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Relative to the data folder, ./Data/Pictures/AuxFolder/a.jpg becomes
        // Pictures/AuxFolder/a.jpg, which is appended to the backup's own Data folder.
        const QString relative = source.relativeFilePath(path);
        const QString target = data + "/" + relative;
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return fail(QObject::tr("Fehler: Der Ordner %1 kann nicht angelegt werden.").arg(target));
            folders.insert(target);
            continue;
        }
        if (!info.isFile())
            continue;
        bool linked = false;
        if (!linkOrCopy(path, target, &linked))
            return fail(QObject::tr("Fehler: %1 kann nicht nach %2 kopiert werden.").arg(path, target));
        m_linked += linked;
        m_files.append({ relative, info.size() });
    }
    // The iterator reports only what lies below Pictures, so these two are added by hand. Folders
    // are synced last, once all their entries exist.
    folders.insert(data + "/Pictures");
    folders.insert(data);
    for (const QString& folder : folders)
        if (!DurableFile::syncFolder(folder))
            return fail(QObject::tr("Fehler: Der Ordner %1 kann nicht geschrieben werden.").arg(folder));
    return true;
}

// Pictures are compared by existence and size, not by content. For the database, any result other
// than "ok" counts as failure, including the error text of a failed open.
bool CollectionBackup::verify(const QString& data)
{
    const QString integrity = integrityOf(data + "/ravobas.dat");
    if (integrity != "ok")
        return fail(QObject::tr("Fehler: Die gesicherte Datenbank ist nicht in Ordnung: %1").arg(integrity));
    for (const auto& [relative, size] : m_files) {
        const QFileInfo copy(data + "/" + relative);
        if (!copy.isFile() || copy.size() != size)
            return fail(
                QObject::tr("Fehler: Die gesicherte Datei %1 fehlt oder ist unvollständig.").arg(copy.filePath()));
    }
    return true;
}

// Always returns false, so that a bool method can report and leave in one statement.
bool CollectionBackup::fail(const QString& message)
{
    m_out << message << '\n';
    return false;
}
