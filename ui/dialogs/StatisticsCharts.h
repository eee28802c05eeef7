#pragma once

#include "storage/CollectionStatistics.h"

#include <QColor>
#include <QString>

#include <functional>

class QBarSet;
class QChart;

// The four charts of the "Statistik" dialog, each drawn from the figures in
// the scene's colours. A click on a bar hands the sightings behind it, with
// a caption that says what they are, to the chart's listener.
class StatisticsCharts {
public:
    using Listener = std::function<void(const QString& caption, const QList<StatSighting>& sightings)>;

    // The number of places shown one by one; the rest are one bar.
    static constexpr int ShownPlaces = 15;

    StatisticsCharts(
        const CollectionStatistics& statistics, const QColor& background, const QColor& text, Listener listener);

    QChart* years() const;
    QChart* pictures() const;
    QChart* places() const;
    QChart* groups() const;

private:
    QChart* chart(const QString& title) const;
    void listen(QBarSet* set, const std::function<QPair<QString, QList<StatSighting>>(int index)>& behind) const;
    QStringList shownPlaces() const;

    const CollectionStatistics& m_statistics;
    QColor m_background;
    QColor m_text;
    Listener m_listener;
};
