#pragma once

#include "storage/FleetTally.h"

#include <QAbstractTableModel>

// The rows of the "Bestand" table: a series' fleet numbers in their reduced
// order, then its sighted numbers that no fleet row names ("nicht im
// Bestand"). Status and note of a fleet row are edited in place and
// written at once; a write that fails is told through writeFailed.
class FleetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Status, Sightings, First, Last, Pictures, Note, ColumnCount };

    explicit FleetTableModel(QObject* parent);

    void setTally(const FleetTally& tally);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    bool isFleetRow(int row) const { return row < m_lines.size(); }
    bool isSeen(int row) const;
    // The fleet row's id; 0 for a row outside the fleet.
    int fleetId(int row) const;
    // The latest sighting of the row's number; 0 when it was never seen.
    int latestEntryId(int row) const;
    QString numberAt(int row) const;

signals:
    void writeFailed(const QString& driverText);

private:
    const FleetSighting* sightedAt(int row) const;
    QVariant displayed(int row, int column) const;
    QVariant fleetText(const FleetLine& line, int column) const;

    QList<FleetLine> m_lines;
    QList<FleetSighting> m_outside;
};
