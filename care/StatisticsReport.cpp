/*
 * Renders finished statistics as JSON or as German text, without computing any figure itself. The
 * JSON is put together from strings: quoted() and member() make the small pieces, list() lays out
 * the objects of one array, and json() joins the arrays into the outer object, so the members keep
 * the order in which they are written here. The text form walks the same lists in the same order
 * and collects lines.
 */
#include "care/StatisticsReport.h"

#include "care/CollectionCheck.h"
#include "storage/CollectionStatistics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QStringList>

namespace StatisticsReport {

namespace {

// A text as a JSON string, quotes included.
QString quoted(const QString& text)
{
    // The text goes through a one-element array, whose brackets are then cut off: a"b becomes
    // ["a\"b"] and then "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// value must already be JSON, so a text has to pass through quoted() first. Both parts go in with
// one arg() call, which leaves a "%1" within the value alone.
QString member(const char* key, const QString& value)
{
    return QString("\"%1\": %2").arg(QLatin1String(key), value);
}

QString member(const char* key, int value)
{
    return member(key, QString::number(value));
}

QString list(const QStringList& objects)
{
    // One object per line, indented by four blanks to sit below the two of its member in json().
    // An empty list stays [] on the member's line.
    return objects.isEmpty() ? QString("[]") : "[\n    " + objects.join(",\n    ") + "\n  ]";
}

QString yearsJson(const CollectionStatistics& statistics)
{
    QStringList objects;
    for (const YearFigures& year : statistics.years)
        objects << "{"
                + QStringList { member("year", year.year), member("first", year.first), member("repeat", year.repeat),
                      member("pictures", year.pictures) }
                      .join(", ")
                + "}";
    return list(objects);
}

QString placesJson(const CollectionStatistics& statistics)
{
    QStringList objects;
    // Place names are free text and need the escapes; the counts go in as plain numbers.
    for (const PlaceFigures& place : statistics.places)
        objects << "{" + member("place", quoted(place.place)) + ", " + member("sightings", place.sightings) + "}";
    return list(objects);
}

QString groupsJson(const CollectionStatistics& statistics)
{
    QStringList objects;
    for (const GroupFigures& group : statistics.groups)
        objects << "{"
                + QStringList { member("group", quoted(group.group)), member("sightings", group.sightings),
                      member("fleet", group.fleet), member("seen", group.seen) }
                      .join(", ")
                + "}";
    return list(objects);
}

}

QByteArray json(const CollectionStatistics& statistics)
{
    const QStringList members { member("years", yearsJson(statistics)), member("undated", statistics.undated),
        member("places", placesJson(statistics)), member("groups", groupsJson(statistics)) };
    // The braces, the two blanks and the final line break are added here, so the parts must bring
    // none of these for the outer level.
    return ("{\n  " + members.join(",\n  ") + "\n}\n").toUtf8();
}

QString text(const CollectionStatistics& statistics)
{
    QStringList lines { QObject::tr("Sichtungen je Jahr (erstmals / wieder gesehen, Bilder):") };
    for (const YearFigures& year : statistics.years)
        lines << QObject::tr("  %1: %2 / %3, %4").arg(year.year).arg(year.first).arg(year.repeat).arg(year.pictures);
    // Sightings without a valid date get a line of their own, as they belong to no year.
    lines << QObject::tr("Ohne gültiges Datum: %1").arg(statistics.undated) << QObject::tr("Orte (Sichtungen):");
    for (const PlaceFigures& place : statistics.places)
        lines << QObject::tr("  %1: %2").arg(CheckReport::escaped(place.place)).arg(place.sightings);
    lines << QObject::tr("Gruppen (Sichtungen, Bestandsnummern gesehen):");
    // A group without a known fleet gets the short form, which avoids "0 von 0". With 12 sightings
    // and 3 of 8 numbers seen, the long form reads "12, 3 von 8".
    for (const GroupFigures& group : statistics.groups)
        lines << (group.fleet > 0
                ? QObject::tr("  %1: %2, %3 von %4")
                      .arg(CheckReport::escaped(group.group))
                      .arg(group.sightings)
                      .arg(group.seen)
                      .arg(group.fleet)
                : QObject::tr("  %1: %2").arg(CheckReport::escaped(group.group)).arg(group.sightings));
    // join() puts breaks only between lines, so the last one gets its own.
    return lines.join('\n') + '\n';
}

}
