/*
 * Puts a backup in the place of the collection in the working directory, either a whole folder or
 * a snapshot of the database alone. In both cases the source is tested, copied under a staging
 * name, and the copy tested again; then renames set today's data aside and give the copy its name.
 * What is set aside is kept, and its place is told to the user. Errors go through fail(), so a
 * helper that returns false has already written its message and the callers add none of their own
 * for it. The names are relative, so the working directory must not change during a run.
 */
#include "care/CollectionRestore.h"

#include "care/CollectionBackup.h"
#include "storage/CollectionLock.h"
#include "storage/Database.h"
#include "pictures/DurableFile.h"
#include "pictures/ResolvedPath.h"
#include "care/SqliteBackup.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char* DataFolder = "Data";
// Lies beside Data, so that a rename is enough to put the finished copy in place. One left by a
// kill is not reused: freeName() goes on to the next number.
const char* Staging = "Data-wiederherstellen-unvollständig";
// The database and what SQLite may keep beside it; they move together.
const QStringList DatabaseFiles { "ravobas.dat", "ravobas.dat-journal", "ravobas.dat-wal", "ravobas.dat-shm" };

// A link that leads nowhere does not exist for exists(), yet it occupies the name and would get in
// the way of a rename or mkdir().
bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A name beside ./Data that nothing has yet: base, else base-2, base-3 ...
QString freeName(const QString& base)
{
    QString name = base;
    for (int number = 2; present(name); ++number)
        name = QString("%1-%2").arg(base).arg(number);
    return name;
}

QString asideName()
{
    // The time goes down to the second; a second restore within the same second gets -2 from
    // freeName().
    return freeName(QString("Data-vorher-%1").arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss")));
}

// The two names change places in one step, so that a kill leaves one
// collection or the other as Data; false where the file system cannot, and
// then nothing changed. Not yet synced.
bool exchange(const QString& a, const QString& b)
{
    // RENAME_EXCHANGE needs both names to be there, unlike a plain rename. The encoded names are
    // temporaries that live until the call has returned, so their constData() stays valid.
    return ::renameat2(
               AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(), RENAME_EXCHANGE)
        == 0;
}
}

// Both streams are kept as references and have to outlive this object; success is told on out,
// failure on err.
CollectionRestore::CollectionRestore(QTextStream& out, QTextStream& err)
    : m_out(out)
    , m_err(err)
{
}

// The kind of restore follows from what lies at the path, not from its name. isDir() and isFile()
// look through links, so a link to a backup folder counts as a folder.
bool CollectionRestore::run(const QString& backup)
{
    const QFileInfo info(backup);
    if (info.isDir())
        return restoreFolder(backup);
    if (info.isFile())
        return restoreSnapshot(backup);
    return fail(QObject::tr("Fehler: %1 gibt es nicht.").arg(backup));
}

bool CollectionRestore::restoreFolder(const QString& backup)
{
    if (!isBackupFolder(backup))
        return false;
    const QString staging = freeName(Staging);
    // The source was tested in isBackupFolder(); this second test reads the copy that is about to
    // become Data. Until here today's collection is untouched, so removing staging undoes
    // everything.
    if (!copyTree(QDir(backup).filePath(DataFolder), staging)
        || !isSound(QDir(staging).filePath("ravobas.dat"), backup)) {
        QDir(staging).removeRecursively();
        return false;
    }
    // Without a Data there is nothing to set aside and no lock file to take over, so a single
    // rename does it.
    if (!present(DataFolder)) {
        if (!DurableFile::move(staging, DataFolder)) {
            QDir(staging).removeRecursively();
            return fail(QObject::tr("Fehler: Die Kopie der Sicherung kann nicht nach %1 umbenannt werden; nichts "
                                    "wiederhergestellt.")
                            .arg(QDir(DataFolder).absolutePath()));
        }
        m_out << QObject::tr("Die Sicherung %1 ist wiederhergestellt; in %2 war bisher keine Sammlung.")
                     .arg(backup, QDir::currentPath())
              << '\n';
        return true;
    }
    // When the lock cannot be shared, swapIn() is not called and earlier stays empty, so both
    // failures end in the same cleaning up.
    const QString earlier = shareLock(staging) ? swapIn(staging) : QString();
    if (earlier.isEmpty()) {
        QDir(staging).removeRecursively();
        return false;
    }
    // The earlier collection still has its own name for the lock file that Data now shares.
    // Removing it takes away one name; the file lives on under the one in Data.
    QFile::remove(QDir(earlier).filePath(CollectionLock::fileName()));
    m_out << QObject::tr("Die Sicherung %1 ist wiederhergestellt.").arg(backup) << '\n'
          << QObject::tr("Die bisherige Sammlung liegt in %1; sie wird nicht gelöscht.").arg(earlier) << '\n';
    return true;
}

