/*
 * Runs a fresh CollectionCheck and works through three of its lists: missing copies are remade,
 * orphans moved aside and bad settings reset, while findings of other kinds are only counted. The
 * steps report through the shared stream and add to the counters printed in the closing line. A
 * failed step makes the result false but does not keep the later ones from being tried. The
 * findings are those taken at the start and are not refreshed in between, so nothing else should
 * change the collection during a run.
 */
#include "storage/CollectionRepair.h"

#include "storage/DurableFile.h"
#include "storage/PictureCopies.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Height comes before width here, and remakeCopy reads them by position as columns 1 and 2.
const char* SelectOriginal = "SELECT pictOrigPath, pictHeight, pictWidth FROM loc_picture WHERE id = :id";
const char* UpdateSize = "UPDATE loc_picture SET pictHeight = :height, pictWidth = :width WHERE id = :id";
const char* UpdateSetting = "UPDATE settings SET value = :value WHERE id = :id";
const char* PicturesFolder = "./Data/Pictures";

QString absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}

// The database object is a handle to the caller's connection, and the stream is held by reference,
// so it must outlive this object.
CollectionRepair::CollectionRepair(const QSqlDatabase& db, QTextStream& out)
    : m_db(db)
    , m_out(out)
{
}

bool CollectionRepair::run()
{
    const CheckReport report = CollectionCheck(m_db).run();
    bool ok = true;
    // The call stands before "&& ok" so that it is made even after an earlier failure; the other
    // way round, the first failure would skip the rest.
    for (const Finding& missing : report.findings[CheckReport::MissingCopies])
        ok = remakeCopy(missing) && ok;
    for (const Finding& orphan : report.findings[CheckReport::OrphanCopies])
        ok = moveOrphan(orphan) && ok;
    ok = resetSettings(report.findings[CheckReport::BadSettings]) && ok;
    // What no step here handles. With 10 findings, of which 2 are missing copies, 3 orphans and 1
    // a bad setting, 4 are left over.
    const int others = report.findingCount() - report.findings[CheckReport::MissingCopies].size()
        - report.findings[CheckReport::OrphanCopies].size() - report.findings[CheckReport::BadSettings].size();
    m_left += others;
    if (report.integrity != "ok") {
        m_out << QObject::tr("Die Datenbank ist beschädigt: %1").arg(report.integrity) << '\n';
        ++m_left;
    }
    m_out << QObject::tr("%1 behoben, %2 nicht behoben (--check zeigt sie).").arg(m_done).arg(m_left) << '\n';
    return ok;
}

// Only into an existing folder right below ./Data/Pictures: the path comes
// from the database and must not make the repair write anywhere else.
bool CollectionRepair::isCopyPath(const QString& path) const
{
    // For ./Data/Pictures/V/x.jpg the folder is V and its parent is Pictures, so the path passes.
    // ./Data/Pictures/x.jpg fails, since the parent of its folder is Data. Both sides are absolute
    // and cleaned, so ".." parts cannot hide where the path leads. The orphan folder is refused
    // because the check does not search it.
    const QFileInfo info(path);
    const QString folder = absolute(info.absolutePath());
    return QFileInfo(folder).isDir() && absolute(QFileInfo(folder).path()) == absolute(PicturesFolder)
        && QFileInfo(folder).fileName() != CollectionCheck::orphanFolderName();
}

