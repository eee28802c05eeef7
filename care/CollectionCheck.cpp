/*
 * Compares what the database says with what lies on disk and gathers every deviation in a
 * CheckReport, without changing either. run() calls the single checks one after another; each
 * appends to the findings list of its kind, and reads that fail go into the shared readErrors. The
 * integrity text and these errors together decide whether the search for orphan copies may run, so
 * that search comes last. The report then answers counts, labels, remedies and JSON from the
 * gathered lists, with Kind as the index that ties them together.
 */
#include "care/CollectionCheck.h"

#include "care/TerminalProgress.h"

#include "pictures/ImageFile.h"
#include "pictures/PicturesRoot.h"
#include "pictures/ResolvedPath.h"
#include "storage/CareStatements.h"
#include "storage/FleetStore.h"
#include "storage/SeenDate.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

enum class CopyState { Sound, Missing, Unreadable };

// Originals are compared as spelled, cleaned: a link to an original is
// a file of the user's, not the program's.
QString fileKey(const QString& path)
{
    // In the working directory /s, "x/../b.jpg" and "/s/b.jpg" both become "/s/b.jpg"; symbolic
    // links are not followed.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A full decode would cost seconds per thousand copies; an eighth-size
// decode still reads every byte of a JPEG, so a cut-off or broken one fails.
bool decodes(const QString& path)
{
    const QSize size = ImageFile::size(path);
    if (!size.isValid())
        return false;
    // 1600x1200 is read as 200x150. A 3x2 picture would round to 0x0, so each edge is held at 1 or
    // more.
    return !ImageFile::read(path, (size / 8).expandedTo(QSize(1, 1))).isNull();
}

// Runs on the pool's threads, one copy each.
CopyState copyState(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a link that leads nowhere. Such a link still
    // occupies the place, so it counts as unreadable, as does a folder of that name.
    if (!info.exists() && !info.isSymLink())
        return CopyState::Missing;
    return info.isFile() && decodes(path) ? CopyState::Sound : CopyState::Unreadable;
}

// As the window shows a date; one that is not a date as it is stored.
QString shownDate(const QVariant& value)
{
    const QDate date = SeenDate::parsed(value);
    // The fallback also lets ordinary text pass unchanged, which windowPlace() relies on when it
    // sends the place through here.
    return date.isValid() ? date.toString("dd.MM.yyyy") : value.toString();
}

// What the user finds in the window, from the group down to the place;
// the parts a row lacks are left out.
QString windowPlace(
    const QVariant& group, const QVariant& series, const QVariant& number, const QVariant& date, const QVariant& place)
{
    // Callers pass {} for a part they do not have; that is a null value and drops out. Group "E"
    // and number "5" alone give "Gruppe E, Nummer 5".
    QStringList parts;
    if (!group.isNull())
        parts << QObject::tr("Gruppe %1").arg(group.toString());
    if (!series.isNull())
        parts << QObject::tr("Baureihe %1").arg(series.toString());
    if (!number.isNull())
        parts << QObject::tr("Nummer %1").arg(number.toString());
    for (const QVariant& part : { date, place })
        if (!part.toString().isEmpty())
            parts << shownDate(part);
    return parts.join(", ");
}

QJsonValue jsonValue(const QVariant& value)
{
    // Integers stay JSON numbers, so ids can be compared with the "id" keys; what is neither an
    // integer nor null goes out as text.
    if (value.userType() == QMetaType::LongLong || value.userType() == QMetaType::Int)
        return value.toLongLong();
    if (value.isNull())
        return QJsonValue::Null;
    return value.toString();
}

// Every object of a list has the same keys: the row's id where the kind
// has rows, the path where it has one, and its one named value.
QJsonObject jsonItem(CheckReport::Kind kind, const Finding& finding)
{
    QJsonObject item;
    // Findings in these two kinds come from the disk and carry -1 as id, which must not look like
    // a row.
    if (kind != CheckReport::OrphanCopies && kind != CheckReport::LinkedFolders)
        item.insert("id", finding.id);
    if (kind != CheckReport::BadDates && kind != CheckReport::DanglingEntries && kind != CheckReport::DanglingSeries
        && kind != CheckReport::DanglingFleet && kind != CheckReport::BadSettings)
        item.insert("path", finding.path);
    // Here field is data, the name of a column or setting, and needs a key of its own. For other
    // kinds field itself is the key: a duplicate gives "same_as": 12, a linked folder "target":
    // its path.
    if (kind == CheckReport::BadDates || kind == CheckReport::BadSettings) {
        item.insert(kind == CheckReport::BadDates ? "column" : "name", finding.field);
        item.insert("value", jsonValue(finding.value));
    } else if (!finding.field.isEmpty()) {
        item.insert(finding.field, jsonValue(finding.value));
    }
    return item;
}

// A read that stops on an error (a damaged page) looks like one that ran
// out of rows; only lastError() tells them apart, so every read is noted
// in the report when it did not reach its end.
template <typename Each> void forEachRow(const QSqlDatabase& db, const QString& sql, CheckReport& report, Each each)
{
    QSqlQuery query(db);
    // The rows are read once from front to back, so the driver need not keep the ones already
    // passed.
    query.setForwardOnly(true);
    if (query.exec(sql))
        while (query.next())
            each(query);
    // Reached after a failed exec() as well as after a read that broke off. Rows delivered before
    // the error have already been handled by each.
    if (query.lastError().isValid())
        report.readErrors << QString("%1 (%2)").arg(query.lastError().text(), sql);
}

}

