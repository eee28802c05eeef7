/*
 * Turns a fleet overview into what the user reads or another program parses. json() and text()
 * walk the same entries in the same order and take their figures from each entry's tally. Neither
 * looks at the overview's error, which is left to the caller.
 */
#include "care/FleetReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

namespace FleetReport {

namespace {

QJsonObject seriesObject(const FleetOverview::Entry& entry)
{
    const FleetTally& tally = entry.tally;
    QJsonObject object;
    object.insert("group", entry.series.group);
    object.insert("series", entry.series.name);
    object.insert("fleet", tally.fleetSize());
    object.insert("seen", tally.seen());
    object.insert("photographed", tally.photographed());
    object.insert("percent", tally.percent());
    object.insert("missing", QJsonArray::fromStringList(tally.missing()));
    object.insert("outside_fleet", QJsonArray::fromStringList(tally.outsideNumbers()));
    return object;
}

QString numbersLine(const QString& label, const QStringList& numbers)
{
    // A fully seen fleet gets no line here, rather than a label with a count of 0.
    if (numbers.isEmpty())
        return QString();
    // The joined numbers go in last, so a percent sign in one of them is not taken for a
    // placeholder.
    return QString("  %1 (%2): %3\n").arg(label).arg(numbers.size()).arg(numbers.join(", "));
}

}

QByteArray json(const FleetOverview& overview)
{
    QJsonArray series;
    for (const FleetOverview::Entry& entry : overview.series)
        series.append(seriesObject(entry));
    // Without series this is still a valid object with an empty array, where text() gives a
    // sentence.
    return QJsonDocument(QJsonObject { { "series", series } }).toJson(QJsonDocument::Indented);
}

QString text(const FleetOverview& overview)
{
    if (overview.series.isEmpty())
        return QObject::tr("Keine Baureihe hat einen Bestand.") + '\n';
    QString text;
    for (const FleetOverview::Entry& entry : overview.series) {
        text += QString("%1 / %2\n").arg(entry.series.group, entry.tally.header(entry.series.name));
        text += numbersLine(QObject::tr("nicht gesehen"), entry.tally.missing());
        text += numbersLine(QObject::tr("nicht im Bestand"), entry.tally.outsideNumbers());
    }
    return text;
}

}
