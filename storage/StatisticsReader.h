#pragma once

#include "storage/NumberIds.h"
#include "storage/StatSighting.h"
#include "storage/TextIds.h"

#include <QHash>
#include <QList>
#include <QString>

// The rows the statistics are counted from, each kind in one read. A group
// id of 0 reads the whole collection, any other only that group's series.
// The first refused read is kept in error(); later reads still run, so
// that what could be read is shown beside the failure.
class StatisticsReader {
public:
    struct GroupRow {
        int id = 0;
        QString name;
    };
    struct FleetRow {
        int seriesId = 0;
        int groupId = 0;
        // Of the same NumberIds as the sightings' numbers.
        int number = 0;
    };

    explicit StatisticsReader(int groupId);

    // In the order of the group column.
    QList<GroupRow> groups();
    // By entry id, each with its picture count; none is marked first yet,
    // and the place is an index into places().
    QList<StatSighting> sightings();
    // The places of the sightings read, by their index.
    const QStringList& places() const { return m_places.texts(); }
    // Empty in a collection that has never had a fleet table.
    QList<FleetRow> fleet();

    QString error() const { return m_error; }

private:
    QString filtered(const char* select, const char* groupColumn) const;
    void readSeries();
    // 0 for a series that is gone.
    int groupOf(int seriesId) const { return m_seriesGroups.value(seriesId); }
    bool wanted(int groupId) const { return m_groupId == 0 || groupId == m_groupId; }
    void countPictures(QList<StatSighting>& sightings);
    bool hasFleetTable();
    void keep(const QString& error);

    int m_groupId;
    // Series id to group id, read once: the entries are read without a join.
    QHash<int, int> m_seriesGroups;
    NumberIds m_numbers;
    TextIds m_places;
    QString m_error;
};
