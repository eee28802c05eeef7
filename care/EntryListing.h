#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct ListedPicture {
    qint64 id = 0;
    QString copy;
    QString original;
};

struct ListedEntry {
    qint64 id = 0;
    qint64 groupId = 0;
    qint64 seriesId = 0;
    QString group;
    QString series;
    QString number;
    QString place;
    QString comment;
    QString date;
    QList<ListedPicture> pictures;

    // yyyy-MM-dd, or the stored text when it is no date.
    QString dateText() const;
    // dd.MM.yyyy, or the stored text when it is no date.
    QString germanDate() const;
};

struct ListedGroup {
    qint64 id = 0;
    QString name;
    QString picture;
};

struct ListedSeries {
    qint64 id = 0;
    qint64 groupId = 0;
    QString name;
};

// Every entry with its group, series and pictures, read in three statements
// for the exports: sorted by group, series, date and id. An entry whose
// series or group is gone is listed with an empty name. Groups and series
// come in natural order of their names.
class EntryListing {
public:
    explicit EntryListing(const QSqlDatabase& db);

    QList<ListedEntry> entries() const;
    QList<ListedGroup> groups() const;
    QList<ListedSeries> series() const;

private:
    QSqlDatabase m_db;
};
