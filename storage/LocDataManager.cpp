#include "storage/LocDataManager.h"

#include "pictures/PictureCopies.h"
#include "storage/CatalogRows.h"
#include "storage/CopyReferences.h"
#include "storage/EntryRows.h"
#include "storage/SqlStatement.h"
#include "storage/UserPrompt.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// True when the database refused the read, which the user is then told of;
// a read that found no rows is no failure. Asked once the rows have been
// walked: a damaged page shows only when the walk reaches it.
bool failed(const QSqlQuery& query)
{
    if (!query.lastError().isValid())
        return false;
    UserPrompt::tellReadFailure(query.lastError().text());
    return true;
}

// The count sql yields; nothing when the read failed (told) or gave no row.
std::optional<int> countFound(const QString& sql, SqlValues values = {})
{
    SqlStatement statement(sql, values);
    QSqlQuery& query = statement.query();
    const bool found = statement.ok() && query.next();
    if (failed(query) || !found)
        return std::nullopt;
    return query.value(0).toInt();
}

int countOf(const QString& sql, SqlValues values = {})
{
    return countFound(sql, values).value_or(0);
}

// The rows of sql appended to list; the driver's error, when there is one,
// is handed back untold.
QSqlError readRows(const QString& sql, SqlValues values, QList<QSqlRecord>& list)
{
    SqlStatement statement(sql, values);
    QSqlQuery& query = statement.query();
    while (statement.ok() && query.next())
        list.append(query.record());
    return query.lastError();
}

void appendRows(const QString& sql, SqlValues values, QList<QSqlRecord>& list)
{
    const QSqlError error = readRows(sql, values, list);
    if (error.isValid())
        UserPrompt::tellReadFailure(error.text());
}

// Appends the rows whose field `field` equals `id`, or every row for id 0.
void appendMatching(const QString& sql, const char* field, int id, QList<QSqlRecord>& list)
{
    SqlStatement statement(sql);
    QSqlQuery& query = statement.query();
    while (statement.ok() && query.next())
        if (id == 0 || query.value(field).toInt() == id)
            list.append(query.record());
    failed(query);
}

// The field of the first row; invalid when there is none or the read failed.
QVariant firstValue(const QString& sql, SqlValues values, const char* field)
{
    SqlStatement statement(sql, values);
    QSqlQuery& query = statement.query();
    const bool found = statement.ok() && query.next();
    if (failed(query) || !found)
        return QVariant();
    return query.value(field);
}

// Where a statement compared an id with a quoted text, the id is bound as
// that text: SQLite converts it to the column's integer affinity, so the
// rows (and the index used) stay those of the quoted form.
QVariant quotedId(int id)
{
    return QString::number(id);
}

const char* ModelsQuery = "SELECT * FROM loc_model ";
const char* SelectEntry = "SELECT * FROM loc_seen WHERE id = :id";
const char* SelectPicturesOfEntry = "SELECT * FROM loc_picture WHERE locpictureid = :id";
// A row without a copy path matches no pattern, so it is neither counted
// nor chosen as the start picture; its tile shows it as unreadable.
const char* EntryPicturesFilter = "pictAuxPath NOT LIKE '%AuxFolder%'";
// The rows that filter leaves out, each kind counted over a small index.
const char* LeftOutPicturesCount = "(SELECT COUNT(*) FROM loc_picture WHERE pictAuxPath LIKE '%AuxFolder%') + "
                                   "(SELECT COUNT(*) FROM loc_picture WHERE pictAuxPath IS NULL)";

}

LocDataManager* LocDataManager::instance()
{
    static LocDataManager* singleton = new LocDataManager;
    return singleton;
}

LocDataManager::LocDataManager()
{
    reloadLocModels();
}

int LocDataManager::countLocseen()
{
    return countOf("SELECT COUNT(*) FROM loc_seen ");
}

// The pictures the pattern leaves out (group pictures' copies) are few and
// have an index of their own; all rows are counted from an index's pages.
// Matching the pattern against every row instead costs a start of the
// window tens of milliseconds in a large collection.
int LocDataManager::countLocPictures()
{
    const std::optional<PictureSpan> span = pictureSpan();
    return span ? span->entryPictures() : 0;
}

int LocDataManager::countPicturesOfLocseen(int entryId)
{
    return pictureCountOfEntry(entryId).value_or(0);
}

int LocDataManager::countLocseenOfModel(int seriesId)
{
    return countOf("SELECT COUNT(*) FROM loc_seen WHERE locseenid = :lsid", { { ":lsid", quotedId(seriesId) } });
}

int LocDataManager::countLocGroups()
{
    return countOf("SELECT COUNT(*) FROM locomotive");
}

