#pragma once

#include "support/TestSupport.h"

#include <QDate>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Rows of a small collection, written straight into the open database.
// Every value is bound, so names, numbers and places keep apostrophes,
// quotes, '%' and characters outside the BMP as typed.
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

// An entry whose start and sighting fall on one day.
inline int addEntry(int seriesId, const QString& number, const QDate& date, const QString& place = "Bern",
    const QString& comment = "Kommentar")
{
    return addEntry(seriesId, number, place, comment, date, date);
}

inline int addPicture(int entryId, const QString& auxPath, const QString& origPath = QString())
{
    return insert("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
                  "VALUES (?, ?, 500, 750, ?)",
        { auxPath, origPath, entryId });
}

// A picture row whose copy "./Data/Pictures/Folder001/copy<id>.jpg" is
// written as a JPEG of width x height; with writeCopy false the row names a
// file that does not exist.
inline int addPicture(int entryId, int width, int height, bool writeCopy = true)
{
    const int id = insert(
        "INSERT INTO loc_picture (pictHeight, pictWidth, locpictureid) VALUES (?, ?, ?)", { height, width, entryId });
    const QString copy = QString("./Data/Pictures/Folder001/copy%1.jpg").arg(id);
    insert("UPDATE loc_picture SET pictAuxPath = ?, pictOrigPath = ? WHERE id = ?",
        { copy, QString("/photos/own%1.jpg").arg(id), id });
    if (writeCopy)
        TestSupport::writeImage(copy, width, height);
    return id;
}

// Many rows in one transaction, so that large fixtures stay fast.
template <typename Fill> void inTransaction(Fill fill)
{
    QSqlDatabase::database().transaction();
    fill();
    QSqlDatabase::database().commit();
}

// count entries numbered "1", "2", ... seen on consecutive days.
inline void addEntries(int seriesId, int count)
{
    inTransaction([&] {
        for (int i = 1; i <= count; ++i)
            addEntry(seriesId, QString::number(i), "Ort", "Kommentar", QDate(2001, 1, 1).addDays(i));
    });
}

}
