#pragma once

#include "storage/SightingList.h"

#include <QTableWidget>

// The sightings behind a bar of the statistics: Nummer, Baureihe, Ort,
// Datum, the dated ones by date, the undated ones last. A double click on a
// row chooses that entry's number.
class SightingTable : public QTableWidget {
    Q_OBJECT
public:
    explicit SightingTable(QWidget* parent = nullptr);

    void showSightings(const QList<SightingList::Row>& sightings);

signals:
    void numberChosen(int entryId, const QString& number);

private:
    void addRow(int row, const SightingList::Row& sighting);

    QList<SightingList::Row> m_sightings;
};
