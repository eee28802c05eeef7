/*
 * Mends the findings of a fresh check in a fixed order: copies that are missing or do not decode,
 * then orphans, then settings. run() takes the check's report, lets mayChange() refuse the whole
 * repair before anything is written, and hands the findings to the helpers, the settings as one
 * list. The helpers share the database connection, the text stream and m_done, which goes up by
 * one for a mended finding. Their bool says whether a step failed, not whether the finding was
 * mended; what is left over is the count of findings less m_done.
 */
#include "care/CollectionRepair.h"

#include "care/CheckReportText.h"
#include "care/CountedNoun.h"
#include "care/RestoreAdvice.h"
#include "care/SessionSnapshot.h"
#include "pictures/DurableFile.h"
#include "pictures/PictureCopies.h"
#include "pictures/PicturesRoot.h"
#include "storage/CareStatements.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString escaped(const QString& text)
{
    return CheckReport::escaped(text);
}

QString orphanFolder()
{
    return QString("%1/%2").arg(PicturesRoot::name(), CollectionCheck::orphanFolderName());
}

// Folder by folder below ./Data/Pictures, each one there already a real
// folder or made as one: mkpath() would follow a link and make the rest
// wherever it leads.
bool makeRealFolders(const QString& relative)
{
    // The walk starts at the pictures folder, which is not itself tested here. For
    // Verwaist/<date>/Ferien it handles three folders from the outside in, since mkdir() makes one
    // level and needs the parent to be there. Folders made before a failure stay.
    QString path = PicturesRoot::name();
    for (const QString& name : relative.split('/')) {
        path += "/" + name;
        const QFileInfo folder(path);
        // isSymLink() is needed beside exists(), which looks through a link: a link to a folder
        // would pass as a folder, and a link to nothing would seem to be a free name.
        if (folder.isSymLink() || (folder.exists() && !folder.isDir()))
            return false;
        if (!folder.exists() && !QDir().mkdir(path))
            return false;
    }
    return true;
}

}

// A copied QSqlDatabase refers to the same connection, so the transaction in resetSettings() runs
// on the caller's connection. out is kept as a reference and has to outlive this object.
CollectionRepair::CollectionRepair(const QSqlDatabase& db, QTextStream& out)
    : m_db(db)
    , m_out(out)
{
}

bool CollectionRepair::run()
{
    // m_done starts at 0 with the object and is not set back here, so one object serves one run.
    const CheckReport report = CollectionCheck(m_db).run();
    if (!mayChange(report))
        return false;
    bool ok = true;
    // The helper stands to the left of &&: with ok first, one failed copy would keep the remaining
    // ones from being tried.
    for (const CheckReport::Kind kind : { CheckReport::MissingCopies, CheckReport::UnreadableCopies })
        for (const Finding& copy : report.findings[kind])
            ok = remakeCopy(copy) && ok;
    for (const Finding& orphan : report.findings[CheckReport::OrphanCopies])
        ok = moveOrphan(orphan) && ok;
    ok = resetSettings(report.findings[CheckReport::BadSettings]) && ok;
    // Whatever was found and not mended is left, a failed step too.
    const int left = report.findingCount() - m_done;
    // With 5 findings and 3 mended, left is 2 and the last message is written; with 5 of 5 it is 0
    // and the second one.
    if (report.findingCount() == 0)
        m_out << QObject::tr("Nichts zu beheben.") << '\n';
    else if (left == 0)
        m_out << QObject::tr("%1 behoben.").arg(countedNoun(m_done, QObject::tr("Befund"), QObject::tr("Befunde")))
              << '\n';
    else
        m_out << QObject::tr("%1 behoben, %2 nicht behoben (--check zeigt sie).").arg(m_done).arg(left) << '\n';
    // A helper may return true for a finding it had to leave as it was; left is then above 0 and
    // the result is false all the same.
    return ok && left == 0;
}

