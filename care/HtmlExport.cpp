#include "care/HtmlExport.h"

#include "care/ExportTarget.h"
#include "care/FleetOverview.h"
#include "pictures/ImageFile.h"
#include "pictures/ResolvedPath.h"

#include "care/CountedNoun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUrl>

#include <unistd.h>

namespace {

const char* PictureFolder = "bilder";
const char* CopiesFolder = "./Data/Pictures";

const char* Style = "body{font-family:sans-serif;margin:1em;background:#f4f4f4;color:#0c0f76}"
                    "ul.kacheln{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:1em}"
                    "ul.kacheln li{background:#dedede;border:1px solid #00008b;padding:.5em;max-width:400px}"
                    "img{max-width:100%;height:auto}dl{margin:.3em 0}dt{font-weight:bold;float:left;"
                    "margin-right:.4em}dd{margin:0}"
                    "table.bestand{border-collapse:collapse;background:#fff}table.bestand th,table.bestand td{"
                    "border:1px solid #00008b;padding:.2em .5em}tr.fehlt{color:#8b0000}"
                    "@media print{body{background:#fff;color:#000}}";

QString esc(const QString& text)
{
    return text.toHtmlEscaped().replace('\'', "&#39;");
}

QString href(const QString& relative)
{
    return esc(QString::fromUtf8(QUrl::toPercentEncoding(relative, "/")));
}

QString numberKey(qint64 seriesId, const QString& number)
{
    return QString::number(seriesId) + '\n' + number;
}

QString numberKey(const ListedEntry& entry)
{
    return numberKey(entry.seriesId, entry.number);
}

QString fleetPage(qint64 seriesId)
{
    return QString("bestand-%1.html").arg(seriesId);
}

QString germanDate(const QDate& date)
{
    return date.toString("dd.MM.yyyy");
}

QString entryCount(int count)
{
    return countedNoun(count, QObject::tr("Eintrag"), QObject::tr("Einträge"));
}

bool linkOrCopy(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 || QFile::copy(from, to);
}

}

HtmlExport::HtmlExport(const QSqlDatabase& db)
    : m_db(db)
{
}

QString HtmlExport::seriesPage(qint64 seriesId)
{
    return QString("baureihe-%1.html").arg(seriesId);
}

