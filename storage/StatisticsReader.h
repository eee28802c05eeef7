#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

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
    struct SightingRow {
        int entryId = 0;
        int seriesId = 0;
        // 0 when the entry's series is gone.
        int groupId = 0;
        QString number;
        QString series;
        QString place;
        QVariant seenDate;
    };
    struct FleetRow {
        int seriesId = 0;
        int groupId = 0;
        QString number;
    };

    explicit StatisticsReader(int groupId);

    // In the order of the group column.
    QList<GroupRow> groups();
    QList<SightingRow> sightings();
    // Picture rows per entry id.
    QHash<int, int> pictureCounts();
    // Empty in a collection that has never had a fleet table.
    QList<FleetRow> fleet();

    QString error() const { return m_error; }

private:
    QString filtered(const char* select, const char* groupColumn) const;
    bool hasFleetTable();
    void keep(const QString& error);

    int m_groupId;
    QString m_error;
};
