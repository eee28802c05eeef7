#pragma once

#include <QDate>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Rows of a small collection, written straight into the open database.
namespace CollectionFixture {

inline int insert(const QString& sql, const QVariantList& values)
{
    QSqlQuery query;
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        qWarning() << sql << query.lastError().text();
    return query.lastInsertId().toInt();
}

inline int addGroup(const QString& name, const QString& pictPath = QString())
{
    return insert("INSERT INTO locomotive (name, pictPath) VALUES (?, ?)", { name, pictPath });
}

inline int addSeries(const QString& name, int groupId)
{
    return insert("INSERT INTO loc_model (modelname, locid) VALUES (?, ?)", { name, groupId });
}

inline int addEntry(int seriesId, const QString& number, const QString& place, const QString& comment,
    const QDate& seen, const QDate& start = QDate(2000, 1, 1))
{
    return insert("INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, startdate, locseendate) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
        { number, seriesId, place, comment, start, seen });
}

inline int addPicture(int entryId, const QString& auxPath, const QString& origPath = QString())
{
    return insert("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
                  "VALUES (?, ?, 500, 750, ?)",
        { auxPath, origPath, entryId });
}

// count entries numbered "1", "2", ... seen on consecutive days.
inline void addEntries(int seriesId, int count)
{
    QSqlDatabase::database().transaction();
    for (int i = 1; i <= count; ++i)
        addEntry(seriesId, QString::number(i), "Ort", "Kommentar", QDate(2001, 1, 1).addDays(i));
    QSqlDatabase::database().commit();
}

}
