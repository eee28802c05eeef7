#pragma once

#include "storage/LocDataManager.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QString>

// Rows of a small collection for the browsing scene, inserted straight into
// the tables, with real JPEG copies for the pictures.
namespace SceneCollection {

inline int addGroup(const QString& name)
{
    return TestSupport::exec(QString("INSERT INTO locomotive (name, pictPath) VALUES ('%1', '')").arg(name));
}

// The series cache is reloaded, as the series form does after a change.
inline int addSeries(const QString& name, int groupId)
{
    const int id = TestSupport::exec(
        QString("INSERT INTO loc_model (modelname, locid) VALUES ('%1', %2)").arg(name).arg(groupId));
    LocDataManager::instance()->reloadLocModels();
    return id;
}

inline int addEntry(int seriesId, const QString& number, const QDate& date, const QString& place = "Bern",
    const QString& comment = "Kommentar")
{
    return TestSupport::exec(QString("INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, startdate, locseendate) "
                                     "VALUES ('%1', %2, '%3', '%4', '%5', '%5')")
                                 .arg(number)
                                 .arg(seriesId)
                                 .arg(place, comment, date.toString(Qt::ISODate)));
}

// A picture row whose copy "./Data/Pictures/Folder001/copy<id>.jpg" is
// written as a JPEG of width x height; with writeCopy false the row names a
// file that does not exist.
inline int addPicture(int entryId, int width, int height, bool writeCopy = true)
{
    const int id
        = TestSupport::exec(QString("INSERT INTO loc_picture (pictHeight, pictWidth, locpictureid) VALUES (%1, %2, %3)")
                                .arg(height)
                                .arg(width)
                                .arg(entryId));
    const QString copy = QString("./Data/Pictures/Folder001/copy%1.jpg").arg(id);
    TestSupport::exec(QString("UPDATE loc_picture SET pictAuxPath = '%1', pictOrigPath = '/photos/own%2.jpg' "
                              "WHERE id = %2")
                          .arg(copy)
                          .arg(id));
    if (writeCopy)
        TestSupport::writeImage(copy, width, height);
    return id;
}

// Many rows in one transaction, so that large fixtures stay fast.
template <typename Fill> void inTransaction(Fill fill)
{
    TestSupport::exec("BEGIN");
    fill();
    TestSupport::exec("COMMIT");
}

}
