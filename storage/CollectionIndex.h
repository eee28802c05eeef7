#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

// What an import needs to know of the collection, read once: the groups
// and series by name, and how often each entry is there (by group, series,
// number, place, stored date and comment), so that a second run of the
// same file makes no entry twice.
class CollectionIndex {
public:
    // Empty for a collection that is not there yet; the driver's text in
    // error when a read failed.
    static CollectionIndex read(QString* error);

    // 0 when there is no such group or series.
    int groupId(const QString& name) const;
    int seriesId(int groupId, const QString& name) const;
    void addGroup(const QString& name, int id);
    void addSeries(int groupId, const QString& name, int id);

    // True, once per entry there, when such an entry already is in the
    // collection; a line that matches takes its entry up.
    bool takeEntry(const QStringList& key);

    // The key of an entry: group, series, number, place, date as stored,
    // comment.
    static QStringList entryKey(const QStringList& names, const QString& storedDate, const QString& comment);

private:
    bool readGroups(QString* error);
    bool readSeries(QString* error);
    bool readEntries(QString* error);

    QHash<QString, int> m_groups;
    QHash<QPair<int, QString>, int> m_series;
    QHash<QStringList, int> m_entries;
};