int LocDataManager::countLocModels(int groupId)
{
    if (groupId == 0)
        return countOf("SELECT COUNT(*) FROM loc_model");
    return countOf("SELECT COUNT(*) FROM loc_model WHERE locid = :id", { { ":id", quotedId(groupId) } });
}

int LocDataManager::countLocseenByNummer(const QString& number, int seriesId)
{
    return countOf("SELECT COUNT(*) FROM loc_seen WHERE nummer = :num AND locseenid = :lsid",
        { { ":num", number }, { ":lsid", seriesId } });
}

void LocDataManager::getLocseen(int entryId, QList<QSqlRecord>& list)
{
    SqlStatement statement(SelectEntry, { { ":id", entryId } });
    QSqlQuery& query = statement.query();
    if (statement.ok() && query.next())
        list.append(query.record());
    failed(query);
}

void LocDataManager::getLocseenOfModel(int seriesId, const QString& orderClause, QList<QSqlRecord>& list)
{
    const QString order = orderClause.isEmpty() ? QString("ORDER BY locseendate") : orderClause;
    appendRows(
        QString("SELECT * FROM loc_seen WHERE locseenid = :lsid %1 ").arg(order), { { ":lsid", seriesId } }, list);
}

void LocDataManager::getLocseenByNummer(const QString& number, int seriesId, QList<QSqlRecord>& list)
{
    appendRows("SELECT * FROM loc_seen WHERE nummer = :num AND locseenid = :lsid ORDER BY locseendate",
        { { ":num", number }, { ":lsid", seriesId } }, list);
}

void LocDataManager::getPicturesOfLocseen(int entryId, QList<QSqlRecord>& list)
{
    appendRows(SelectPicturesOfEntry, { { ":id", entryId } }, list);
}

void LocDataManager::getLocModels(int groupId, QList<QSqlRecord>& list)
{
    appendMatching("SELECT * FROM loc_model ORDER BY modelname", "locid", groupId, list);
}

void LocDataManager::getLocGroups(int groupId, QList<QSqlRecord>& list)
{
    appendMatching("SELECT * FROM locomotive ORDER BY name", "id", groupId, list);
}

// The row at position index in id order, the order of the table itself,
// or the first row when index lies beyond the last one. Where the ids run
// without a gap and the pattern leaves no row out, that row is the one with
// the id at that distance from the first; otherwise the database skips to
// it over the narrow index of the entry pictures' ids.
void LocDataManager::getLocPictureAt(int index, const PictureSpan& span, QList<QSqlRecord>& list)
{
    if (span.rows == 0)
        return;
    if (span.leftOut == 0 && span.last - span.first + 1 == span.rows) {
        const qint64 offset = index > 0 && index < span.rows ? index : 0;
        appendRows("SELECT * FROM loc_picture WHERE id = :id", { { ":id", span.first + offset } }, list);
        return;
    }
    const QString sql
        = QString("SELECT * FROM loc_picture WHERE %1 ORDER BY id LIMIT 1 OFFSET :offset").arg(EntryPicturesFilter);
    for (int offset : { qMax(index, 0), 0 }) {
        SqlStatement statement(sql, { { ":offset", offset } });
        QSqlQuery& query = statement.query();
        const bool found = statement.ok() && query.next();
        if (failed(query))
            return;
        if (found) {
            list.append(query.record());
            return;
        }
    }
}

std::optional<PictureSpan> LocDataManager::pictureSpan()
{
    SqlStatement statement(QString("SELECT (SELECT COUNT(*) FROM loc_picture), (SELECT MIN(id) FROM loc_picture), "
                                   "(SELECT MAX(id) FROM loc_picture), %1")
                               .arg(LeftOutPicturesCount));
    QSqlQuery& query = statement.query();
    const bool found = statement.ok() && query.next();
    if (failed(query) || !found)
        return std::nullopt;
    return PictureSpan { query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toLongLong(),
        query.value(3).toLongLong() };
}

int LocDataManager::getModelIdOfLocseen(int entryId)
{
    return firstValue("SELECT locseenid FROM loc_seen WHERE id = :id", { { ":id", entryId } }, "locseenid").toInt();
}

QString LocDataManager::getModelName(int seriesId) const
{
    for (const QSqlRecord& model : m_models)
        if (model.value("id").toInt() == seriesId)
            return model.value("modelname").toString();
    return QString();
}

QString LocDataManager::getModelNameFromDb(int seriesId)
{
    return firstValue("SELECT * FROM loc_model WHERE id = :id ", { { ":id", seriesId } }, "modelname").toString();
}

QString LocDataManager::getNummerOfLocseen(int entryId)
{
    const QVariant number = firstValue("SELECT nummer FROM loc_seen WHERE id = :id", { { ":id", entryId } }, "nummer");
    return number.isValid() ? number.toString() : QString("000");
}