bool CollectionRestore::isBackupFolder(const QString& backup)
{
    const QString data = QDir(backup).filePath(DataFolder);
    if (!QFileInfo(data + "/ravobas.dat").isFile())
        return fail(QObject::tr("Fehler: %1 ist keine Sicherung: dort fehlt Data/ravobas.dat.").arg(backup));
    // Made absolute and cleaned first, so that a slash at the end or a relative path does not hide
    // the suffix.
    if (QDir::cleanPath(QFileInfo(backup).absoluteFilePath()).endsWith(CollectionBackup::unfinishedSuffix()))
        return fail(QObject::tr("Fehler: %1 ist eine Sicherung, die nicht zu Ende kam; aus ihr lässt sich nichts "
                                "wiederherstellen.")
                        .arg(backup));
    // Naming the working directory itself as the backup would lead to today's Data, which has a
    // ravobas.dat too and would pass the first test.
    if (ResolvedPath::of(data) == ResolvedPath::of(DataFolder))
        return fail(QObject::tr("Fehler: %1 ist die Sammlung selbst, keine Sicherung.").arg(backup));
    return isSound(data + "/ravobas.dat", backup);
}

// The caller's lock goes with the collection at ./Data: the copy gets a
// second name of the held lock file, so that the restored Data is locked
// from the moment it appears, and the lock's own name is there when the
// caller lets it go.
bool CollectionRestore::shareLock(const QString& staging)
{
    const QString held = QDir(DataFolder).filePath(CollectionLock::fileName());
    const QString shared = QDir(staging).filePath(CollectionLock::fileName());
    // A hard link, not a copy: both names must stand for the same file. copyTree() leaves lock
    // files out, so the name is still free in staging; link() fails on a name that is taken. With
    // no lock file in Data there is nothing to share.
    if (!QFileInfo::exists(held)
        || ::link(QFile::encodeName(held).constData(), QFile::encodeName(shared).constData()) == 0)
        return true;
    return fail(
        QObject::tr("Fehler: Die Sperrdatei %1 kann nicht übernommen werden; nichts wiederhergestellt.").arg(held));
}

// Today's Data goes aside and the copy takes its name: in one step where
// the file system can, else in two renames, the first undone when the
// second fails. Where today's collection now lies, empty when nothing
// changed.
QString CollectionRestore::swapIn(const QString& staging)
{
    const QString aside = asideName();
    // From here the restored collection is Data, and the name staging holds the earlier one, which
    // still has to get its lasting name.
    if (exchange(staging, DataFolder)) {
        if (DurableFile::move(staging, aside))
            return QDir(aside).absolutePath();
        // The restore itself has worked, so the path returned is staging and not empty: on an
        // empty one restoreFolder() would delete staging, which is now the earlier collection.
        fail(QObject::tr("Fehler: Die bisherige Sammlung kann nicht in %1 umbenannt werden.").arg(aside));
        return QDir(staging).absolutePath();
    }
    if (!DurableFile::move(DataFolder, aside)) {
        fail(QObject::tr("Fehler: %1 kann nicht in %2 umbenannt werden; nichts wiederhergestellt.")
                 .arg(QDir(DataFolder).absolutePath(), aside));
        return QString();
    }
    // Between these two renames there is no Data: the earlier collection lies in aside and the
    // copy still in staging.
    if (DurableFile::move(staging, DataFolder))
        return QDir(aside).absolutePath();
    if (!DurableFile::move(aside, DataFolder))
        putBackFailed(aside);
    fail(QObject::tr("Fehler: Die Kopie der Sicherung kann nicht nach %1 umbenannt werden; nichts wiederhergestellt.")
             .arg(QDir(DataFolder).absolutePath()));
    return QString();
}

