/*
 * Turns the figures into four bar charts whose bars can be clicked. Each chart function fills its
 * bar sets, hands listen() a function that finds the sightings behind a bar index, and lets
 * addAxes() put the series and its axes on the chart. Bars, categories and the lists the handlers
 * look up are built in the same order, because the index is all a click brings. The handlers keep
 * a reference to the statistics, which must therefore outlive the charts, but need nothing of the
 * StatisticsCharts object itself.
 */
#include "ui/dialogs/StatisticsCharts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

QStringList yearLabels(const QList<YearFigures>& years)
{
    QStringList labels;
    for (const YearFigures& year : years)
        labels << QString::number(year.year);
    return labels;
}

// The height of the tallest bar, with the sets stacked: 3 first and 5 repeated sightings in a year
// count as 8. No sets or empty sets give 0.
int highest(const QList<QBarSet*>& sets)
{
    int top = 0;
    for (int i = 0; !sets.isEmpty() && i < sets.first()->count(); ++i) {
        qreal sum = 0;
        for (const QBarSet* set : sets)
            sum += set->at(i);
        top = qMax(top, int(sum));
    }
    return top;
}

QString groupLabel(const GroupFigures& group)
{
    // Without a fleet there is no share to tell, and the division below would be by zero.
    if (group.fleet == 0)
        return group.group;
    return QObject::tr("%1 (%2 von %3 gesehen, %4 %)")
        .arg(group.group)
        .arg(group.seen)
        .arg(group.fleet)
        .arg(group.seen * 100 / group.fleet);
}

// Axes in the text colour, the values in whole numbers; categories along
// the bars' base.
void addAxes(QChart* chart, QAbstractBarSeries* series, const QStringList& categories, int top, const QColor& text,
    bool horizontal)
{
    chart->addSeries(series);
    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    // Small and, below upright bars, turned: two decades of years or
    // sixteen places still show in full.
    QFont font = categoryAxis->labelsFont();
    font.setPointSize(8);
    categoryAxis->setLabelsFont(font);
    categoryAxis->setTruncateLabels(false);
    if (!horizontal)
        categoryAxis->setLabelsAngle(-90);
    auto* valueAxis = new QValueAxis;
    // At least 1, so that a chart without sightings still has a range to draw.
    valueAxis->setRange(0, qMax(1, top));
    valueAxis->setLabelFormat("%d");
    // Works from the range just set, rounding it and its ticks to even steps, so it has to follow
    // setRange().
    valueAxis->applyNiceNumbers();
    for (QAbstractAxis* axis : { static_cast<QAbstractAxis*>(categoryAxis), static_cast<QAbstractAxis*>(valueAxis) })
        axis->setLabelsBrush(text);
    chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    // An axis can be attached only when both it and the series already belong to the chart.
    series->attachAxis(categoryAxis);
    series->attachAxis(valueAxis);
}

}

// The statistics are held by reference, not copied; the caller keeps them alive for as long as the
// charts can be clicked.
StatisticsCharts::StatisticsCharts(
    const CollectionStatistics& statistics, const QColor& background, const QColor& text, Listener listener)
    : m_statistics(statistics)
    , m_background(background)
    , m_text(text)
    , m_listener(std::move(listener))
{
}

// The chart has no parent: whoever receives it must hand it to a view or delete it.
QChart* StatisticsCharts::chart(const QString& title) const
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setBackgroundBrush(m_background);
    chart->setTitleBrush(m_text);
    chart->legend()->setLabelColor(m_text);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

void StatisticsCharts::listen(
    QBarSet* set, const std::function<QPair<QString, QList<StatSighting>>(int index)>& behind) const
{
    // A copy, so the handler does not reach back to this object, which may be gone by the time of
    // a click. The set is the connection's context, so the handler ends with it.
    const Listener listener = m_listener;
    QObject::connect(set, &QBarSet::clicked, set, [listener, behind](int index) {
        const QPair<QString, QList<StatSighting>> found = behind(index);
        listener(found.first, found.second);
    });
}

QChart* StatisticsCharts::years() const
{
    QChart* chart = this->chart(QObject::tr("Sichtungen je Jahr"));
    auto* first = new QBarSet(QObject::tr("erstmals gesehen"));
    auto* repeat = new QBarSet(QObject::tr("wieder gesehen"));
    for (const YearFigures& year : m_statistics.years) {
        *first << year.first;
        *repeat << year.repeat;
    }
    const QList<YearFigures> years = m_statistics.years;
    const CollectionStatistics& statistics = m_statistics;
    for (QBarSet* set : { first, repeat }) {
        // Each half of a stacked bar finds its own sightings: the "wieder gesehen" part of 2019
        // lists those dated in 2019 whose first is false.
        const bool wantFirst = set == first;
        const QString label = set->label();
        listen(set, [years, &statistics, wantFirst, label](int index) {
            const int year = years.at(index).year;
            return qMakePair(QObject::tr("%1, %2").arg(year).arg(label), statistics.where([=](const StatSighting& s) {
                return s.date.isValid() && s.date.year() == year && s.first == wantFirst;
            }));
        });
    }
    auto* series = new QStackedBarSeries;
    series->append({ first, repeat });
    addAxes(chart, series, yearLabels(years), highest({ first, repeat }), m_text, false);
    return chart;
}