int HtmlExport::write(const QString& dir, QString* error)
{
    const ExportTarget target(dir);
    if (!target.refusal().isEmpty()) {
        *error = target.refusal();
        return -1;
    }
    m_dir = target.path();
    if (!QDir().mkpath(QDir(m_dir).filePath(PictureFolder))) {
        *error = QObject::tr("Der Ordner %1 kann nicht angelegt werden.").arg(dir);
        return -1;
    }
    const EntryListing listing(m_db);
    const QList<ListedEntry> entries = listing.entries();
    const QList<ListedSeries> allSeries = listing.series();
    QMap<qint64, QList<ListedEntry>> bySeries;
    QMap<QString, QList<ListedEntry>> byNumber;
    for (const ListedEntry& entry : entries) {
        bySeries[entry.seriesId].append(entry);
        const QString key = numberKey(entry);
        if (!m_numberPages.contains(key))
            m_numberPages.insert(key, QString("lok-%1-%2.html").arg(entry.seriesId).arg(m_numberPages.size() + 1));
        byNumber[key].append(entry);
    }
    int pages = 0;
    QString index = QString("<h1>%1</h1>\n<ul class=\"kacheln\">\n").arg(QObject::tr("Baureihe-Gruppen"));
    for (const ListedGroup& group : listing.groups()) {
        index += QString("<li><h2>%1</h2>\n").arg(esc(group.name));
        if (!group.picture.isEmpty())
            index += picture(group.picture, group.name);
        index += "<ul>\n";
        for (const ListedSeries& series : allSeries)
            if (series.groupId == group.id)
                index += QString("<li><a href=\"%1\">%2</a> (%3)</li>\n")
                             .arg(href(seriesPage(series.id)), esc(series.name),
                                 entryCount(bySeries.value(series.id).size()));
        index += "</ul></li>\n";
    }
    index += "</ul>\n";
    for (const ListedSeries& series : allSeries) {
        QString body = QString("<p><a href=\"index.html\">%1</a></p>\n<h1>%2 %3</h1>\n<ul class=\"kacheln\">\n")
                           .arg(QObject::tr("Zurück zur Übersicht"), QObject::tr("Baureihe"), esc(series.name));
        for (const ListedEntry& entry : bySeries.value(series.id))
            body += tile(entry, true);
        body += "</ul>\n";
        if (!writePage(seriesPage(series.id), QObject::tr("Baureihe %1").arg(series.name), body))
            break;
        ++pages;
    }
    for (auto it = byNumber.cbegin(); it != byNumber.cend() && m_error.isEmpty(); ++it) {
        const ListedEntry& first = it.value().first();
        QString body = QString("<p><a href=\"%1\">%2</a></p>\n<h1>%3</h1>\n<ul class=\"kacheln\">\n")
                           .arg(href(seriesPage(first.seriesId)), QObject::tr("Zurück zur Baureihe"),
                               esc(QObject::tr("Alle Sichtungen der Lok %1").arg(first.number)));
        for (const ListedEntry& entry : it.value())
            body += tile(entry, false);
        body += "</ul>\n";
        if (writePage(numberPage(first), QObject::tr("Lok %1").arg(first.number), body))
            ++pages;
    }
    const FleetOverview fleets = FleetOverview::read();
    if (!fleets.error.isEmpty())
        fail(QObject::tr("Der Bestand kann nicht gelesen werden: %1").arg(fleets.error));
    pages += writeFleetPages(fleets);
    index += fleetIndex(fleets);
    if (writePage("index.html", QObject::tr("Ravo App: Sammlung"), index))
        ++pages;
    if (!m_error.isEmpty()) {
        *error = m_error;
        return -1;
    }
    return pages;
}

QString HtmlExport::numberPage(const ListedEntry& entry) const
{
    return m_numberPages.value(numberKey(entry));
}

QString HtmlExport::tile(const ListedEntry& entry, bool withNumberLink)
{
    QString number = esc(entry.number);
    if (withNumberLink)
        number = QString("<a href=\"%1\">%2</a>").arg(href(numberPage(entry)), number);
    QString html
        = QString("<li><dl>\n<dt>%1</dt><dd>%2</dd>\n<dt>%3</dt><dd>%4</dd>\n"
                  "<dt>%5</dt><dd>%6</dd>\n<dt>%7</dt><dd>%8</dd>\n</dl>\n")
              .arg(QObject::tr("Nummer:"), number, QObject::tr("Ort:"), esc(entry.place), QObject::tr("Datum:"),
                  esc(entry.germanDate()), QObject::tr("Kommentar:"), esc(entry.comment));
    for (const ListedPicture& photo : entry.pictures)
        html += picture(photo.copy, QObject::tr("Lok %1").arg(entry.number));
    return html + "</li>\n";
}

int HtmlExport::missingPictures() const
{
    return m_missing.size();
}

QString HtmlExport::picture(const QString& copyPath, const QString& alt)
{
    if (!m_pictures.contains(copyPath) && !m_missing.contains(copyPath)) {
        const QString relative = takeIn(copyPath);
        if (relative.isEmpty())
            m_missing.insert(copyPath);
        else
            m_pictures.insert(copyPath, relative);
    }
    if (m_missing.contains(copyPath))
        return QString("<p>%1</p>\n").arg(QObject::tr("(Bild fehlt)"));
    return QString("<p><img src=\"%1\" alt=\"%2\"/></p>\n").arg(href(m_pictures.value(copyPath)), esc(alt));
}

