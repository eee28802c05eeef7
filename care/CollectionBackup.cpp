/*
 * Copies the database and the picture files into a new folder beside other backups, checks the
 * result and only then gives it its final name. run() leads through the steps, and each one stops
 * the backup by printing its message and answering false or an empty name. copyPictures() fills
 * m_files and m_linked, verify() compares the folder against m_files and counts m_absent, and the
 * closing report reads all three. These members are not reset, so one object serves one run. The
 * paths are relative, so the working directory has to be the folder that holds Data.
 */
#include "care/CollectionBackup.h"

#include "care/CountedNoun.h"
#include "care/SqliteBackup.h"
#include "care/TerminalProgress.h"
#include "pictures/DurableFile.h"
#include "pictures/ResolvedPath.h"
#include "storage/CareStatements.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

namespace {

const char* DataFolder = "./Data";
const char* PicturesFolder = "./Data/Pictures";
// A name of its own, because addDatabase() replaces a connection that already has the name given.
const char* VerifyConnection = "ravo-backup-verify";
const char* UnfinishedSuffix = "-unvollständig";

// A hard link works only within one file system; where it fails, the file is copied and synced.
// linked is set either way, so the caller can count the links. The link needs no sync of contents,
// as it names data already there.
bool linkOrCopy(const QString& from, const QString& to, bool* linked)
{
    *linked = ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    return *linked || (QFile::copy(from, to) && DurableFile::syncFile(to));
}

// What the copied database says of itself: its integrity and the copies
// its rows name; ok is false when it could not be read to its end.
struct CopiedDatabase {
    bool ok = false;
    QString integrity;
    QStringList namedCopies;
};

CopiedDatabase readCopy(const QString& file)
{
    // ok stays false unless the integrity answer is "ok" and the list of named copies was read to
    // its end.
    CopiedDatabase copy;
    {
        // The inner block destroys db and query before removeDatabase(), which otherwise finds the
        // connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", VerifyConnection);
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QSqlQuery query(db);
        if (db.open() && query.exec(CareStatements::Integrity) && query.next())
            copy.integrity = query.value(0).toString();
        else
            copy.integrity = db.lastError().text();
        if (copy.integrity == "ok" && query.exec(CareStatements::Backup::SelectNamedCopies)) {
            while (query.next())
                copy.namedCopies << query.value(0).toString();
            // next() also answers false when a read breaks off; only lastError() tells that from
            // the end of the rows, and a shortened list would let missing copies pass unnoticed.
            copy.ok = !query.lastError().isValid();
        }
        // verify() prints integrity as the reason, so an "ok" must give way to the error that
        // stopped the list.
        if (!copy.ok && copy.integrity == "ok")
            copy.integrity = query.lastError().text();
    }
    QSqlDatabase::removeDatabase(VerifyConnection);
    return copy;
}

// The place of a copy below ./Data/Pictures as its row names it, so that a
// copy in a folder that is a link is found under the link's name; empty
// for a file elsewhere, which no backup holds.
QString placeBelowPictures(const QString& path)
{
    const QDir pictures(QDir::cleanPath(QDir::current().absoluteFilePath(PicturesFolder)));
    const QString named = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // The added '/' keeps a sibling such as ./Data/PicturesOld out. "./Data/Pictures/E/a.jpg"
    // gives "E/a.jpg", with links left as they are spelled.
    if (named.startsWith(pictures.path() + '/'))
        return pictures.relativeFilePath(named);
    // A row may reach the folder by another spelling, for instance through a link from outside;
    // then both sides are compared resolved. The Pictures folder itself is no copy and gets the
    // empty answer.
    const QString resolved = ResolvedPath::of(path);
    if (ResolvedPath::isInside(resolved, PicturesFolder) && resolved != ResolvedPath::of(PicturesFolder))
        return QDir(ResolvedPath::of(PicturesFolder)).relativeFilePath(resolved);
    return QString();
}

}

// The stream is held by reference and has to outlive the object; it takes the messages of success
// and of failure alike.
CollectionBackup::CollectionBackup(const QSqlDatabase& db, QTextStream& out)
    : m_db(db)
    , m_out(out)
{
}

QString CollectionBackup::unfinishedSuffix()
{
    return UnfinishedSuffix;
}

