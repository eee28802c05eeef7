/*
 * Runs the maintenance jobs on the collection in the current folder and turns their outcome into
 * text and a return value. A job usually opens the database first, read-only if it does not change
 * the collection; jobs that change it also take the CollectionLock, a local object that holds
 * until it goes out of scope. The helpers that open and lock report their own errors, so a job
 * just returns Problems after them. Results go to out() and errors to err(). Problems can also
 * mean a finding, such as a failed check or a search without a hit.
 */
#include "care/CareJobs.h"

#include "care/CheckReportText.h"
#include "care/CollectionBackup.h"
#include "care/CollectionCheck.h"
#include "care/CollectionRepair.h"
#include "care/CollectionRestore.h"
#include "care/CountedNoun.h"
#include "care/CsvExport.h"
#include "care/CsvImport.h"
#include "care/FleetReport.h"
#include "care/HtmlExport.h"
#include "care/NumberFind.h"
#include "care/OriginalRelink.h"
#include "care/RestoreAdvice.h"
#include "care/SessionSnapshot.h"
#include "care/StatisticsReport.h"
#include "storage/CollectionLock.h"
#include "storage/CollectionStatistics.h"
#include "storage/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

namespace CareJobs {

// Made at first use and shared by the jobs and the classes they hand it to, so that their lines
// pass through one buffer and keep their order.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Has a buffer of its own, so its lines have no fixed order against those of out().
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

namespace {

// Answers false after reporting the reason. It never begins a collection; that is left to
// openOrMakeCollection().
bool openCollection(bool readOnly)
{
    // Asked before opening, since SQLite creates a missing file when it opens one for writing, and
    // a mistyped folder would end up with an empty database.
    if (!QFileInfo(Database::FilePath).isFile()) {
        err() << QObject::tr("Keine Sammlung in %1.").arg(QDir::currentPath()) << '\n'
              << QObject::tr("Dort fehlt %1. Bitte den Ordnernamen prüfen; eine neue Sammlung legt der Start des "
                             "Fensters an: ravo-app %2")
                     .arg(QDir::cleanPath(Database::FilePath), QDir::currentPath())
              << '\n';
        return false;
    }
    const QString error = Database::openForCare(readOnly);
    if (error.isEmpty())
        return true;
    err() << QObject::tr("Die Datenbank %1 kann nicht geöffnet werden: %2").arg(Database::FilePath, error) << '\n';
    return false;
}

// The window holds this lock while it is open; a job that writes waits for
// nothing and changes nothing under it.
bool lockCollection(CollectionLock& lock)
{
    if (lock.tryLock())
        return true;
    // The causes are asked from the most particular to the most general: no ordinary file, another
    // machine, another process here. What remains is that the lock file could not be made.
    const QString host = lock.foreignHost();
    if (lock.isNotAFile())
        err() << QObject::tr("%1 ist keine gewöhnliche Datei (ein Ordner, eine Verknüpfung oder ein Gerät); dort "
                             "hält das Programm fest, dass die Sammlung geöffnet ist. Nichts geändert; bitte "
                             "entfernen und noch einmal versuchen.")
                     .arg(lock.lockPath())
              << '\n';
    else if (!host.isEmpty())
        err() << QObject::tr("Die Sammlung in %1 ist auf dem Rechner %2 geöffnet. Bitte das Fenster dort "
                             "schliessen; läuft das Programm dort nicht mehr, übernimmt das Fenster hier die Sperre "
                             "auf Nachfrage.")
                     .arg(lock.dataFolder(), host)
              << '\n';
    else if (lock.isHeldElsewhere())
        err() << QObject::tr("Die Sammlung in %1 ist gerade im Programm geöffnet. Bitte das Fenster schliessen "
                             "und noch einmal versuchen.")
                     .arg(lock.dataFolder())
              << '\n';
    else
        err() << QObject::tr("Die Sperrdatei in %1 kann nicht angelegt werden.").arg(lock.dataFolder()) << '\n';
    return false;
}

// The one job that may begin a collection: ./Data first, as the lock lives
// there, then the database with its tables and the picture folders.
bool openOrMakeCollection(CollectionLock& lock)
{
    // Noted before anything is created, because the later steps depend on whether the database was
    // there at the start.
    const bool present = QFileInfo(Database::FilePath).isFile();
    if (!present && !QDir().mkpath("./Data/Pictures/AuxFolder")) {
        err() << QObject::tr("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::current().absoluteFilePath("Data"))
              << '\n';
        return false;
    }
    // The lock comes before the database is opened or made. A missing database skips
    // openCollection(), which would refuse it.
    if (!lockCollection(lock) || (present && !openCollection(false)))
        return false;
    // A first run killed at its start may have left the file without tables.
    const QString error = present ? Database::completeTablesForCare() : Database::makeForCare();
    if (!error.isEmpty())
        err() << QObject::tr("Die Datenbank %1 kann nicht angelegt werden: %2").arg(Database::FilePath, error) << '\n';
    return error.isEmpty();
}

// The heading is printed with the first original not found, so nothing appears when all were
// found.
void listNotFound(const OriginalRelink& relink, const QList<OriginalRelink::Move>& moves)
{
    bool first = true;
    for (const OriginalRelink::Move& move : moves) {
        if (move.found)
            continue;
        if (first)
            out() << QObject::tr("Nicht unter %1 gefunden:").arg(relink.newFolder()) << '\n';
        first = false;
        out() << "  " << move.place << ": " << move.from << '\n';
    }
}

// The rows are rewritten only after a snapshot of the database as it was.
int applyRelink(OriginalRelink& relink, const QList<OriginalRelink::Move>& moves, int found)
{
    QString error;
    // With nothing found no snapshot is written and the empty path is intended; only with found
    // above 0 does an empty path mean failure, and then the rows stay as they are.
    const QString snapshot = found > 0 ? SessionSnapshot().write(&error) : QString();
    if (found > 0 && snapshot.isEmpty()) {
        err() << QObject::tr("Fehler: Der Schnappschuss vor dem Umschreiben kann nicht geschrieben werden: %1; "
                             "nichts umgeschrieben.")
                     .arg(error)
              << '\n';
        return Problems;
    }
    if (!relink.apply(moves, &error)) {
        err() << QObject::tr("Fehler: nichts umgeschrieben: %1").arg(error) << '\n';
        return Problems;
    }
    if (!snapshot.isEmpty())
        out() << QObject::tr("Schnappschuss vorher: %1").arg(QDir::cleanPath(snapshot)) << '\n';
    // found must be the count of moves marked as found: 12 moves with 9 found print 9 rewritten
    // and 3 unchanged.
    out() << QObject::tr("%1 umgeschrieben, %2 unverändert.")
                 .arg(countedNoun(found, QObject::tr("Bild"), QObject::tr("Bilder")))
                 .arg(moves.size() - found)
          << '\n';
    return Success;
}

}

// Reads only and takes no lock, so it can also run while the window is open.
int check(bool json)
{
    if (!openCollection(true))
        return Problems;
    const CheckReport report = CollectionCheck(QSqlDatabase::database()).run();
    if (json)
        out() << QString::fromUtf8(report.toJson(QDir::current().absolutePath()));
    else
        out() << CheckReportText::of(report);
    // A check that ran through still returns Problems if its report is not clean.
    return report.clean() ? Success : Problems;
}

int repair()
{
    CollectionLock lock;
    // Opening comes first, so that a wrong folder is reported as a missing collection and not as a
    // lock that cannot be made.
    if (!openCollection(false) || !lockCollection(lock))
        return Problems;
    // Called before the repair starts, so that it covers the repair's first commit too.
    Database::syncEveryCommit();
    return CollectionRepair(QSqlDatabase::database(), out()).run() ? Success : Problems;
}

// The collection itself is only read, hence no lock. An empty folder name from run() means that
// the backup failed.
int backup(const QString& targetDir)
{
    if (!openCollection(true))
        return Problems;
    const QString folder = CollectionBackup(QSqlDatabase::database(), out()).run(targetDir);
    if (folder.isEmpty())
        return Problems;
    out() << folder << '\n';
    return Success;
}

// The lock is let go before the check, which may take minutes on a large
// collection: a window opened meanwhile locks the restored Data.
int restore(const QString& backup)
{
    {
        CollectionLock lock;
        // The lock file lives in the Data folder, so without that folder there is nothing to lock
        // and the restore goes ahead.
        if (QFileInfo(lock.dataFolder()).isDir() && !lockCollection(lock))
            return Problems;
        if (!CollectionRestore(out(), err()).run(backup))
            return Problems;
    }
    out() << QObject::tr("Prüfung der wiederhergestellten Sammlung:") << '\n';
    // The check decides the result: a restore that succeeded still returns Problems if the
    // restored collection has faults.
    return check(false);
}

// Without apply this is a preview that opens read-only, takes no lock and ends by printing the
// command that would do the rewriting.
int relink(const QString& oldFolder, const QString& newFolder, bool apply)
{
    CollectionLock lock;
    if (!openCollection(!apply) || (apply && !lockCollection(lock)))
        return Problems;
    OriginalRelink relink(QSqlDatabase::database(), oldFolder, newFolder);
    // Worked out once, so that the count, the list of missing originals and the rewriting rest on
    // the same moves.
    const QList<OriginalRelink::Move> moves = relink.moves();
    int found = 0;
    for (const OriginalRelink::Move& move : moves)
        found += move.found;
    // The noun carries its verb along to keep the German sentence right: "Bild hat sein" for one,
    // "Bilder haben ihr" for several.
    out() << QObject::tr("%1 Original unter %2; davon liegen %3 unter %4.")
                 .arg(countedNoun(moves.size(), QObject::tr("Bild hat sein"), QObject::tr("Bilder haben ihr")),
                     oldFolder, QString::number(found), newFolder)
          << '\n';
    listNotFound(relink, moves);
    if (apply)
        return applyRelink(relink, moves, found);
    // The folders are quoted for the shell, so that the command can be pasted even if a name
    // contains spaces.
    if (found > 0)
        out() << QObject::tr("Zum Umschreiben: ravo-app %1 --relink %2 %3 --apply")
                     .arg(RestoreAdvice::shellQuoted(QDir::currentPath()),
                         RestoreAdvice::shellQuoted(relink.oldFolder()), RestoreAdvice::shellQuoted(relink.newFolder()))
              << '\n';
    return Success;
}

int exportCsv(const QString& fileName, const QString& separator)
{
    if (!openCollection(true))
        return Problems;
    QString error;
    // separator needs at least one character; only the first is used. A negative result is an
    // error, while 0 is a valid export of no entries.
    const int written = CsvExport(QSqlDatabase::database(), separator.at(0)).write(fileName, &error);
    if (written < 0) {
        err() << QObject::tr("Fehler: %1 kann nicht geschrieben werden: %2").arg(fileName, error) << '\n';
        return Problems;
    }
    out() << QObject::tr("%1 nach %2 geschrieben.")
                 .arg(countedNoun(written, QObject::tr("Eintrag"), QObject::tr("Einträge")), fileName)
          << '\n';
    return Success;
}

int exportHtml(const QString& dir)
{
    if (!openCollection(true))
        return Problems;
    QString error;
    // Kept as a named object because it is asked for the missing pictures after writing.
    HtmlExport gallery(QSqlDatabase::database());
    const int pages = gallery.write(dir, &error);
    if (pages < 0) {
        err() << QObject::tr("Fehler: %1").arg(error) << '\n';
        return Problems;
    }
    out() << QObject::tr("%1 nach %2 geschrieben; Anfang: %3")
                 .arg(countedNoun(pages, QObject::tr("Seite"), QObject::tr("Seiten")), dir,
                     QDir(dir).absoluteFilePath("index.html"))
          << '\n';
    // Missing pictures are only reported; the export still returns Success.
    const int missing = gallery.missingPictures();
    if (missing == 1)
        out() << QObject::tr("1 Bild fehlt in der Galerie: nicht da, nicht unter Data/Pictures oder kein Bild.")
              << '\n';
    else if (missing > 1)
        out() << QObject::tr("%1 Bilder fehlen in der Galerie: nicht da, nicht unter Data/Pictures oder keine Bilder.")
                     .arg(missing)
              << '\n';
    return Success;
}

// Reads the file first, then either previews the import or applies it. With apply it may begin a
// new collection.
int importCsv(const QString& fileName, bool apply)
{
    CsvImport import(out());
    QString error;
    // Done before any lock or folder is made, so that an unreadable file leaves the current folder
    // as it was.
    if (!import.read(fileName, &error)) {
        err() << QObject::tr("Fehler: %1").arg(error) << '\n';
        return Problems;
    }
    CollectionLock lock;
    const bool present = QFileInfo(Database::FilePath).isFile();
    // Applying opens or makes the collection under the lock. A preview opens an existing one
    // read-only and goes on without a database if there is none.
    if (apply ? !openOrMakeCollection(lock) : present && !openCollection(true))
        return Problems;
    if (apply)
        Database::syncEveryCommit();
    // The preview is told whether a collection is open, since it also runs without one.
    if (!(apply ? import.apply(&error) : import.preview(present, &error))) {
        err() << QObject::tr("Fehler: %1").arg(error) << '\n';
        return Problems;
    }
    // An import that went through still returns Problems if allGood() is false.
    return import.allGood() ? Success : Problems;
}

int find(const QString& typed, bool json)
{
    if (!openCollection(true))
        return Problems;
    NumberFind find(typed);
    QString error;
    if (!find.run(&error)) {
        err() << QObject::tr("Fehler: die Nummern können nicht gelesen werden: %1").arg(error) << '\n';
        return Problems;
    }
    out() << (json ? QString::fromUtf8(find.json()) : find.text());
    // The text or JSON is printed even without a hit; the return value tells a script whether
    // anything was found.
    return find.found() ? Success : Problems;
}

int fleet(bool json)
{
    if (!openCollection(true))
        return Problems;
    const FleetOverview overview = FleetOverview::read();
    // The error travels inside the result, so it must be asked before anything is printed;
    // otherwise a failed read would be reported as a fleet.
    if (!overview.error.isEmpty()) {
        err() << QObject::tr("Fehler: der Bestand kann nicht gelesen werden: %1").arg(overview.error) << '\n';
        return Problems;
    }
    out() << (json ? QString::fromUtf8(FleetReport::json(overview)) : FleetReport::text(overview));
    return Success;
}

int stats(bool json)
{
    if (!openCollection(true))
        return Problems;
    const CollectionStatistics statistics = CollectionStatistics::read(0);
    // As in fleet(), a failed read ends here, so that no figures from it reach the output.
    if (!statistics.error.isEmpty()) {
        err() << QObject::tr("Fehler: die Datenbank verweigert das Lesen: %1").arg(statistics.error) << '\n';
        return Problems;
    }
    out() << (json ? QString::fromUtf8(StatisticsReport::json(statistics)) : StatisticsReport::text(statistics));
    return Success;
}

}
