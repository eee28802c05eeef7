/*
 * Shows a list of sightings as read-only rows and reports a double click as the entry's id and
 * number. The table keeps its own sorted copy of the list, and row n of the table is element n of
 * that copy, so the rows must not be reordered by other means.
 */
#include "ui/dialogs/SightingTable.h"

#include <QHeaderView>

#include <algorithm>

namespace {

const QList<int> EmptyWidths { 140, 160, 220 };

bool shownEarlier(const SightingList::Row& a, const SightingList::Row& b)
{
    // Exactly one is dated here, and it goes first.
    if (a.date.isValid() != b.date.isValid())
        return a.date.isValid();
    if (a.date != b.date)
        return a.date < b.date;
    // Settles equal dates, and undated pairs, by id; std::sort alone would leave their order open.
    return a.entryId < b.entryId;
}

QString shownDate(const SightingList::Row& sighting)
{
    // A date that is not valid is shown as it is stored, so the user can still see what the entry
    // holds.
    return sighting.date.isValid() ? sighting.date.toString("dd.MM.yyyy") : sighting.storedDate.toString();
}

}

SightingTable::SightingTable(QWidget* parent)
    : QTableWidget(0, 4, parent)
{
    setHorizontalHeaderLabels({ tr("Nummer"), tr("Baureihe"), tr("Ort"), tr("Datum") });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Three widths for four columns: the last one stretches over the rest.
    verticalHeader()->hide();
    // Until a bar is clicked the columns stand as wide as a usual row needs.
    for (int column = 0; column < EmptyWidths.size(); ++column)
        setColumnWidth(column, EmptyWidths.at(column));
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        const SightingList::Row& sighting = m_sightings.at(row);
        emit numberChosen(sighting.entryId, sighting.number);
    });
}

void SightingTable::showSightings(const QList<SightingList::Row>& sightings)
{
    m_sightings = sightings;
    // Sorted before the rows are filled, since the double click looks up m_sightings by row.
    std::sort(m_sightings.begin(), m_sightings.end(), shownEarlier);
    clearContents();
    setRowCount(int(m_sightings.size()));
    for (int row = 0; row < m_sightings.size(); ++row)
        addRow(row, m_sightings.at(row));
    // An empty list keeps the present widths; fitting to no contents would shrink the columns to
    // their headings.
    if (!m_sightings.isEmpty())
        resizeColumnsToContents();
}

void SightingTable::addRow(int row, const SightingList::Row& sighting)
{
    const QStringList texts { sighting.number, sighting.series, sighting.place, shownDate(sighting) };
    for (int column = 0; column < texts.size(); ++column)
        setItem(row, column, new QTableWidgetItem(texts.at(column)));
}