QString CollectionBackup::run(const QString& targetDir)
{
    const QString folder = finalName(targetDir);
    if (folder.isEmpty())
        return QString();
    // From here on a failed step leaves the folder under its unfinished name, so that it is not
    // mistaken for a checked backup.
    m_unfinished = folder + UnfinishedSuffix;
    if (!QDir().mkpath(m_unfinished + "/Data/Pictures")) {
        fail(QObject::tr("Fehler: Der Ordner %1 kann nicht angelegt werden.").arg(m_unfinished));
        return QString();
    }
    const QString data = m_unfinished + "/Data";
    QString error;
    // The database goes first: a picture added afterwards is just one file more in the backup. The
    // other way round, a new row could name a file that the pass over the pictures had not met.
    if (!SqliteBackup::copy(m_db, data + "/ravobas.dat", &error)) {
        fail(QObject::tr("Fehler: Die Datenbank kann nicht gesichert werden: %1").arg(error));
        return QString();
    }
    // The order is fixed: verify() needs the list copyPictures() gathers, and finish() must not
    // rename what has not passed verify().
    if (!copyPictures(data) || !verify(data) || !finish(folder))
        return QString();
    const QString saved = QObject::tr("Datenbank und %1 gesichert (%2 als harte Verknüpfung)")
                              .arg(countedNoun(m_files.size(), QObject::tr("Bilddatei"), QObject::tr("Bilddateien")))
                              .arg(m_linked);
    if (m_absent == 0)
        m_out << QObject::tr("%1, Prüfung in Ordnung.").arg(saved) << '\n';
    else
        m_out << QObject::tr("%1, geprüft; schon in der Sammlung fehlende Kopien, die Einträge nennen: %2 "
                             "(--check zeigt sie).")
                     .arg(saved)
                     .arg(m_absent)
              << '\n';
    if (m_linked > 0)
        m_out << QObject::tr("Achtung: Die Bilddateien sind harte Verknüpfungen auf demselben Datenträger wie die "
                             "Sammlung; fällt er aus, ist auch die Sicherung verloren. Gegen einen Ausfall des "
                             "Datenträgers schützt nur eine Sicherung auf einen anderen.")
              << '\n';
    m_out << QObject::tr("Die Originale, aus denen die Kopien gemacht sind, sind nicht in der Sicherung; sie bitte "
                         "selbst sichern.")
          << '\n';
    return folder;
}

// A backup into the collection would copy itself into itself without end.
QString CollectionBackup::finalName(const QString& targetDir)
{
    if (targetDir.isEmpty()) {
        fail(QObject::tr("Fehler: Kein Ordner für die Sicherung angegeben."));
        return QString();
    }
    if (!QFileInfo(targetDir).isDir()) {
        fail(QObject::tr("Fehler: Der Ordner %1 existiert nicht.").arg(targetDir));
        return QString();
    }
    if (ResolvedPath::isInside(targetDir, DataFolder)) {
        fail(QObject::tr("Fehler: Der Ordner %1 liegt in der Sammlung (%2); bitte einen Ordner ausserhalb wählen.")
                 .arg(targetDir, ResolvedPath::of(DataFolder)));
        return QString();
    }
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    const QString base = QDir::cleanPath(QDir(targetDir).absoluteFilePath("Ravo-Sicherung-" + stamp));
    QString folder = base;
    // Both names must be free, so that a folder left unfinished is not written into again. If the
    // base name is taken, "-2" is tried, then "-3" and so on.
    for (int number = 2; QFileInfo::exists(folder) || QFileInfo::exists(folder + UnfinishedSuffix); ++number)
        folder = QString("%1-%2").arg(base).arg(number);
    return folder;
}