// One row of SelectPictures, filled by position: id, copy and original are columns 0 to 2, and
// where is made from columns 3 to 7.
struct CollectionCheck::PictureRow {
    qint64 id;
    QString copy;
    QString original;
    QString where;
};

const char* CheckReport::key(Kind kind)
{
    // Indexed by Kind, so a new kind needs its key at the same position; a forgotten one at the
    // end would leave a null pointer. Programs that read the JSON depend on these names.
    static const char* const keys[KindCount] = { "missing_copies", "unreadable_copies", "orphan_copies",
        "missing_originals", "bad_dates", "dangling_pictures", "dangling_entries", "dangling_series", "dangling_fleet",
        "missing_group_pictures", "duplicate_originals", "bad_settings", "linked_folders" };
    return keys[kind];
}

QString CheckReport::label(Kind kind)
{
    // There is no default branch, so the compiler can warn when a new kind lacks its label.
    // KindCount is only the number of kinds and gets an empty text.
    switch (kind) {
    case MissingCopies:
        return QObject::tr("Kopie fehlt");
    case UnreadableCopies:
        return QObject::tr("Kopie unlesbar");
    case OrphanCopies:
        return QObject::tr("Kopie ohne Bild-Eintrag");
    case MissingOriginals:
        return QObject::tr("Original fehlt");
    case BadDates:
        return QObject::tr("Datum ungültig");
    case DanglingPictures:
        return QObject::tr("Bild ohne Eintrag");
    case DanglingEntries:
        return QObject::tr("Eintrag ohne Baureihe");
    case DanglingSeries:
        return QObject::tr("Baureihe ohne Gruppe");
    case DanglingFleet:
        return QObject::tr("Bestandsnummer ohne Baureihe");
    case MissingGroupPictures:
        return QObject::tr("Gruppenbild fehlt");
    case DuplicateOriginals:
        return QObject::tr("Original doppelt importiert");
    case BadSettings:
        return QObject::tr("Einstellung ausserhalb des Bereichs");
    case LinkedFolders:
        return QObject::tr("Bilderordner ist ein Verweis, bleibt unberührt");
    case KindCount:
        break;
    }
    return QString();
}

int CheckReport::findingCount() const
{
    int count = 0;
    for (const QList<Finding>& list : findings)
        count += list.size();
    return count;
}