// The bars count pictures but a click lists sightings: one sighting with six pictures makes a bar
// of 6 and a list of one. The caption says so.
QChart* StatisticsCharts::pictures() const
{
    QChart* chart = this->chart(QObject::tr("Bilder je Jahr"));
    auto* set = new QBarSet(QObject::tr("Bilder"));
    for (const YearFigures& year : m_statistics.years)
        *set << year.pictures;
    const QList<YearFigures> years = m_statistics.years;
    const CollectionStatistics& statistics = m_statistics;
    listen(set, [years, &statistics](int index) {
        const int year = years.at(index).year;
        return qMakePair(QObject::tr("%1, Sichtungen mit Bildern").arg(year),
            statistics.where(
                [=](const StatSighting& s) { return s.pictures > 0 && s.date.isValid() && s.date.year() == year; }));
    });
    auto* series = new QStackedBarSeries;
    series->append(set);
    addAxes(chart, series, yearLabels(years), highest({ set }), m_text, false);
    return chart;
}

QStringList StatisticsCharts::shownPlaces() const
{
    QStringList names;
    for (int i = 0; i < m_statistics.places.size() && i < ShownPlaces; ++i)
        names << m_statistics.places.at(i).place;
    return names;
}

// The largest at the top: a horizontal chart draws its first category at the bottom.
QChart* StatisticsCharts::places() const
{
    QChart* chart = this->chart(QObject::tr("Orte"));
    const QStringList shown = shownPlaces();
    // The sightings of all places after the first fifteen, drawn as one bar only if there are any.
    int rest = 0;
    for (int i = ShownPlaces; i < m_statistics.places.size(); ++i)
        rest += m_statistics.places.at(i).sightings;
    QStringList categories;
    auto* set = new QBarSet(QObject::tr("Sichtungen"));
    if (rest > 0) {
        categories << QObject::tr("übrige");
        *set << rest;
    }
    // Counts down so that the first place is added last and stands at the top, with the rest, if
    // drawn, below them all.
    for (int i = int(shown.size()) - 1; i >= 0; --i) {
        categories << (shown.at(i).isEmpty() ? QObject::tr("(ohne Ort)") : shown.at(i));
        *set << m_statistics.places.at(i).sightings;
    }
    const int named = int(shown.size());
    const CollectionStatistics& statistics = m_statistics;
    listen(set, [categories, named, rest, &statistics](int index) {
        // The bar of the rest is always index 0 when it exists; it gathers every place index from
        // named upwards.
        if (rest > 0 && index == 0)
            return qMakePair(
                categories.at(0), statistics.where([&](const StatSighting& s) { return s.place >= named; }));
        // Undoes the reversed order. With 20 places and a bar for the rest, index 1 is place 14
        // and index 15 is place 0; with 3 places and no rest, index 0 is place 2.
        const int place = named - 1 - (index - (rest > 0));
        return qMakePair(
            categories.at(index), statistics.where([&](const StatSighting& s) { return s.place == place; }));
    });
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    addAxes(chart, series, categories, highest({ set }), m_text, true);
    chart->legend()->hide();
    return chart;
}

QChart* StatisticsCharts::groups() const
{
    QChart* chart = this->chart(QObject::tr("Gruppen"));
    QStringList categories;
    QList<int> ids;
    auto* set = new QBarSet(QObject::tr("Sichtungen"));
    // Read backwards so that the first group ends at the top. The ids are collected in step with
    // the bars and lead from a bar's index back to its group.
    for (auto it = m_statistics.groups.crbegin(); it != m_statistics.groups.crend(); ++it) {
        categories << groupLabel(*it);
        ids << it->groupId;
        *set << it->sightings;
    }
    const CollectionStatistics& statistics = m_statistics;
    listen(set, [categories, ids, &statistics](int index) {
        const int group = ids.at(index);
        return qMakePair(
            categories.at(index), statistics.where([group](const StatSighting& s) { return s.groupId == group; }));
    });
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    addAxes(chart, series, categories, highest({ set }), m_text, true);
    // A single set needs no legend, as the title already names it.
    chart->legend()->hide();
    return chart;
}