QDirIterator CollectionBackup::pictureEntries(const QDir& source)
{
    return QDirIterator(source.filePath("Pictures"), QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
}

// The files to copy, counted first only when someone watches the count.
int CollectionBackup::progressTotal(const QDir& source)
{
    if (!TerminalProgress::isShown())
        return 0;
    int files = 0;
    // The same entries and the same isFile() test as in copyPictures(), so that the count shown
    // can reach this total.
    for (QDirIterator it = pictureEntries(source); it.hasNext();)
        files += QFileInfo(it.next()).isFile();
    return files;
}

// Every folder and file below ./Data/Pictures, the moved-away orphans too;
// a folder or file that is a link is backed up as what it points to.
bool CollectionBackup::copyPictures(const QString& data)
{
    const QDir source(QFileInfo(DataFolder).absoluteFilePath());
    QDirIterator it = pictureEntries(source);
    TerminalProgress progress(QObject::tr("Bilder sichern"), progressTotal(source));
    QSet<QString> folders;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Relative to ./Data, so the path begins with "Pictures/" and can be appended to the
        // backup's own Data folder.
        const QString relative = source.relativeFilePath(path);
        const QString target = data + "/" + relative;
        if (info.isDir()) {
            // Asked for each folder the walk meets: a link to the folder around the backup leads
            // into the unfinished backup, and the copy would then feed on its own output.
            if (ResolvedPath::isInside(path, m_unfinished))
                return fail(QObject::tr("Fehler: Der Ordner %1 führt in die Sicherung selbst.").arg(path));
            // The folder has to exist before its files arrive, as neither a link nor a copy
            // creates it.
            if (!QDir().mkpath(target))
                return fail(QObject::tr("Fehler: Der Ordner %1 kann nicht angelegt werden.").arg(target));
            folders.insert(target);
            continue;
        }
        if (!info.isFile())
            continue;
        bool linked = false;
        // The canonical path leads to the file behind a symbolic link; linking the link itself
        // would back up a pointer.
        if (!linkOrCopy(info.canonicalFilePath(), target, &linked))
            return fail(QObject::tr("Fehler: %1 kann nicht nach %2 kopiert werden.").arg(path, target));
        m_linked += linked;
        m_files.append({ relative, info.size() });
        progress.show(m_files.size());
    }
    // The walk does not list its own starting folder or those above it, so these three are added
    // by hand. Folders are synced after their files, because a folder holds the names of the
    // entries in it.
    folders.insert(data + "/Pictures");
    folders.insert(data);
    folders.insert(m_unfinished);
    for (const QString& folder : folders)
        if (!DurableFile::syncFolder(folder))
            return fail(QObject::tr("Fehler: Der Ordner %1 kann nicht geschrieben werden.").arg(folder));
    return true;
}

bool CollectionBackup::verify(const QString& data)
{
    const CopiedDatabase copied = readCopy(data + "/ravobas.dat");
    if (!copied.ok)
        return fail(QObject::tr("Fehler: Die gesicherte Datenbank ist nicht in Ordnung: %1").arg(copied.integrity));
    // Compares existence and size, not contents; the size is the one noted while copying.
    for (const auto& [relative, size] : m_files) {
        const QFileInfo copy(data + "/" + relative);
        if (!copy.isFile() || copy.size() != size)
            return fail(
                QObject::tr("Fehler: Die gesicherte Datei %1 fehlt oder ist unvollständig.").arg(copy.filePath()));
    }
    return verifyNamedCopies(data, copied.namedCopies);
}

// Each copy a row names is in the backup, or was already missing from the
// collection (counted, --check reports it).
bool CollectionBackup::verifyNamedCopies(const QString& data, const QStringList& namedCopies)
{
    for (const QString& path : namedCopies) {
        const QString place = placeBelowPictures(path);
        // A row that names a file outside ./Data/Pictures passes here and is not counted as
        // absent.
        if (place.isEmpty() || QFileInfo(data + "/Pictures/" + place).isFile())
            continue;
        // In the collection but not in the backup means the backup has a gap and fails. Missing
        // from both is no fault of the copying and is only counted.
        if (QFileInfo(path).isFile())
            return fail(QObject::tr("Fehler: Die Kopie %1, die ein Eintrag nennt, fehlt in der Sicherung.").arg(path));
        ++m_absent;
    }
    return true;
}

// Only a checked backup gets the name of a finished one.
bool CollectionBackup::finish(const QString& folder)
{
    // The name was free when finalName() chose it, but the copying may have taken long, so it is
    // asked again right before the rename.
    if (QFileInfo::exists(folder) || !DurableFile::move(m_unfinished, folder))
        return fail(QObject::tr("Fehler: Der Ordner %1 kann nicht in %2 umbenannt werden.").arg(m_unfinished, folder));
    return true;
}

// Answers false so that a bool step can print and leave in one statement; run() and finalName()
// return an empty string after it.
bool CollectionBackup::fail(const QString& message)
{
    m_out << message << '\n';
    return false;
}