int CheckReport::mendableCount() const
{
    int count = 0;
    // Counted finding by finding, since one kind can hold both: a missing copy is mendable only
    // where mayRemake() agrees.
    for (const QList<Finding>& list : findings)
        count += std::count_if(list.begin(), list.end(), [](const Finding& finding) { return finding.mendable; });
    return count;
}

bool CheckReport::clean() const
{
    // No findings are not enough: after a read error the lists may be short simply because rows
    // were not seen.
    return orphansKnown() && findingCount() == 0;
}

bool CheckReport::orphansKnown() const
{
    // A row that could not be read may name a copy, and that copy would then look like an orphan
    // and be offered to the repair for moving.
    return integrity == "ok" && readErrors.isEmpty();
}

// Makes control characters visible, so that a file name can neither break a line nor steer the
// terminal: a line break becomes \x0a, an escape \x1b. The backslash is doubled, so a name that
// really contains the characters \x0a stays distinguishable. Letters such as "ä" (0xe4) pass
// unchanged.
QString CheckReport::escaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code == '\\')
            result += "\\\\";
        else if (code < 0x20 || (code >= 0x7f && code < 0xa0))
            result += QString("\\x%1").arg(code, 2, 16, QChar('0'));
        else
            result += c;
    }
    return result;
}

// Told once per kind, in the heading of its section, so the wording has to cover mendable and
// other findings alike. It describes what --repair does and has to change together with it.
QString CheckReport::remedy(Kind kind)
{
    switch (kind) {
    case MissingCopies:
    case UnreadableCopies:
        return QObject::tr("--repair erstellt sie aus dem Original neu. Wo auch das Original fehlt: das Bild im "
                           "Fenster löschen und neu importieren.");
    case OrphanCopies:
        return QObject::tr("--repair verschiebt sie nach ./Data/Pictures/Verwaist; dort löschen, was nicht mehr "
                           "gebraucht wird.");
    case MissingOriginals:
        return QObject::tr("--repair ändert daran nichts, die Kopien im Fenster bleiben. Ist ein Ordner umgezogen, "
                           "folgt ihm ravo-app --relink ALT NEU.");
    case BadDates:
        return QObject::tr("--repair ändert daran nichts: den Eintrag im Fenster öffnen und das Datum neu setzen.");
    case DanglingPictures:
    case DanglingEntries:
    case DanglingSeries:
    case DanglingFleet:
        return QObject::tr("Im Fenster nicht zu sehen; --repair lässt sie, damit nichts verloren geht. Eine "
                           "Sicherung in Data/Sicherung hat das Fehlende vielleicht noch.");
    case MissingGroupPictures:
        return QObject::tr("--repair ändert daran nichts: die Gruppe im Fenster bearbeiten und ein Bild wählen.");
    case DuplicateOriginals:
        return QObject::tr("--repair ändert daran nichts; war der zweite Import ein Versehen, das Bild im Fenster "
                           "löschen.");
    case BadSettings:
        return QObject::tr("--repair setzt sie auf ihren Standardwert zurück.");
    case LinkedFolders:
        return QObject::tr("--repair lässt ihn unberührt; soll sein Inhalt zur Sammlung gehören, den Ordner selbst "
                           "an diese Stelle verschieben.");
    case KindCount:
        break;
    }
    return QString();
}