int LocDataManager::getModelId(const QString& seriesName, int groupId)
{
    SqlStatement statement("SELECT * FROM loc_model WHERE locid = :id ", { { ":id", groupId } });
    QSqlQuery& query = statement.query();
    if (statement.ok())
        while (query.next())
            if (query.value("modelname").toString() == seriesName)
                return query.value("id").toInt();
    failed(query);
    return 0;
}

void LocDataManager::reloadLocModels()
{
    m_models.clear();
    appendRows(ModelsQuery, {}, m_models);
}

namespace {

// Both rows go in one transaction, so a failure leaves the entry whole.
QSqlError deleteEntryRows(int entryId)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return db.lastError();
    for (const char* sql :
        { "DELETE FROM loc_picture WHERE locpictureid = :id", "DELETE FROM loc_seen WHERE id = :id" }) {
        SqlStatement statement(sql, { { ":id", entryId } });
        if (!statement.ok()) {
            const QSqlError error = statement.query().lastError();
            db.rollback();
            return error;
        }
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        return error;
    }
    return QSqlError();
}

}

bool LocDataManager::deleteLocseen(int entryId, QString& number, int& seriesId)
{
    // A read that fails (the file locked by another program, say) tells
    // nothing about the entry, so it is not taken for one already gone.
    SqlStatement statement(SelectEntry, { { ":id", entryId } });
    if (!statement.ok()) {
        UserPrompt::current()->inform("DB-Löschen", statement.error());
        return false;
    }
    QSqlQuery& entry = statement.query();
    if (!entry.next())
        return true;
    number = entry.value("nummer").toString();
    seriesId = entry.value("locseenid").toInt();
    // No read lock may stay while the question waits for the user.
    entry.finish();

    const QString question
        = QString("Eintrag %1 mit der Lok-Nummer %2 und alle dazugehörenden Bilder löschen?").arg(entryId).arg(number);
    if (!UserPrompt::current()->confirm("Eintrag Entfernen", question))
        return false;

    // Without the picture rows their copies could not be found afterwards.
    QList<QSqlRecord> pictures;
    QSqlError error = readRows(SelectPicturesOfEntry, { { ":id", entryId } }, pictures);
    if (!error.isValid())
        error = deleteEntryRows(entryId);
    if (error.isValid()) {
        UserPrompt::current()->inform("DB-Löschen", error.text());
        return false;
    }
    // Copies go only once no row names them any more.
    for (const QSqlRecord& picture : pictures)
        CopyReferences::removeUnnamed(PictureRow::fromRecord(picture).copyPath);
    return true;
}

// The program's own entries have ids from 1 on; a row of id 0 or below came
// from elsewhere, and the form would take -1 for a new entry of no series.
bool LocDataManager::editLocseen(int entryId, int* resultEntryId, QString* number)
{
    if (entryId <= 0) {
        *resultEntryId = 0;
        number->clear();
        UserPrompt::current()->inform("Eintrag fehlt", QString("Der Eintrag %1 existiert nicht mehr.").arg(entryId));
        return false;
    }
    return UserPrompt::current()->editEntry(entryId, resultEntryId, number);
}

QList<Group> LocDataManager::groups(int groupId)
{
    QList<QSqlRecord> records;
    getLocGroups(groupId, records);
    QList<Group> groups;
    for (const QSqlRecord& record : records)
        groups.append(Group::fromRecord(record));
    return groups;
}

QList<Entry> LocDataManager::getLocseenPage(int seriesId, EntryOrder order, int offset, int limit)
{
    SqlStatement statement(QString("SELECT * FROM loc_seen WHERE locseenid = :lsid %1, id LIMIT :limit OFFSET :offset")
                               .arg(entryOrderClause(order)),
        { { ":lsid", seriesId }, { ":limit", limit }, { ":offset", offset } });
    QList<Entry> entries;
    QSqlQuery& query = statement.query();
    while (statement.ok() && query.next())
        entries.append(Entry::fromRecord(query.record()));
    failed(query);
    return entries;
}

std::optional<Entry> LocDataManager::entry(int entryId)
{
    QList<QSqlRecord> rows;
    getLocseen(entryId, rows);
    if (rows.size() != 1)
        return std::nullopt;
    return Entry::fromRecord(rows.first());
}

QList<PictureRow> LocDataManager::picturesOfEntry(int entryId)
{
    QList<QSqlRecord> rows;
    getPicturesOfLocseen(entryId, rows);
    return PictureRow::fromRecords(rows);
}

// Unlike countPicturesOfLocseen(), a refused read is not taken for none:
// the limit of six pictures must hold when the count cannot be had.
std::optional<int> LocDataManager::pictureCountOfEntry(int entryId)
{
    return countFound("SELECT COUNT(*) FROM loc_picture WHERE locpictureid = :id", { { ":id", entryId } });
}
