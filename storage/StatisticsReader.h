#pragma once

#include "storage/NumberIds.h"
#include "storage/StatSighting.h"
#include "storage/StatisticsPart.h"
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
    // The sightings read, by group id.
    const QHash<int, int>& groupSightings() const { return m_groupSightings; }
    // The places of the sightings read, by their index.
    const QStringList& places() const { return m_places.texts(); }
    // Empty in a collection that has never had a fleet table.
    QList<FleetRow> fleet();

    QString error() const { return m_error; }

private:
    QString filtered(const char* select, const char* groupColumn) const;
    void readSeries();
    QList<EntrySpan> spans();
    void adopt(StatisticsPart&& part, QList<StatSighting>& sightings);
    bool hasFleetTable();
    void keep(const QString& error);

    // A part of the entries is worth a connection and a thread of its own
    // from some thousands of rows on.
    static constexpr qint64 PartEntries = 5000;
    static constexpr int MaxParts = 8;

    // The series' groups, read once: the entries are read without a join.
    StatisticsPart::Filter m_filter;
    NumberIds m_numbers;
    TextIds m_places;
    QHash<int, int> m_groupSightings;
    QString m_error;
};