QByteArray CheckReport::toJson(const QString& collection) const
{
    QJsonObject object;
    QJsonObject counts;
    object.insert("format", 1);
    object.insert("collection", collection);
    object.insert("integrity", integrity);
    object.insert("read_errors", QJsonArray::fromStringList(readErrors));
    counts.insert("read_errors", readErrors.size());
    // Tells an empty orphan list that was searched from one that was not.
    object.insert("orphan_copies_checked", orphansKnown());
    // Each kind gets its list and its count even when empty, so a reader can rely on the keys
    // being there.
    for (int kind = 0; kind < KindCount; ++kind) {
        QJsonArray list;
        for (const Finding& finding : findings[kind])
            list.append(jsonItem(Kind(kind), finding));
        object.insert(key(Kind(kind)), list);
        counts.insert(key(Kind(kind)), list.size());
    }
    object.insert("counts", counts);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// The connection has to be the default one, because checkDanglingFleet() reads through that and
// not through m_db.
CollectionCheck::CollectionCheck(const QSqlDatabase& db)
    : m_db(db)
{
}

const QList<SettingRange>& CollectionCheck::settingRanges()
{
    // The only settings that are checked; others pass whatever they hold. BG_COLOR may be 0 to 5,
    // so 6 is a finding.
    static const QList<SettingRange> ranges = {
        { "COLOR-SETTING", "BG_COLOR", 0, 5, 0 },
        { "QUERY-Type", "SingleOrMulti", 0, 1, 0 },
        { "QUERY-Type", "InclPictures", 0, 1, 0 },
        { "QUERY-Type", "Sort", 0, 2, 0 },
    };
    return ranges;
}

// remedy() spells this name out in its text, so the two must change together.
QString CollectionCheck::orphanFolderName()
{
    return "Verwaist";
}

// A new copy needs an original that is there as a file and a place that may be written: not one
// taken by a folder, not in the folder of moved-away orphans, and inside what PicturesRoot holds.
// A broken link in that place does not stand in the way here.
bool CollectionCheck::mayRemake(const QString& copy, const QString& original)
{
    const QFileInfo info(copy);
    return !original.isEmpty() && QFileInfo(original).isFile() && !info.isDir()
        && info.dir().dirName() != orphanFolderName() && PicturesRoot::holds(copy);
}

CheckReport CollectionCheck::run() const
{
    CheckReport report;
    // Has to come first: integrity() takes any entry in readErrors for its own failure, and an
    // error from another check would pass for a damaged database.
    report.integrity = integrity(report);
    checkPictures(report);
    checkDates(report);
    checkDangling(report);
    checkDanglingFleet(report);
    checkGroupPictures(report);
    checkSettings(report);
    checkFolders(report);
    // Has to come last: it trusts the names it reads only if no check before it left a read error.
    checkCopyFiles(report);
    return report;
}

QString CollectionCheck::integrity(CheckReport& report) const
{
    QStringList lines;
    forEachRow(
        m_db, CareStatements::Integrity, report, [&](const QSqlQuery& row) { lines << row.value(0).toString(); });
    // The error takes the place of SQLite's answer, so the text cannot be "ok" after a failed
    // read.
    if (!report.readErrors.isEmpty())
        return report.readErrors.constFirst();
    // A sound database answers with the single line "ok"; otherwise each problem has a line of its
    // own.
    return lines.join("\n");
}

QList<CollectionCheck::PictureRow> CollectionCheck::pictureRows(CheckReport& report) const
{
    QList<PictureRow> rows;
    forEachRow(m_db, QString(CareStatements::Check::SelectPictures).arg(CareStatements::Check::EntryJoins), report,
        [&](const QSqlQuery& row) {
            rows.append({ row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                windowPlace(row.value(3), row.value(4), row.value(5), row.value(6), row.value(7)) });
        });
    return rows;
}

// The copies are decoded side by side on every core: on a collection of
// tens of thousands they are nearly all of the check's time.
void CollectionCheck::checkPictures(CheckReport& report) const
{
    const QList<PictureRow> rows = pictureRows(report);
    QStringList copies;
    for (const PictureRow& row : rows)
        copies << row.copy;
    const QFuture<CopyState> decoding = QtConcurrent::mapped(copies, copyState);
    TerminalProgress(QObject::tr("Kopien prüfen"), copies.size()).follow(decoding);
    // Waits for the remaining copies. The results keep the order of copies, which is the order of
    // rows, so one index serves both lists.
    const QList<CopyState> states = decoding.results();
    // Points into rows, which therefore must not change while the map is in use.
    QHash<QString, const PictureRow*> firstImport;
    for (int i = 0; i < rows.size(); ++i) {
        const PictureRow& row = rows.at(i);
        if (states.at(i) != CopyState::Sound)
            report
                .findings[states.at(i) == CopyState::Missing ? CheckReport::MissingCopies
                                                             : CheckReport::UnreadableCopies]
                .append({ row.id, row.copy, {}, {}, row.where, {}, mayRemake(row.copy, row.original) });
        // Without an original there is nothing to look for, and two rows with an empty path would
        // count as duplicates of each other.
        if (row.original.isEmpty())
            continue;
        if (!QFileInfo::exists(row.original))
            report.findings[CheckReport::MissingOriginals].append({ row.id, row.original, {}, {}, row.where });
        const QString key = fileKey(row.original);
        // Only the first row is entered, so with rows 3, 7 and 9 on one original, 7 and 9 are both
        // reported as "same_as" 3 and row 3 is not. A missing original takes part too and can
        // yield both findings.
        if (const PictureRow* first = firstImport.value(key))
            report.findings[CheckReport::DuplicateOriginals].append({ row.id, row.original, "same_as", first->id,
                row.where, QObject::tr("schon bei %1").arg(first->where) });
        else
            firstImport.insert(key, &row);
    }
}

// A folder of ./Data/Pictures that is a link leads out of the collection
// (or into it twice); nothing in it is the repair's to move.
void CollectionCheck::checkFolders(CheckReport& report) const
{
    // Looks at the folders directly below, the same level that checkCopyFiles() searches and where
    // it passes over these links.
    const QDir pictures(PicturesRoot::name());
    for (const QFileInfo& folder : pictures.entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name))
        if (folder.isSymLink())
            report.findings[CheckReport::LinkedFolders].append(
                { -1, QString("%1/%2").arg(PicturesRoot::name(), folder.fileName()), "target", folder.symLinkTarget(),
                    {}, QObject::tr("verweist auf %1").arg(folder.symLinkTarget()) });
}