bool CollectionRepair::remakeCopy(const Finding& missing)
{
    QSqlQuery row(m_db);
    row.prepare(SelectOriginal);
    row.bindValue(":id", missing.id);
    if (!row.exec() || !row.next()) {
        m_out
            << QObject::tr("Fehler: Bild %1 kann nicht gelesen werden: %2").arg(missing.id).arg(row.lastError().text())
            << '\n';
        return false;
    }
    const QString original = row.value(0).toString();
    // Nothing has been tried yet at this point, so the copy counts as left over and the result
    // stays true. False is kept for steps that went wrong.
    if (original.isEmpty() || !QFileInfo(original).isFile() || !isCopyPath(missing.path)) {
        m_out << QObject::tr("Nicht behoben: Kopie von Bild %1 fehlt (%2), das Original ist nicht da: %3")
                     .arg(missing.id)
                     .arg(missing.path, original)
              << '\n';
        ++m_left;
        return true;
    }
    const QImage copy = PictureCopies::fromOriginal(original);
    if (copy.isNull() || !PictureCopies::replace(copy, missing.path)) {
        m_out << QObject::tr("Fehler: Kopie von Bild %1 kann nicht aus %2 erstellt werden: %3")
                     .arg(missing.id)
                     .arg(original, missing.path)
              << '\n';
        return false;
    }
    // The stored size must describe the new copy, which can differ from the old one. The row is
    // written only when a side has changed, and only after the file has been put in place.
    if (copy.height() != row.value(1).toInt() || copy.width() != row.value(2).toInt()) {
        QSqlQuery update(m_db);
        update.prepare(UpdateSize);
        update.bindValue(":height", copy.height());
        update.bindValue(":width", copy.width());
        update.bindValue(":id", missing.id);
        if (!update.exec()) {
            m_out << QObject::tr("Fehler: Grösse von Bild %1: %2").arg(missing.id).arg(update.lastError().text())
                  << '\n';
            return false;
        }
    }
    m_out << QObject::tr("Kopie neu erstellt: Bild %1, %2 (aus %3)").arg(missing.id).arg(missing.path, original)
          << '\n';
    ++m_done;
    return true;
}

bool CollectionRepair::moveOrphan(const Finding& orphan)
{
    const QFileInfo info(orphan.path);
    // An orphan ./Data/Pictures/V/x.jpg goes to Verwaist/<today>/V/x.jpg below Pictures, so its
    // former folder can still be read from the new path.
    const QString folder = QString("%1/%2/%3/%4")
                               .arg(PicturesFolder, CollectionCheck::orphanFolderName(),
                                   QDate::currentDate().toString(Qt::ISODate), info.dir().dirName());
    QString target = folder + "/" + info.fileName();
    // Keeps an earlier orphan of the same name from being overwritten: x.jpg is followed by
    // x_2.jpg, then x_3.jpg. completeBaseName keeps inner dots, so a.b.jpg becomes a.b_2.jpg.
    for (int number = 2; QFileInfo::exists(target); ++number)
        target = QString("%1/%2_%3.%4").arg(folder, info.completeBaseName()).arg(number).arg(info.suffix());
    // The order matters: the target folder is made and its parent synced before the file leaves
    // its old place. The chain stops at the first failure, so the orphan stays where it was if the
    // folder could not be prepared.
    if (!QDir().mkpath(folder) || !DurableFile::syncFolder(QFileInfo(folder).path())
        || !DurableFile::move(orphan.path, target)) {
        m_out << QObject::tr("Fehler: %1 kann nicht nach %2 verschoben werden").arg(orphan.path, target) << '\n';
        return false;
    }
    m_out << QObject::tr("Verschoben: %1 nach %2").arg(orphan.path, target) << '\n';
    ++m_done;
    return true;
}

bool CollectionRepair::resetSettings(const QList<Finding>& settings)
{
    if (settings.isEmpty())
        return true;
    m_db.transaction();
    QSqlQuery update(m_db);
    update.prepare(UpdateSetting);
    for (const Finding& setting : settings) {
        // The name alone is enough to find the range, as the names in settingRanges are distinct.
        // A second category reusing a name would need a comparison of the category too.
        int fallback = 0;
        for (const SettingRange& range : CollectionCheck::settingRanges())
            if (setting.field == range.name)
                fallback = range.fallback;
        update.bindValue(":value", fallback);
        update.bindValue(":id", setting.id);
        if (!update.exec()) {
            m_out << QObject::tr("Fehler: Einstellung %1: %2").arg(setting.field, update.lastError().text()) << '\n';
            // Undoes the settings already updated in this loop, so they change together or not at
            // all.
            m_db.rollback();
            return false;
        }
    }
    if (!m_db.commit()) {
        m_out << QObject::tr("Fehler: Einstellungen: %1").arg(m_db.lastError().text()) << '\n';
        return false;
    }
    // Reported and counted only after the commit, so the output does not claim a reset that was
    // rolled back. The value shown is the old one from the check.
    for (const Finding& setting : settings) {
        m_out << QObject::tr("Einstellung zurückgesetzt: %1 (war %2)").arg(setting.field, setting.value.toString())
              << '\n';
        ++m_done;
    }
    return true;
}
