#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class QSqlRecord;

// An entry: one sighting, a row of table loc_seen; seriesId is its
// locseenid.
struct Entry {
    int id = 0;
    QString number;
    int seriesId = 0;
    QString place;
    QString comment;
    // The seen date as stored: another program may have left it NULL, empty
    // or not a date, and such a value is kept until the user sets a date.
    QVariant seenDate;

    // Invalid when the stored value is no date.
    QDate date() const;

    static Entry fromRecord(const QSqlRecord& record);
    static QList<Entry> fromRecords(const QList<QSqlRecord>& records);
};

// A photo of an entry, a row of table loc_picture; entryId is its
// locpictureid.
struct PictureRow {
    int id = 0;
    // The program's own scaled copy below ./Data/Pictures.
    QString copyPath;
    // The user's own photo file.
    QString originalPath;
    int height = 0;
    int width = 0;
    int entryId = 0;

    static PictureRow fromRecord(const QSqlRecord& record);
    static QList<PictureRow> fromRecords(const QList<QSqlRecord>& records);
};