// Every file in a real folder below ./Data/Pictures that neither a picture
// row nor a group names. Row and file are the same when they resolve to
// one path, however the row spells it.
void CollectionCheck::checkCopyFiles(CheckReport& report) const
{
    QSet<QString> named;
    for (const char* sql : { CareStatements::Check::SelectCopyPaths, CareStatements::Check::SelectGroupCopyPaths })
        forEachRow(
            m_db, sql, report, [&](const QSqlQuery& row) { named.insert(ResolvedPath::of(row.value(0).toString())); });
    // Asked after the two reads above, as they can fail too. With an incomplete set, copies in use
    // would be reported as orphans and marked mendable.
    if (!report.orphansKnown())
        return;
    const QDir pictures(PicturesRoot::name());
    const QStringList folders = pictures.entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        const QString folderPath = QString("%1/%2").arg(PicturesRoot::name(), folder);
        // What lies in the orphan folder was already moved there; reporting it again would keep
        // the check from ever coming out without findings.
        if (folder == orphanFolderName() || !PicturesRoot::isRealFolder(folderPath))
            continue;
        const QDir dir(folderPath);
        // Hidden and System bring in files that a plain listing leaves out, links that lead
        // nowhere among them. Folders further down are not entered.
        for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            const QString path = QString("%1/%2").arg(folderPath, file);
            if (!named.contains(ResolvedPath::of(path)))
                report.findings[CheckReport::OrphanCopies].append({ -1, path, {}, {}, {}, {}, true });
        }
    }
}

