#include "storage/LocDataManager.h"

#include "storage/UserPrompt.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

int countOf(QSqlQuery& query)
{
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toInt();
}

int countOf(const QString& sql)
{
    QSqlQuery query;
    query.prepare(sql);
    return countOf(query);
}

void appendRows(QSqlQuery& query, QList<QSqlRecord>& list)
{
    while (query.next())
        list.append(query.record());
}

void appendRows(const QString& sql, QList<QSqlRecord>& list)
{
    QSqlQuery query;
    if (query.exec(sql))
        appendRows(query, list);
}

// Appends the rows whose field `field` equals `id`, or every row for id 0.
void appendMatching(const QString& sql, const char* field, int id, QList<QSqlRecord>& list)
{
    QSqlQuery query;
    if (!query.exec(sql))
        return;
    while (query.next())
        if (id == 0 || query.value(field).toInt() == id)
            list.append(query.record());
}

const char* ModelsQuery = "SELECT * FROM loc_model ";
const char* SelectEntry = "SELECT * FROM loc_seen WHERE id = %1";
const char* EntryPicturesFilter = "pictAuxPath NOT LIKE '%AuxFolder%'";
// The rows that filter leaves out, counted over their own small index.
const char* LeftOutPicturesCount = "(SELECT COUNT(*) FROM loc_picture WHERE pictAuxPath LIKE '%AuxFolder%' OR "
                                   "pictAuxPath IS NULL)";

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

// The pictures the pattern leaves out (group pictures' copies, rows without
// a path) are few and have an index of their own; all rows are counted from
// an index's pages. Matching the pattern against every row instead costs a
// start of the window tens of milliseconds in a large collection.
int LocDataManager::countLocPictures()
{
    return countOf(QString("SELECT (SELECT COUNT(*) FROM loc_picture) - %1").arg(LeftOutPicturesCount));
}

int LocDataManager::countPicturesOfLocseen(int entryId)
{
    return countOf(QString("SELECT COUNT(*) FROM loc_picture WHERE locpictureid = %1").arg(entryId));
}

int LocDataManager::countLocseenOfModel(int seriesId)
{
    return countOf(QString("SELECT COUNT(*) FROM loc_seen WHERE locseenid = '%1'").arg(seriesId));
}

int LocDataManager::countLocGroups()
{
    return countOf("SELECT COUNT(*) FROM locomotive");
}

int LocDataManager::countLocModels(int groupId)
{
    if (groupId == 0)
        return countOf("SELECT COUNT(*) FROM loc_model");
    return countOf(QString("SELECT COUNT(*) FROM loc_model WHERE locid = '%1'").arg(groupId));
}

int LocDataManager::countLocseenByNummer(const QString& number, int seriesId)
{
    QSqlQuery query;
    query.prepare("SELECT COUNT(*) FROM loc_seen WHERE nummer = :num AND locseenid = :lsid");
    query.bindValue(":num", number);
    query.bindValue(":lsid", seriesId);
    return countOf(query);
}

void LocDataManager::getLocseen(int entryId, QList<QSqlRecord>& list)
{
    QSqlQuery query;
    if (query.exec(QString(SelectEntry).arg(entryId)) && query.next())
        list.append(query.record());
}

void LocDataManager::getLocseenOfModel(int seriesId, const QString& orderClause, QList<QSqlRecord>& list)
{
    const QString order = orderClause.isEmpty() ? QString("ORDER BY locseendate") : orderClause;
    appendRows(QString("SELECT * FROM loc_seen WHERE locseenid = %1 %2 ").arg(seriesId).arg(order), list);
}

void LocDataManager::getLocseenByNummer(const QString& number, int seriesId, QList<QSqlRecord>& list)
{
    QSqlQuery query;
    query.prepare("SELECT * FROM loc_seen WHERE nummer = :num AND locseenid = :lsid ORDER BY locseendate");
    query.bindValue(":num", number);
    query.bindValue(":lsid", seriesId);
    if (query.exec())
        appendRows(query, list);
}