// A snapshot holds the database only; the copies in Data/Pictures stay.
bool CollectionRestore::restoreSnapshot(const QString& file)
{
    // The file is both the backup named in the message and the database to test.
    if (!isSound(file, file))
        return false;
    if (!QFileInfo(DataFolder).isDir())
        return fail(QObject::tr("Fehler: Keine Sammlung in %1; ein Schnappschuss ersetzt nur die Datenbank einer "
                                "Sammlung. Eine ganze Sicherung stellt --restore ORDNER wieder her.")
                        .arg(QDir::currentPath()));
    // Beside the database file, so that the last step is a rename within one folder. A leftover of
    // this name has to go first, as QFile::copy() does not overwrite.
    const QString staging = QString(Database::FilePath) + ".wiederherstellen";
    QFile::remove(staging);
    if (!copyFile(file, staging) || !isSound(staging, file)) {
        QFile::remove(staging);
        return false;
    }
    const QString aside = asideName();
    QStringList names;
    // A journal or WAL belongs to the database it was written for; left beside the new file,
    // SQLite could try to apply it there. With just ravobas.dat and ravobas.dat-wal present, names
    // holds these two.
    for (const QString& name : DatabaseFiles)
        if (present(QDir(DataFolder).filePath(name)))
            names << name;
    // The new folder is synced into its parent before anything is moved into it. rmdir() removes
    // an empty folder only, so files that could not go back are not lost with it.
    if (!QDir().mkdir(aside) || !DurableFile::syncFolder(".") || !moveAll(names, DataFolder, aside)) {
        QDir().rmdir(aside);
        QFile::remove(staging);
        return fail(QObject::tr("Fehler: Die Datenbank kann nicht nach %1 gelegt werden; nichts wiederhergestellt.")
                        .arg(aside));
    }
    // The old files are already in aside here, so a failure has to bring them back before the copy
    // is removed.
    if (!DurableFile::move(staging, Database::FilePath)) {
        if (!moveAll(names, aside, DataFolder))
            putBackFailed(aside);
        QFile::remove(staging);
        return fail(QObject::tr("Fehler: Die Kopie des Schnappschusses kann nicht nach %1 umbenannt werden; nichts "
                                "wiederhergestellt.")
                        .arg(Database::FilePath));
    }
    m_out << QObject::tr("Die Datenbank ist aus %1 wiederhergestellt; die Bilder in Data/Pictures bleiben, wie sie "
                         "sind.")
                 .arg(file)
          << '\n';
    // Data had no database before, so moveAll() had nothing to do and aside is still empty.
    if (names.isEmpty())
        QDir().rmdir(aside);
    else
        m_out << QObject::tr("Die bisherige Datenbank liegt in %1; sie wird nicht gelöscht.")
                     .arg(QDir(aside).absolutePath())
              << '\n';
    return true;
}

// Takes the verdict "ok" and nothing else as sound. database is the file that is read, backup the
// name the user gave; they differ when the staged copy is tested.
bool CollectionRestore::isSound(const QString& database, const QString& backup)
{
    const QString verdict = SqliteBackup::integrity(database);
    if (verdict == "ok")
        return true;
    return fail(QObject::tr("Fehler: %1 ist keine Sicherung, die sich wiederherstellen lässt: Die Datenbank %2 ist "
                            "nicht in Ordnung (%3).")
                    .arg(backup, database, verdict));
}

// A lock file in a backup was left by a window opened on it; it is no part
// of the collection.
bool CollectionRestore::copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return fail(QObject::tr("Fehler: Der Ordner %1 kann nicht angelegt werden.").arg(to));
    const QDir source(from);
    // Collects the folders of the copy, the top one included, for the syncing at the end.
    QSet<QString> folders { to };
    QDirIterator it(from, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The part below from is hung onto to: with from as B/Data, B/Data/Pictures/x.jpg becomes
        // /Pictures/x.jpg below to.
        const QString target = to + '/' + source.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return fail(QObject::tr("Fehler: Der Ordner %1 kann nicht angelegt werden.").arg(target));
            folders.insert(target);
        } else if (it.fileName() != CollectionLock::fileName() && !copyFile(path, target)) {
            return false;
        }
    }
    // Comes after the copying, because syncing a folder covers the names it holds at that moment.
    // The caller renames the tree only after this.
    for (const QString& folder : folders)
        if (!DurableFile::syncFolder(folder))
            return fail(QObject::tr("Fehler: Der Ordner %1 kann nicht geschrieben werden.").arg(folder));
    return true;
}

// The restored collection is written to, also where the backup was kept
// read-only.
bool CollectionRestore::copyFile(const QString& from, const QString& to)
{
    // QFile::copy() takes over the permissions, so a file that is read-only for all (0444) becomes
    // 0644 here. A target that exists makes the copy fail. What a failure leaves behind is removed
    // by the callers with the staging copy.
    if (QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner)
        && DurableFile::syncFile(to))
        return true;
    return fail(QObject::tr("Fehler: %1 kann nicht nach %2 kopiert werden; nichts wiederhergestellt.").arg(from, to));
}

// All or none: what was moved goes back when one move fails.
bool CollectionRestore::moveAll(const QStringList& names, const QString& from, const QString& to)
{
    // When the third of three names fails, i is 2 and the inner loop takes back 1 and then 0. An
    // empty list counts as moved.
    for (int i = 0; i < names.size(); ++i) {
        if (DurableFile::move(QDir(from).filePath(names.at(i)), QDir(to).filePath(names.at(i))))
            continue;
        for (int k = i - 1; k >= 0; --k)
            DurableFile::move(QDir(to).filePath(names.at(k)), QDir(from).filePath(names.at(k)));
        return false;
    }
    return true;
}

// Only tells where the collection lies; it moves nothing. The absolute path is given because the
// user has to find the folder.
void CollectionRestore::putBackFailed(const QString& aside)
{
    fail(QObject::tr("Fehler: Die bisherige Sammlung kann nicht zurückgelegt werden; sie liegt in %1.")
             .arg(QDir(aside).absolutePath()));
}

// Returns false so that a caller can report and leave in one statement. It undoes nothing:
// cleaning up is the caller's part.
bool CollectionRestore::fail(const QString& message)
{
    m_err << message << '\n';
    return false;
}