// A check that could not read every row does not know which copies the
// rows name, and a damaged file may give wrong rows: any step could then
// move or overwrite a good copy.
bool CollectionRepair::mayChange(const CheckReport& report)
{
    QString reason;
    // Damage goes before read errors: with both, the message names the damage, and of several read
    // errors it names the first.
    if (report.integrity != "ok")
        reason = QObject::tr("Die Datenbank ist beschädigt. SQLite meldet:\n%1")
                     .arg(CheckReportText::shortened(report.integrity).chopped(1));
    else if (!report.readErrors.isEmpty())
        reason = QObject::tr("Die Datenbank kann nicht vollständig gelesen werden: %1")
                     .arg(escaped(report.readErrors.constFirst()));
    if (!reason.isEmpty()) {
        m_out << reason << '\n' << QObject::tr("Nichts geändert.") << '\n' << RestoreAdvice::text();
        return false;
    }
    // Tested before the first step, even when there are no orphans, so that no copy is remade in a
    // run that is then refused. A Verwaist that does not exist passes; makeRealFolders() makes it
    // when an orphan needs it.
    const QFileInfo orphans(orphanFolder());
    if (orphans.isSymLink() || (orphans.exists() && !orphans.isDir())) {
        m_out << QObject::tr("Nichts geändert: %1 ist kein Ordner, sondern ein Verweis oder eine Datei. Bitte "
                             "umbenennen, damit die Reparatur einen Ordner dieses Namens anlegen kann.")
                     .arg(orphanFolder())
              << '\n';
        return false;
    }
    return true;
}

// The original's path and the stored size are read from the row by its id, while the place to
// write is the path in the finding. False means that a step failed; true is also returned for a
// copy that cannot be remade for want of its original or a proper place.
bool CollectionRepair::remakeCopy(const Finding& missing)
{
    QSqlQuery row(m_db);
    row.prepare(CareStatements::Repair::SelectOriginal);
    row.bindValue(":id", missing.id);
    if (!row.exec() || !row.next()) {
        m_out << QObject::tr("Fehler: das Bild zu %1 kann nicht gelesen werden: %2")
                     .arg(escaped(missing.path), escaped(row.lastError().text()))
              << '\n';
        return false;
    }
    const QString original = row.value(0).toString();
    // Already escaped here, so the messages below use it as it is: a second pass would turn the
    // two characters that stand for a backslash into four.
    const QString copyName = escaped(missing.where.isEmpty() ? missing.path : missing.where);
    if (original.isEmpty() || !QFileInfo(original).isFile()) {
        m_out << QObject::tr("Nicht behoben: Kopie von %1 (%2), das Original ist nicht da: %3")
                     .arg(copyName, escaped(missing.path), escaped(original))
              << '\n';
        return true;
    }
    if (!CollectionCheck::mayRemake(missing.path, original)) {
        m_out << QObject::tr("Nicht behoben: Kopie von %1, %2 liegt nicht in einem Ordner von %3")
                     .arg(copyName, escaped(missing.path), PicturesRoot::name())
              << '\n';
        return true;
    }
    const QImage copy = PictureCopies::fromOriginal(original);
    // A null image stops the condition before replace(), so nothing is written over the old file
    // when the original gives no picture.
    if (copy.isNull() || !PictureCopies::replace(copy, missing.path)) {
        m_out << QObject::tr("Fehler: Kopie von %1 kann nicht aus %2 erstellt werden: %3")
                     .arg(copyName, escaped(original), escaped(missing.path))
              << '\n';
        return false;
    }
    // The columns come as original, height, width. The row is written when the new size differs
    // from the stored one; a NULL reads as 0 and so differs from the size of a real image.
    if (copy.height() != row.value(1).toInt() || copy.width() != row.value(2).toInt()) {
        QSqlQuery update(m_db);
        update.prepare(CareStatements::Repair::UpdateSize);
        update.bindValue(":height", copy.height());
        update.bindValue(":width", copy.width());
        update.bindValue(":id", missing.id);
        if (!update.exec()) {
            m_out
                << QObject::tr("Fehler: Grösse der Kopie von %1: %2").arg(copyName, escaped(update.lastError().text()))
                << '\n';
            return false;
        }
    }
    m_out << QObject::tr("Kopie neu erstellt: %1, %2 (aus %3)").arg(copyName, escaped(missing.path), escaped(original))
          << '\n';
    ++m_done;
    return true;
}

