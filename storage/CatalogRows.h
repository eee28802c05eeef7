#pragma once

#include <QList>
#include <QString>

class QSqlRecord;

// A series group: a row of table locomotive.
struct Group {
    int id = 0;
    QString name;
    // The group's picture copy below "./Data/Pictures/AuxFolder".
    QString pictPath;

    static Group fromRecord(const QSqlRecord& record);
};

// A series: a row of table loc_model; groupId is its locid.
struct Series {
    int id = 0;
    QString name;
    int groupId = 0;

    static Series fromRecord(const QSqlRecord& record);
    static QList<Series> fromRecords(const QList<QSqlRecord>& records);
};
