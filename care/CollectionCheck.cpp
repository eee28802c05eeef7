#include "care/CollectionCheck.h"

#include "pictures/ImageFile.h"
#include "pictures/PicturesRoot.h"
#include "pictures/ResolvedPath.h"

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

namespace {

const char* SelectPictures = "SELECT id, pictAuxPath, pictOrigPath FROM loc_picture ORDER BY id";
const char* SelectGroupPictures = "SELECT id, pictPath FROM locomotive ORDER BY id";
const char* SelectDates = "SELECT id, locseendate, startdate FROM loc_seen ORDER BY id";
const char* SelectSettings = "SELECT id, category, name, value FROM settings ORDER BY id";
const char* DanglingPictures = "SELECT p.id, p.pictAuxPath, p.locpictureid FROM loc_picture p "
                               "LEFT JOIN loc_seen s ON s.id = p.locpictureid WHERE s.id IS NULL ORDER BY p.id";
const char* DanglingEntries = "SELECT e.id, e.locseenid FROM loc_seen e "
                              "LEFT JOIN loc_model m ON m.id = e.locseenid WHERE m.id IS NULL ORDER BY e.id";
const char* DanglingSeries = "SELECT m.id, m.locid FROM loc_model m "
                             "LEFT JOIN locomotive g ON g.id = m.locid WHERE g.id IS NULL ORDER BY m.id";

// Originals are compared as spelled, cleaned: a link to an original is
// a file of the user's, not the program's.
QString fileKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A full decode would cost seconds per thousand copies; an eighth-size
// decode still reads every byte of a JPEG, so a cut-off or broken one fails.
bool decodes(const QString& path)
{
    const QSize size = ImageFile::size(path);
    if (!size.isValid())
        return false;
    return !ImageFile::read(path, (size / 8).expandedTo(QSize(1, 1))).isNull();
}

bool isDate(const QVariant& value)
{
    const QString text = value.toString();
    return text.size() == 10 && QDate::fromString(text, Qt::ISODate).isValid();
}

QJsonValue jsonValue(const QVariant& value)
{
    if (value.userType() == QMetaType::LongLong || value.userType() == QMetaType::Int)
        return value.toLongLong();
    if (value.isNull())
        return QJsonValue::Null;
    return value.toString();
}

// The text report names the JSON fields in German; setting names and
// column names stay as they are stored.
QString fieldLabel(const QString& field)
{
    static const QHash<QString, QString> labels = { { "entry", QObject::tr("Eintrag") },
        { "series", QObject::tr("Baureihe") }, { "group", QObject::tr("Gruppe") },
        { "same_as", QObject::tr("wie Bild") }, { "target", QObject::tr("Ziel") } };
    return labels.value(field, field);
}

// A read that stops on an error (a damaged page) looks like one that ran
// out of rows; only lastError() tells them apart, so every read is noted
// in the report when it did not reach its end.
template <typename Each> void forEachRow(const QSqlDatabase& db, const char* sql, CheckReport& report, Each each)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(sql))
        while (query.next())
            each(query);
    if (query.lastError().isValid())
        report.readErrors << QString("%1 (%2)").arg(query.lastError().text(), QString::fromLatin1(sql));
}

}

const char* CheckReport::key(Kind kind)
{
    static const char* const keys[KindCount] = { "missing_copies", "unreadable_copies", "orphan_copies",
        "missing_originals", "bad_dates", "dangling_pictures", "dangling_entries", "dangling_series",
        "missing_group_pictures", "duplicate_originals", "bad_settings", "linked_folders" };
    return keys[kind];
}