// A row may name any file (another program wrote it, a backup brought it
// back), and the gallery is made to be sent: only a file that really lies
// below ./Data/Pictures and is a picture goes in. It keeps its place below
// bilder/, so two copies never clash.
QString HtmlExport::takeIn(const QString& copyPath)
{
    const QString source = ResolvedPath::of(copyPath);
    if (!QFileInfo(source).isFile() || !ResolvedPath::isInside(source, CopiesFolder)
        || ImageFile::read(source).isNull())
        return QString();
    const QString relative = PictureFolder + ('/' + QDir(ResolvedPath::of(CopiesFolder)).relativeFilePath(source));
    const ExportTarget target(QDir(m_dir).filePath(relative));
    if (!target.refusal().isEmpty())
        return fail(target.refusal());
    if (!QDir().mkpath(QFileInfo(target.path()).path()))
        return fail(QObject::tr("Der Ordner %1 kann nicht angelegt werden.").arg(QFileInfo(target.path()).path()));
    if (!QFileInfo::exists(target.path()) && !linkOrCopy(source, target.path()))
        return fail(QObject::tr("%1 kann nicht nach %2 kopiert werden.").arg(source, target.path()));
    return relative;
}

QString HtmlExport::fail(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
    return QString();
}

bool HtmlExport::writePage(const QString& name, const QString& title, const QString& body)
{
    if (!m_error.isEmpty())
        return false;
    const QString page = QString("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                                 "<title>%1</title>\n<style>%2</style>\n</head>\n<body>\n%3</body>\n</html>\n")
                             .arg(esc(title), Style, body);
    const QString fileName = QDir(m_dir).filePath(name);
    QString error;
    if (ExportTarget(fileName).write(page.toUtf8(), &error))
        return true;
    fail(QObject::tr("%1 kann nicht geschrieben werden: %2").arg(fileName, error));
    return false;
}

// The fleet of each series as a printable table; a seen number is ticked,
// with its first and last date and a link to its page.
int HtmlExport::writeFleetPages(const FleetOverview& fleets)
{
    int pages = 0;
    for (const FleetOverview::Entry& entry : fleets.series) {
        QString body = QString("<p><a href=\"index.html\">%1</a></p>\n<h1>%2</h1>\n<p>%3</p>\n")
                           .arg(QObject::tr("Zurück zur Übersicht"),
                               esc(QObject::tr("Bestand %1 (%2)").arg(entry.series.name, entry.series.group)),
                               esc(entry.tally.header(entry.series.name)));
        body += QString("<table class=\"bestand\">\n<tr><th>%1</th><th>%2</th><th>%3</th><th>%4</th><th>%5</th>"
                        "<th>%6</th></tr>\n")
                    .arg(QObject::tr("Nummer"), QObject::tr("Status"), QObject::tr("Gesehen"), QObject::tr("Erstmals"),
                        QObject::tr("Zuletzt"), QObject::tr("Notiz"));
        for (const FleetLine& line : entry.tally.lines())
            body += fleetRow(line);
        body += "</table>\n";
        if (!writePage(fleetPage(entry.series.id), QObject::tr("Bestand %1").arg(entry.series.name), body))
            break;
        ++pages;
    }
    return pages;
}

QString HtmlExport::fleetRow(const FleetLine& line) const
{
    QString number = esc(line.fleet.number);
    const QString page = m_numberPages.value(numberKey(line.fleet.seriesId, line.sighted.number));
    if (line.seen && !page.isEmpty())
        number = QString("<a href=\"%1\">%2</a>").arg(href(page), number);
    return QString("<tr%1><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>\n")
        .arg(line.seen ? QString() : QString(" class=\"fehlt\""), number,
            esc(FleetNumber::statusText(line.fleet.status)), line.seen ? QString("&#10003;") : QString(),
            germanDate(line.sighted.first), germanDate(line.sighted.last), esc(line.fleet.note));
}

QString HtmlExport::fleetIndex(const FleetOverview& fleets) const
{
    if (fleets.series.isEmpty())
        return QString();
    QString html = QString("<h2>%1</h2>\n<ul>\n").arg(QObject::tr("Bestand"));
    for (const FleetOverview::Entry& entry : fleets.series)
        html += QString("<li><a href=\"%1\">%2</a></li>\n")
                    .arg(href(fleetPage(entry.series.id)), esc(entry.tally.header(entry.series.name)));
    return html + "</ul>\n";
}