void LocDataManager::getPicturesOfLocseen(int entryId, QList<QSqlRecord>& list)
{
    appendRows(QString("SELECT * FROM loc_picture WHERE locpictureid = %1").arg(entryId), list);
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
void LocDataManager::getLocPictureAt(int index, QList<QSqlRecord>& list)
{
    QSqlQuery span;
    if (!span.exec(QString("SELECT (SELECT COUNT(*) FROM loc_picture), (SELECT MIN(id) FROM loc_picture), "
                           "(SELECT MAX(id) FROM loc_picture), %1")
                       .arg(LeftOutPicturesCount))
        || !span.next())
        return;
    const qint64 rows = span.value(0).toLongLong();
    const qint64 first = span.value(1).toLongLong();
    const qint64 last = span.value(2).toLongLong();
    const qint64 leftOut = span.value(3).toLongLong();
    span.finish();
    if (rows == 0)
        return;
    if (leftOut == 0 && last - first + 1 == rows) {
        const qint64 offset = index > 0 && index < rows ? index : 0;
        appendRows(QString("SELECT * FROM loc_picture WHERE id = %1").arg(first + offset), list);
        return;
    }
    const QString sql
        = QString("SELECT * FROM loc_picture WHERE %1 ORDER BY id LIMIT 1 OFFSET %2").arg(EntryPicturesFilter);
    for (int offset : { qMax(index, 0), 0 }) {
        QSqlQuery query;
        if (query.exec(sql.arg(offset)) && query.next()) {
            list.append(query.record());
            return;
        }
    }
}

int LocDataManager::getModelIdOfLocseen(int entryId)
{
    QSqlQuery query;
    if (!query.exec(QString("SELECT locseenid FROM loc_seen WHERE id = %1").arg(entryId)) || !query.next())
        return 0;
    return query.value("locseenid").toInt();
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
    QSqlQuery query;
    if (!query.exec(QString("SELECT * FROM loc_model WHERE id = %1 ").arg(seriesId)) || !query.next())
        return QString();
    return query.value("modelname").toString();
}

QString LocDataManager::getNummerOfLocseen(int entryId)
{
    QSqlQuery query;
    if (!query.exec(QString("SELECT nummer FROM loc_seen WHERE id = %1").arg(entryId)) || !query.next())
        return "000";
    return query.value("nummer").toString();
}

int LocDataManager::getModelId(const QString& seriesName, int groupId)
{
    QSqlQuery query;
    if (!query.exec(QString("SELECT * FROM loc_model WHERE locid = %1 ").arg(groupId)))
        return 0;
    while (query.next())
        if (query.value("modelname").toString() == seriesName)
            return query.value("id").toInt();
    return 0;
}

void LocDataManager::reloadLocModels()
{
    m_models.clear();
    appendRows(ModelsQuery, m_models);
}

namespace {

// Both rows go in one transaction, so a failure leaves the entry whole.
QSqlError deleteEntryRows(int entryId)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return db.lastError();
    for (const QString& sql : { QString("DELETE FROM loc_picture WHERE locpictureid = %1").arg(entryId),
             QString("DELETE FROM loc_seen WHERE id = %1").arg(entryId) }) {
        QSqlQuery query;
        query.prepare(sql);
        if (!query.exec()) {
            const QSqlError error = query.lastError();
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
    QSqlQuery entry;
    if (!entry.exec(QString(SelectEntry).arg(entryId))) {
        UserPrompt::current()->inform("DB-Löschen", entry.lastError().text());
        return false;
    }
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

    QList<QSqlRecord> pictures;
    getPicturesOfLocseen(entryId, pictures);
    const QSqlError error = deleteEntryRows(entryId);
    if (error.isValid()) {
        UserPrompt::current()->inform("DB-Löschen", error.text());
        return false;
    }
    // Copies go only once no row names them any more.
    for (const QSqlRecord& picture : pictures)
        QFile::remove(picture.value("pictAuxPath").toString());
    return true;
}

bool LocDataManager::editLocseen(int entryId, int* resultEntryId, QString* number)
{
    return UserPrompt::current()->editEntry(entryId, resultEntryId, number);
}