QString CheckReport::label(Kind kind)
{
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

bool CheckReport::clean() const
{
    return orphansKnown() && findingCount() == 0;
}

bool CheckReport::orphansKnown() const
{
    return integrity == "ok" && readErrors.isEmpty();
}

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

QByteArray CheckReport::toJson() const
{
    QJsonObject object;
    object.insert("integrity", integrity);
    object.insert("read_errors", QJsonArray::fromStringList(readErrors));
    object.insert("orphan_copies_checked", orphansKnown());
    for (int kind = 0; kind < KindCount; ++kind) {
        QJsonArray list;
        for (const Finding& finding : findings[kind]) {
            QJsonObject item;
            if (finding.id >= 0)
                item.insert("id", finding.id);
            if (!finding.path.isEmpty())
                item.insert("path", finding.path);
            if (!finding.field.isEmpty())
                item.insert(finding.field, jsonValue(finding.value));
            list.append(item);
        }
        object.insert(key(Kind(kind)), list);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QString CheckReport::toText() const
{
    QString text;
    QString database = QObject::tr("Datenbank in Ordnung");
    if (integrity != "ok")
        database = QObject::tr("Datenbank beschädigt: %1").arg(escaped(integrity));
    else if (!readErrors.isEmpty())
        database = QObject::tr("Datenbank nicht vollständig lesbar");
    if (findingCount() == 0)
        text += QObject::tr("Keine Befunde, %1.\n").arg(database);
    else
        text += (findingCount() == 1 ? QObject::tr("1 Befund, %1.\n")
                                     : QObject::tr("%1 Befunde, %2.\n").arg(findingCount()))
                    .arg(database);
    for (int kind = 0; kind < KindCount; ++kind) {
        for (const Finding& finding : findings[kind]) {
            QStringList parts;
            if (finding.id >= 0)
                parts << QObject::tr("Zeile %1").arg(finding.id);
            if (!finding.field.isEmpty())
                parts << QString("%1 %2").arg(escaped(fieldLabel(finding.field)), escaped(finding.value.toString()));
            if (!finding.path.isEmpty())
                parts << escaped(finding.path);
            text += QString("%1: %2\n").arg(label(Kind(kind)), parts.join(", "));
        }
    }
    for (const QString& error : readErrors)
        text += QObject::tr("Lesefehler: %1\n").arg(escaped(error));
    if (!orphansKnown())
        text += QObject::tr("Kopien ohne Bild-Eintrag nicht gesucht: ohne vollständig lesbare Datenbank ist nicht "
                            "bekannt, welche Kopien ein Bild-Eintrag nennt.\n");
    return text;
}

CollectionCheck::CollectionCheck(const QSqlDatabase& db)
    : m_db(db)
{
}

const QList<SettingRange>& CollectionCheck::settingRanges()
{
    static const QList<SettingRange> ranges = {
        { "COLOR-SETTING", "BG_COLOR", 0, 5, 0 },
        { "QUERY-Type", "SingleOrMulti", 0, 1, 0 },
        { "QUERY-Type", "InclPictures", 0, 1, 0 },
        { "QUERY-Type", "Sort", 0, 2, 0 },
    };
    return ranges;
}

QString CollectionCheck::orphanFolderName()
{
    return "Verwaist";
}

CheckReport CollectionCheck::run() const
{
    CheckReport report;
    report.integrity = integrity(report);
    checkPictures(report);
    checkDates(report);
    checkDangling(report);
    checkGroupPictures(report);
    checkSettings(report);
    checkFolders(report);
    checkCopyFiles(report);
    return report;
}

QString CollectionCheck::integrity(CheckReport& report) const
{
    QStringList lines;
    forEachRow(m_db, "PRAGMA integrity_check", report, [&](const QSqlQuery& row) { lines << row.value(0).toString(); });
    if (!report.readErrors.isEmpty())
        return report.readErrors.constFirst();
    return lines.join("\n");
}

void CollectionCheck::checkPictures(CheckReport& report) const
{
    QHash<QString, qint64> firstImport;
    forEachRow(m_db, SelectPictures, report, [&](const QSqlQuery& row) {
        const qint64 id = row.value(0).toLongLong();
        const QString copy = row.value(1).toString();
        const QString original = row.value(2).toString();
        const QFileInfo copyInfo(copy);
        if (!copyInfo.exists() && !copyInfo.isSymLink())
            report.findings[CheckReport::MissingCopies].append({ id, copy, {}, {} });
        else if (!copyInfo.isFile() || !decodes(copy))
            report.findings[CheckReport::UnreadableCopies].append({ id, copy, {}, {} });
        if (original.isEmpty())
            return;
        if (!QFileInfo::exists(original))
            report.findings[CheckReport::MissingOriginals].append({ id, original, {}, {} });
        const QString key = fileKey(original);
        if (firstImport.contains(key))
            report.findings[CheckReport::DuplicateOriginals].append({ id, original, "same_as", firstImport[key] });
        else
            firstImport.insert(key, id);
    });
}

// A folder of ./Data/Pictures that is a link leads out of the collection
// (or into it twice); nothing in it is the repair's to move.
void CollectionCheck::checkFolders(CheckReport& report) const
{
    const QDir pictures(PicturesRoot::name());
    for (const QFileInfo& folder : pictures.entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name))
        if (folder.isSymLink())
            report.findings[CheckReport::LinkedFolders].append({ -1,
                QString("%1/%2").arg(PicturesRoot::name(), folder.fileName()), "target", folder.symLinkTarget() });
}

// Every file in a real folder below ./Data/Pictures that neither a picture
// row nor a group names. Row and file are the same when they resolve to
// one path, however the row spells it.
void CollectionCheck::checkCopyFiles(CheckReport& report) const
{
    QSet<QString> named;
    for (const char* sql : { "SELECT pictAuxPath FROM loc_picture", "SELECT pictPath FROM locomotive" })
        forEachRow(m_db, sql, report,
            [&](const QSqlQuery& row) { named.insert(ResolvedPath::of(row.value(0).toString())); });
    if (!report.orphansKnown())
        return;
    const QDir pictures(PicturesRoot::name());
    const QStringList folders = pictures.entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        const QString folderPath = QString("%1/%2").arg(PicturesRoot::name(), folder);
        if (folder == orphanFolderName() || !PicturesRoot::isRealFolder(folderPath))
            continue;
        const QDir dir(folderPath);
        for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            const QString path = QString("%1/%2").arg(folderPath, file);
            if (!named.contains(ResolvedPath::of(path)))
                report.findings[CheckReport::OrphanCopies].append({ -1, path, {}, {} });
        }
    }
}