void CollectionCheck::checkDates(CheckReport& report) const
{
    forEachRow(m_db, QString(CareStatements::Check::SelectDates).arg(CareStatements::Check::EntryJoins), report,
        [&](const QSqlQuery& row) {
            const qint64 id = row.value(0).toLongLong();
            // The date is left out of the place, since the note already quotes it as stored.
            const QString where = windowPlace(row.value(3), row.value(4), row.value(5), {}, row.value(6));
            if (!SeenDate::isValid(row.value(1)))
                report.findings[CheckReport::BadDates].append({ id, {}, "locseendate", row.value(1), where,
                    QObject::tr("Datum \"%1\"").arg(row.value(1).toString()) });
            const QVariant start = row.value(2);
            // startdate may be null or empty without being a finding, while locseendate is judged
            // as it stands. One entry can give two findings, told apart by the column name.
            if (!start.isNull() && !start.toString().isEmpty() && !SeenDate::isValid(start))
                report.findings[CheckReport::BadDates].append(
                    { id, {}, "startdate", start, where, QObject::tr("erfasst am \"%1\"").arg(start.toString()) });
        });
}

void CollectionCheck::checkDangling(CheckReport& report) const
{
    // In all three reads the finding keeps the id of the row that is left over, and its value is
    // the id that leads nowhere; field names what that id should have pointed to.
    forEachRow(m_db, CareStatements::Check::DanglingPictures, report, [&](const QSqlQuery& row) {
        report.findings[CheckReport::DanglingPictures].append(
            { row.value(0).toLongLong(), row.value(1).toString(), "entry", row.value(2) });
    });
    forEachRow(m_db, CareStatements::Check::DanglingEntries, report, [&](const QSqlQuery& row) {
        report.findings[CheckReport::DanglingEntries].append({ row.value(0).toLongLong(), {}, "series", row.value(1),
            windowPlace({}, {}, row.value(2), row.value(3), row.value(4)) });
    });
    forEachRow(m_db, CareStatements::Check::DanglingSeries, report, [&](const QSqlQuery& row) {
        report.findings[CheckReport::DanglingSeries].append(
            { row.value(0).toLongLong(), {}, "group", row.value(1), windowPlace({}, row.value(2), {}, {}, {}) });
    });
}

// Read through the default connection, which is the check's.
void CollectionCheck::checkDanglingFleet(CheckReport& report) const
{
    QString error;
    for (const FleetNumber& row : FleetStore::danglingNumbers(&error))
        report.findings[CheckReport::DanglingFleet].append(
            { row.id, {}, "series", row.seriesId, windowPlace({}, {}, row.number, {}, {}) });
    // Joins the errors of the other reads, so a failure here also stops the orphan search.
    if (!error.isEmpty())
        report.readErrors << error;
}

void CollectionCheck::checkGroupPictures(CheckReport& report) const
{
    forEachRow(m_db, CareStatements::Check::SelectGroupPictures, report, [&](const QSqlQuery& row) {
        const QString path = row.value(1).toString();
        // An empty path means the group has no picture, which is no finding. Only the file's
        // presence is tested; it is not decoded.
        if (!path.isEmpty() && !QFileInfo(path).isFile())
            report.findings[CheckReport::MissingGroupPictures].append(
                { row.value(0).toLongLong(), path, {}, {}, windowPlace(row.value(2), {}, {}, {}, {}) });
    });
}

void CollectionCheck::checkSettings(CheckReport& report) const
{
    forEachRow(m_db, CareStatements::Check::SelectSettings, report, [&](const QSqlQuery& row) {
        const QString category = row.value(1).toString();
        const QString name = row.value(2).toString();
        for (const SettingRange& range : settingRanges()) {
            if (category != range.category || name != range.name)
                continue;
            bool isNumber = false;
            const int value = row.value(3).toString().toInt(&isNumber);
            // For Sort, with 0 to 2, "2" passes while "3", "abc" and an empty text are findings.
            // Text that is no number leaves value at 0, which would lie within the range, so
            // isNumber has to be asked as well.
            if (!isNumber || value < range.lowest || value > range.highest)
                report.findings[CheckReport::BadSettings].append(
                    { row.value(0).toLongLong(), {}, name, row.value(3), QObject::tr("Einstellung %1").arg(name),
                        QObject::tr("Wert %1").arg(row.value(3).toString()), true });
        }
    });
}