// Both ends are resolved: the orphan must lie in a real folder of
// ./Data/Pictures, and the folder it goes to must be made of real folders
// below Verwaist, so that no link carries a file in or out.
bool CollectionRepair::moveOrphan(const Finding& orphan)
{
    // For an orphan a.jpg in the folder Ferien, relative becomes Verwaist/<date>/Ferien: the last
    // folder name is kept, so that the user can still see where the file lay.
    const QFileInfo info(orphan.path);
    const QString relative = QString("%1/%2/%3")
                                 .arg(CollectionCheck::orphanFolderName(), QDate::currentDate().toString(Qt::ISODate),
                                     info.dir().dirName());
    const QString folder = QString("%1/%2").arg(PicturesRoot::name(), relative);
    // This comes before makeRealFolders(), so a refused orphan leaves no empty folders behind.
    if (!PicturesRoot::holds(orphan.path)) {
        m_out << QObject::tr("Nicht behoben: %1 liegt nicht in einem Ordner von %2")
                     .arg(escaped(orphan.path), PicturesRoot::name())
              << '\n';
        return true;
    }
    QString target = folder + "/" + info.fileName();
    // A taken name is numbered from 2: a.jpg, then a_2.jpg, then a_3.jpg. The link test is there
    // because exists() is false for a link that leads nowhere, though its name is taken.
    for (int number = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++number)
        target = QString("%1/%2_%3.%4").arg(folder, info.completeBaseName()).arg(number).arg(info.suffix());
    // The order matters: the folders must be there, and the entry of the innermost one synced in
    // its parent, before the file is moved into it.
    if (!makeRealFolders(relative) || !DurableFile::syncFolder(QFileInfo(folder).path())
        || !DurableFile::move(orphan.path, target)) {
        m_out
            << QObject::tr("Fehler: %1 kann nicht nach %2 verschoben werden").arg(escaped(orphan.path), escaped(target))
            << '\n';
        return false;
    }
    m_out << QObject::tr("Verschoben: %1 nach %2").arg(escaped(orphan.path), escaped(target)) << '\n';
    ++m_done;
    return true;
}

// The settings are changed all together or not at all: one failed update rolls back those before
// it. Messages and m_done wait until the commit has worked, so no setting is reported or counted
// that was then undone.
bool CollectionRepair::resetSettings(const QList<Finding>& settings)
{
    if (settings.isEmpty())
        return true;
    m_db.transaction();
    QSqlQuery update(m_db);
    update.prepare(CareStatements::Repair::UpdateSetting);
    for (const Finding& setting : settings) {
        int fallback = 0;
        for (const SettingRange& range : CollectionCheck::settingRanges())
            if (setting.field == range.name)
                fallback = range.fallback;
        // The statement is prepared once; binding again replaces the values of the round before.
        update.bindValue(":value", fallback);
        update.bindValue(":id", setting.id);
        if (!update.exec()) {
            m_out << QObject::tr("Fehler: Einstellung %1: %2")
                         .arg(escaped(setting.field), escaped(update.lastError().text()))
                  << '\n';
            m_db.rollback();
            return false;
        }
    }
    if (!m_db.commit()) {
        m_out << QObject::tr("Fehler: Einstellungen: %1").arg(escaped(m_db.lastError().text())) << '\n';
        return false;
    }
    for (const Finding& setting : settings) {
        m_out << QObject::tr("Einstellung zurückgesetzt: %1 (war %2)")
                     .arg(escaped(setting.field), escaped(setting.value.toString()))
              << '\n';
        ++m_done;
    }
    return true;
}
