/*
 * Writes the collection as static HTML pages: an index of groups, a page per series and a page per
 * number. write() reads the whole listing, gives each number its page name, then builds the pages
 * from tile() and picture(), which places a picture's file on first use. writePage() records a
 * failure in m_error, which stops the run. Nothing resets m_error, the page names or the picture
 * map, so one object serves one export.
 */
#include "storage/HtmlExport.h"

#include "storage/CountedNoun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QUrl>

#include <unistd.h>

namespace {

const char* PictureFolder = "bilder";

const char* Style = "body{font-family:sans-serif;margin:1em;background:#f4f4f4;color:#0c0f76}"
                    "ul.kacheln{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:1em}"
                    "ul.kacheln li{background:#dedede;border:1px solid #00008b;padding:.5em;max-width:400px}"
                    "img{max-width:100%;height:auto}dl{margin:.3em 0}dt{font-weight:bold;float:left;"
                    "margin-right:.4em}dd{margin:0}";

QString esc(const QString& text)
{
    // toHtmlEscaped() leaves the apostrophe alone. It is replaced afterwards, so that the
    // ampersand of its replacement is not escaped again.
    return text.toHtmlEscaped().replace('\'', "&#39;");
}

QString href(const QString& relative)
{
    // Slashes stay as separators while the rest is encoded: bilder/7/a#1.jpg becomes
    // bilder/7/a%231.jpg, where a bare # would cut the link short.
    return esc(QString::fromUtf8(QUrl::toPercentEncoding(relative, "/")));
}

QString numberKey(const ListedEntry& entry)
{
    // The line break keeps id 1 with number 23 apart from id 12 with number 3.
    return QString::number(entry.seriesId) + '\n' + entry.number;
}

QString entryCount(int count)
{
    return countedNoun(count, QObject::tr("Eintrag"), QObject::tr("Einträge"));
}

bool linkOrCopy(const QString& from, const QString& to)
{
    // A hard link needs no second copy of the data but works only within one file system;
    // otherwise the file is copied.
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

// Answers the number of pages written, or -1 with error set; pages finished before a failure stay
// in the folder.
int HtmlExport::write(const QString& dir, QString* error)
{
    m_dir = QDir(dir).absolutePath();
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
        // Page names must exist before a series page links to them. The counter runs across all
        // series and stands in for the number, which may hold characters unfit for a file name: a
        // number of series 5 after three earlier ones gets lok-5-4.html.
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
    // An error from the series pages keeps this loop from starting. Each list holds at least the
    // entry that created it, so first() is valid.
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
    // The index comes last, so that a new one appears only once the pages it leads to are written.
    if (m_error.isEmpty() && writePage("index.html", QObject::tr("Ravo App: Sammlung"), index))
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
    // One arg() call fills all eight places in a single pass, so a %5 inside a comment stays text;
    // chained calls would replace it.
    QString html
        = QString("<li><dl>\n<dt>%1</dt><dd>%2</dd>\n<dt>%3</dt><dd>%4</dd>\n"
                  "<dt>%5</dt><dd>%6</dd>\n<dt>%7</dt><dd>%8</dd>\n</dl>\n")
              .arg(QObject::tr("Nummer:"), number, QObject::tr("Ort:"), esc(entry.place), QObject::tr("Datum:"),
                  esc(entry.germanDate()), QObject::tr("Kommentar:"), esc(entry.comment));
    for (const ListedPicture& photo : entry.pictures)
        html += picture(photo.copy, QObject::tr("Lok %1").arg(entry.number));
    return html + "</li>\n";
}

// The copy keeps its folder and name below bilder/, which never clash.
QString HtmlExport::picture(const QString& copyPath, const QString& alt)
{
    if (!m_pictures.contains(copyPath)) {
        const QFileInfo source(copyPath);
        // A missing picture leaves a note in the page and does not fail the export.
        if (!source.isFile())
            return QString("<p>%1</p>\n").arg(QObject::tr("(Bild fehlt)"));
        const QString relative = QString("%1/%2/%3").arg(PictureFolder, source.dir().dirName(), source.fileName());
        const QString target = QDir(m_dir).filePath(relative);
        QDir().mkpath(QFileInfo(target).path());
        // A file already at the target is kept, since neither link nor copy would replace it.
        if (!QFileInfo::exists(target) && !linkOrCopy(copyPath, target))
            return QString("<p>%1</p>\n").arg(QObject::tr("(Bild fehlt)"));
        m_pictures.insert(copyPath, relative);
    }
    return QString("<p><img src=\"%1\" alt=\"%2\"/></p>\n").arg(href(m_pictures.value(copyPath)), esc(alt));
}

bool HtmlExport::writePage(const QString& name, const QString& title, const QString& body)
{
    QSaveFile file(QDir(m_dir).filePath(name));
    // The body carries percent-encoded links with parts such as %20, which a second arg() call
    // would take for places to fill.
    const QString page = QString("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                                 "<title>%1</title>\n<style>%2</style>\n</head>\n<body>\n%3</body>\n</html>\n")
                             .arg(esc(title), Style, body);
    // QSaveFile puts the page in place only at commit(), so a failed write leaves an earlier page
    // of that name intact.
    if (file.open(QIODevice::WriteOnly) && file.write(page.toUtf8()) >= 0 && file.commit())
        return true;
    m_error = QObject::tr("%1 kann nicht geschrieben werden: %2").arg(file.fileName(), file.errorString());
    return false;
}