void CollectionCheck::checkDates(CheckReport& report) const
{
    forEachRow(m_db, SelectDates, report, [&](const QSqlQuery& row) {
        const qint64 id = row.value(0).toLongLong();
        if (!isDate(row.value(1)))
            report.findings[CheckReport::BadDates].append({ id, {}, "locseendate", row.value(1) });
        const QVariant start = row.value(2);
        if (!start.isNull() && !start.toString().isEmpty() && !isDate(start))
            report.findings[CheckReport::BadDates].append({ id, {}, "startdate", start });
    });
}

void CollectionCheck::checkDangling(CheckReport& report) const
{
    forEachRow(m_db, DanglingPictures, report, [&](const QSqlQuery& row) {
        report.findings[CheckReport::DanglingPictures].append(
            { row.value(0).toLongLong(), row.value(1).toString(), "entry", row.value(2) });
    });
    forEachRow(m_db, DanglingEntries, report, [&](const QSqlQuery& row) {
        report.findings[CheckReport::DanglingEntries].append({ row.value(0).toLongLong(), {}, "series", row.value(1) });
    });
    forEachRow(m_db, DanglingSeries, report, [&](const QSqlQuery& row) {
        report.findings[CheckReport::DanglingSeries].append({ row.value(0).toLongLong(), {}, "group", row.value(1) });
    });
}

void CollectionCheck::checkGroupPictures(CheckReport& report) const
{
    forEachRow(m_db, SelectGroupPictures, report, [&](const QSqlQuery& row) {
        const QString path = row.value(1).toString();
        if (!path.isEmpty() && !QFileInfo(path).isFile())
            report.findings[CheckReport::MissingGroupPictures].append({ row.value(0).toLongLong(), path, {}, {} });
    });
}

void CollectionCheck::checkSettings(CheckReport& report) const
{
    forEachRow(m_db, SelectSettings, report, [&](const QSqlQuery& row) {
        const QString category = row.value(1).toString();
        const QString name = row.value(2).toString();
        for (const SettingRange& range : settingRanges()) {
            if (category != range.category || name != range.name)
                continue;
            bool isNumber = false;
            const int value = row.value(3).toString().toInt(&isNumber);
            if (!isNumber || value < range.lowest || value > range.highest)
                report.findings[CheckReport::BadSettings].append({ row.value(0).toLongLong(), {}, name, row.value(3) });
        }
    });
}
