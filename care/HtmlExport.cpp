/*
 * Writes the collection as linked HTML pages with pictures and thumbnails. write() first lets
 * prepare() claim the folder, then sorts the entries by series and by number, and writes series
 * pages, number pages, fleet pages and last the index. The order matters: page names for numbers
 * are fixed before the first tile links to them, and the series pages record in m_entryPages where
 * each entry stands, which the number pages need for their way back. picture() takes copies in as
 * pages mention them and remembers the result. The first failure is kept in m_error; from then on
 * writePage() writes nothing and write() ends with -1.
 */
#include "care/HtmlExport.h"

#include "care/CountedNoun.h"
#include "care/ExportTarget.h"
#include "care/FleetOverview.h"
#include "care/GalleryManifest.h"
#include "care/TerminalProgress.h"
#include "pictures/ImageFile.h"
#include "pictures/ResolvedPath.h"
#include "storage/Database.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUrl>

#include <unistd.h>

namespace {

const char* PictureFolder = "bilder";
const char* ThumbnailFolder = "klein";
// Relative to the working directory, which prepare() treats as the collection's folder.
const char* CopiesFolder = "./Data/Pictures";
// A phone shows a tile this size without scrolling sideways.
const QSize ThumbnailSize(320, 240);
const int TilesPerPage = 100;

// Put into each page, so there is no style file to send along. The class names are those the page
// code below writes; change both together.
const char* Style = "body{font-family:sans-serif;margin:1em;background:#f4f4f4;color:#0c0f76}"
                    "ul.kacheln{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:1em}"
                    "ul.kacheln li{background:#dedede;border:1px solid #00008b;padding:.5em;max-width:400px}"
                    "img{max-width:100%;height:auto}dl{margin:.3em 0}dt{font-weight:bold;float:left;"
                    "margin-right:.4em}dd{margin:0}p.stand{font-size:small}"
                    "table.bestand{border-collapse:collapse;background:#fff}table.bestand th,table.bestand td{"
                    "border:1px solid #00008b;padding:.2em .5em}tr.fehlt{color:#8b0000}"
                    "@media print{body{background:#fff;color:#000}}";

QString esc(const QString& text)
{
    // The apostrophe is replaced after the escaping, or the ampersand of its own code would be
    // escaped again. With it the result fits text and attributes in either kind of quotes.
    return text.toHtmlEscaped().replace('\'', "&#39;");
}

// A comment's own line breaks, which HTML would run together.
QString escLines(const QString& text)
{
    // CRLF is folded first so that it gives one break, and the break tags come after esc(), which
    // would otherwise turn them into visible text.
    return esc(QString(text).replace("\r\n", "\n")).replace('\n', "<br/>");
}

QString href(const QString& relative)
{
    // Slashes stay as folder separators, while characters with a meaning in a link are encoded:
    // bilder/a#1.jpg becomes bilder/a%231.jpg. Without that a browser would cut the name at the #.
    return esc(QString::fromUtf8(QUrl::toPercentEncoding(relative, "/")));
}

QString numberKey(qint64 seriesId, const QString& number)
{
    // The id has only digits, so the first line break ends it and two pairs cannot share a key:
    // series 1 with number 23 differs from series 12 with number 3.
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
    // An invalid date gives an empty text, which leaves the table cell blank.
    return date.toString("dd.MM.yyyy");
}

QString entryCount(int count)
{
    return countedNoun(count, QObject::tr("Eintrag"), QObject::tr("Einträge"));
}

bool linkOrCopy(const QString& from, const QString& to)
{
    // A hard link needs no further disk space but works only within one file system; otherwise the
    // file is copied. Both fail when the target exists, so nothing is overwritten. A linked
    // picture shares its content with the collection's copy, so changing it in place changes both.
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 || QFile::copy(from, to);
}

// bilder/X/y.jpg has its thumbnail at klein/X/y.jpg, always a JPEG.
QString thumbnailName(const QString& relative)
{
    const QString below = relative.mid(QString(PictureFolder).size() + 1);
    const QString suffix = QFileInfo(below).suffix().toLower();
    // The ending is added, not exchanged: bilder/X/a.png gets klein/X/a.png.jpg, apart from the
    // klein/X/a.jpg of a picture a.jpg beside it.
    return ThumbnailFolder + ('/' + (suffix == "jpg" || suffix == "jpeg" ? below : below + ".jpg"));
}

QByteArray thumbnail(const QImage& image)
{
    // Shrinks to fit both limits and keeps the shape: 3000 by 4000 becomes 180 by 240. A picture
    // that already fits is not enlarged.
    const QImage small = image.width() > ThumbnailSize.width() || image.height() > ThumbnailSize.height()
        ? image.scaled(ThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG", 85);
    return bytes;
}

QString pageLinks(qint64 seriesId, int page, int pageCount)
{
    // A series on a single page needs no links, and callers can insert the empty text as it is.
    if (pageCount < 2)
        return QString();
    QString links = QString("<p>%1").arg(QObject::tr("Seite:"));
    for (int k = 1; k <= pageCount; ++k)
        links += k == page ? QString(" <strong>%1</strong>").arg(k)
                           : QString(" <a href=\"%1\">%2</a>").arg(href(HtmlExport::seriesPage(seriesId, k))).arg(k);
    return links + "</p>\n";
}

}

HtmlExport::HtmlExport(const QSqlDatabase& db)
    : m_db(db)
{
}

// Defined here, where GalleryManifest is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
HtmlExport::~HtmlExport() = default;

QString HtmlExport::seriesPage(qint64 seriesId, int page)
{
    // The first page carries no page number, so series 7 starts at baureihe-7.html whether or not
    // it is split; its second page is baureihe-7-2.html.
    return page <= 1 ? QString("baureihe-%1.html").arg(seriesId)
                     : QString("baureihe-%1-%2.html").arg(seriesId).arg(page);
}

// The members filled during an export are not cleared at the start, so each export needs an object
// of its own. On success the error is left empty.
int HtmlExport::write(const QString& dir, QString* error)
{
    *error = prepare(dir);
    if (!error->isEmpty())
        return -1;
    const EntryListing listing(m_db);
    const QList<ListedEntry> entries = listing.entries();
    QMap<qint64, QList<ListedEntry>> bySeries;
    QMap<QString, QList<ListedEntry>> byNumber;
    for (const ListedEntry& entry : entries) {
        bySeries[entry.seriesId].append(entry);
        const QString key = numberKey(entry);
        // The file name uses a count that runs on across all series, not the number's text, which
        // may hold characters unfit for a file name. If the first number is in series 7 and the
        // next new one in series 9, they get lok-7-1.html and lok-9-2.html.
        if (!m_numberPages.contains(key))
            m_numberPages.insert(key, QString("lok-%1-%2.html").arg(entry.seriesId).arg(m_numberPages.size() + 1));
        byNumber[key].append(entry);
    }
    const QList<ListedSeries> allSeries = listing.series();
    int pages = 0;
    // One step per series and per number, plus one for the fleet pages and index together: 3
    // series and 10 numbers make 14.
    TerminalProgress progress(QObject::tr("Galerie schreiben"), allSeries.size() + byNumber.size() + 1);
    int done = 0;
    // Series pages must come before the number pages, since writeSeries() fills m_entryPages. A
    // series without entries gets an empty list and still a page.
    for (const ListedSeries& series : allSeries) {
        pages += writeSeries(series, bySeries.value(series.id));
        progress.show(++done);
    }
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
        pages += writeNumber(it.value());
        progress.show(++done);
    }
    const FleetOverview fleets = FleetOverview::read();
    // No return here: with m_error set, the page writing that follows does nothing, and control
    // still reaches finish() below.
    if (!fleets.error.isEmpty())
        fail(QObject::tr("Der Bestand kann nicht gelesen werden: %1").arg(fleets.error));
    pages += writeFleetPages(fleets);
    // Written last, so a failed export does not put a new start page over incomplete pages. The
    // body is built before writePage() runs, so a group picture that fails in indexBody() also
    // stops this page.
    pages += writePage("index.html", QObject::tr("Ravo App: Sammlung"),
        indexBody(listing.groups(), allSeries, bySeries) + fleetIndex(fleets));
    progress.show(++done);
    // Needed after a failure too: finish(false) lists what was written so far, so that a later
    // export can recognise and clear it.
    const QString listFailure = m_manifest->finish(m_error.isEmpty());
    // fail() keeps an earlier error, so trouble with the list does not hide what went wrong first.
    if (!listFailure.isEmpty())
        fail(listFailure);
    if (!m_error.isEmpty()) {
        *error = m_error;
        return -1;
    }
    return pages;
}

// The gallery goes into a folder of its own: an empty one or one with an
// earlier gallery; never the collection's folder.
QString HtmlExport::prepare(const QString& dir)
{
    const ExportTarget target(dir);
    if (!target.refusal().isEmpty())
        return target.refusal();
    // Compared as resolved paths, so another spelling of the working directory is refused as well.
    if (target.path() == ResolvedPath::of("."))
        return QObject::tr("%1 ist der Ordner der Sammlung; bitte einen eigenen Ordner für die Galerie angeben.")
            .arg(dir);
    m_dir = target.path();
    m_manifest = std::make_unique<GalleryManifest>(m_dir);
    // Must come before the picture folder is made: with bilder in it, a new folder would no longer
    // be empty and open() would refuse it.
    const QString refusal = m_manifest->open();
    if (!refusal.isEmpty())
        return refusal;
    // Creates the gallery folder as well when it is not there yet.
    if (!QDir().mkpath(QDir(m_dir).filePath(PictureFolder)))
        return QObject::tr("Der Ordner %1 kann nicht angelegt werden.").arg(dir);
    // The collection's date is the time its database file was last changed, not the time of the
    // export.
    const QDate changed = QFileInfo(Database::FilePath).lastModified().date();
    m_stand = QObject::tr("Stand: %1").arg(changed.toString("dd.MM.yyyy"));
    return QString();
}

QString HtmlExport::indexBody(const QList<ListedGroup>& groups, const QList<ListedSeries>& allSeries,
    const QMap<qint64, QList<ListedEntry>>& bySeries)
{
    QString index = QString("<h1>%1</h1>\n<ul class=\"kacheln\">\n").arg(QObject::tr("Baureihe-Gruppen"));
    for (const ListedGroup& group : groups) {
        index += QString("<li><h2>%1</h2>\n").arg(esc(group.name));
        // A group without a picture path shows nothing, while one whose file cannot be taken in
        // shows the note for a missing picture.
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
    return index + "</ul>\n";
}

// A large series is split into pages of TilesPerPage tiles, so that a
// phone does not load thousands of pictures at once.
int HtmlExport::writeSeries(const ListedSeries& series, const QList<ListedEntry>& entries)
{
    // Rounds up: 250 entries give (250 + 99) / 100 = 3 pages. At least one page is written even
    // without entries, because the index links to it.
    const int pageCount = std::max(1, int((entries.size() + TilesPerPage - 1) / TilesPerPage));
    int written = 0;
    for (int page = 1; page <= pageCount; ++page) {
        const QString links = pageLinks(series.id, page, pageCount);
        QString body = QString("<p><a href=\"index.html\">%1</a></p>\n<h1>%2 %3</h1>\n%4<ul class=\"kacheln\">\n")
                           .arg(QObject::tr("Zurück zur Übersicht"), QObject::tr("Baureihe"), esc(series.name), links);
        // Page 3 of 250 entries covers the positions 200 to 249; the smaller of the two limits
        // ends the last page.
        for (int k = (page - 1) * TilesPerPage; k < std::min(int(entries.size()), page * TilesPerPage); ++k) {
            // Recorded for writeNumber(), which leads back to the very page that shows the entry,
            // not just to the first one.
            m_entryPages.insert(entries.at(k).id, seriesPage(series.id, page));
            body += tile(entries.at(k), true);
        }
        body += "</ul>\n" + links;
        // writePage() gives true or false, which adds 1 or 0, so only pages really written are
        // counted.
        written += writePage(seriesPage(series.id, page), QObject::tr("Baureihe %1").arg(series.name), body);
    }
    return written;
}

// An entry whose series is gone has no series page to go back to.
int HtmlExport::writeNumber(const QList<ListedEntry>& sightings)
{
    // The list must not be empty. write() creates it by appending an entry, so there is at least
    // one.
    const ListedEntry& first = sightings.first();
    const QString back = m_entryPages.value(first.id);
    QString body = QString("<p><a href=\"%1\">%2</a></p>\n<h1>%3</h1>\n<ul class=\"kacheln\">\n")
                       .arg(href(back.isEmpty() ? "index.html" : back),
                           back.isEmpty() ? QObject::tr("Zurück zur Übersicht") : QObject::tr("Zurück zur Baureihe"),
                           esc(QObject::tr("Alle Sichtungen der Lok %1").arg(first.number)));
    // Without the number link, which would lead to this same page.
    for (const ListedEntry& entry : sightings)
        body += tile(entry, false);
    body += "</ul>\n";
    return writePage(numberPage(first), QObject::tr("Lok %1").arg(first.number), body);
}

QString HtmlExport::numberPage(const ListedEntry& entry) const
{
    return m_numberPages.value(numberKey(entry));
}

QString HtmlExport::tile(const ListedEntry& entry, bool withNumberLink)
{
    // Escaped before the link is wrapped around it; from here on the text is HTML and must not be
    // escaped again.
    QString number = esc(entry.number);
    if (withNumberLink)
        number = QString("<a href=\"%1\">%2</a>").arg(href(numberPage(entry)), number);
    // All eight values go into one arg call. In a chain, a place or comment containing %8 would be
    // taken for a placeholder by the next call.
    QString html
        = QString("<li><dl>\n<dt>%1</dt><dd>%2</dd>\n<dt>%3</dt><dd>%4</dd>\n"
                  "<dt>%5</dt><dd>%6</dd>\n<dt>%7</dt><dd>%8</dd>\n</dl>\n")
              .arg(QObject::tr("Nummer:"), number, QObject::tr("Ort:"), esc(entry.place), QObject::tr("Datum:"),
                  esc(entry.germanDate()), QObject::tr("Kommentar:"), escLines(entry.comment));
    // The number goes in unescaped because picture() escapes the alternative text itself.
    for (const ListedPicture& photo : entry.pictures)
        html += picture(photo.copy, QObject::tr("Lok %1").arg(entry.number));
    return html + "</li>\n";
}

int HtmlExport::missingPictures() const
{
    // Counts distinct copy paths, so a missing file used by two entries counts once. Group
    // pictures are included.
    return m_missing.size();
}

QString HtmlExport::picture(const QString& copyPath, const QString& alt)
{
    // Both outcomes are remembered, so a path used on several pages is read and copied once and a
    // bad one is not tried again.
    if (!m_pictures.contains(copyPath) && !m_missing.contains(copyPath)) {
        const QString relative = takeIn(copyPath);
        if (relative.isEmpty())
            m_missing.insert(copyPath);
        else
            m_pictures.insert(copyPath, relative);
    }
    if (m_missing.contains(copyPath))
        return QString("<p>%1</p>\n").arg(QObject::tr("(Bild fehlt)"));
    const QString relative = m_pictures.value(copyPath);
    // The small picture is shown and links to the large one. One arg call again, because encoded
    // links contain percent signs.
    return QString("<p><a href=\"%1\"><img src=\"%2\" alt=\"%3\"/></a></p>\n")
        .arg(href(relative), href(thumbnailName(relative)), esc(alt));
}

// A row may name any file (another program wrote it, a backup brought it
// back), and the gallery is made to be sent: only a file that really lies
// below ./Data/Pictures and is a picture goes in. It keeps its place below
// bilder/, so two copies never clash; its thumbnail the same place below
// klein/.
QString HtmlExport::takeIn(const QString& copyPath)
{
    // The checks and the copying all use this resolved path, so what is tested is also what goes
    // into the gallery.
    const QString source = ResolvedPath::of(copyPath);
    if (!QFileInfo(source).isFile() || !ResolvedPath::isInside(source, CopiesFolder))
        return QString();
    // Decoding serves twice: it proves that the file is a picture, and it supplies the thumbnail.
    // Up to here an unusable file just counts as missing; the failures below go through fail() and
    // end the export.
    const QImage image = ImageFile::read(source);
    if (image.isNull())
        return QString();
    // The brackets matter: '/' must first join the QString, as adding a char to a const char
    // pointer would only move the pointer. Data/Pictures/X/y.jpg becomes bilder/X/y.jpg.
    const QString relative = PictureFolder + ('/' + QDir(ResolvedPath::of(CopiesFolder)).relativeFilePath(source));
    const ExportTarget target(QDir(m_dir).filePath(relative));
    const ExportTarget small(QDir(m_dir).filePath(thumbnailName(relative)));
    // Both places are checked before either is written, so a refused thumbnail does not leave its
    // picture behind.
    const QString refusal = target.refusal().isEmpty() ? small.refusal() : target.refusal();
    if (!refusal.isEmpty())
        return fail(refusal);
    for (const QString& file : { target.path(), small.path() })
        if (!QDir().mkpath(QFileInfo(file).path()))
            return fail(QObject::tr("Der Ordner %1 kann nicht angelegt werden.").arg(QFileInfo(file).path()));
    // A file there that no gallery listed is the user's and stays off the list.
    if (!QFileInfo::exists(target.path())) {
        if (!linkOrCopy(source, target.path()))
            return fail(QObject::tr("%1 kann nicht nach %2 kopiert werden.").arg(source, target.path()));
        m_manifest->add(relative);
    } else if (m_manifest->listedEarlier(relative)) {
        // The picture is already there from the earlier gallery and is not copied again, but it
        // must be listed anew, or finish() would remove it as left over.
        m_manifest->add(relative);
    }
    QString error;
    // Unlike the picture, the thumbnail is written on every export.
    if (!small.write(thumbnail(image), &error))
        return fail(QObject::tr("%1 kann nicht geschrieben werden: %2").arg(small.path(), error));
    m_manifest->add(thumbnailName(relative));
    return relative;
}

QString HtmlExport::fail(const QString& error)
{
    // Later errors are often consequences of the first, so only that one is kept. The empty result
    // lets a caller report and return in one statement.
    if (m_error.isEmpty())
        m_error = error;
    return QString();
}

bool HtmlExport::writePage(const QString& name, const QString& title, const QString& body)
{
    // After a failure no further page is written, so callers need not check for one before each
    // call.
    if (!m_error.isEmpty())
        return false;
    // The four values go in with a single arg call, since the style and the body contain percent
    // signs of their own. The body arrives as finished HTML; title and date are escaped here.
    const QString page = QString("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
                                 "<title>%1</title>\n<style>%2</style>\n</head>\n<body>\n%3<p class=\"stand\">%4</p>\n"
                                 "</body>\n</html>\n")
                             .arg(esc(title), Style, body, esc(m_stand));
    const QString fileName = QDir(m_dir).filePath(name);
    QString error;
    if (ExportTarget(fileName).write(page.toUtf8(), &error)) {
        // Listed only once written, so the list does not claim a page that failed.
        m_manifest->add(name);
        return true;
    }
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
        // A failed page has set m_error, so the remaining ones would be turned away too.
        if (!writePage(fleetPage(entry.series.id), QObject::tr("Bestand %1").arg(entry.series.name), body))
            break;
        ++pages;
    }
    return pages;
}

QString HtmlExport::fleetRow(const FleetLine& line) const
{
    QString number = esc(line.fleet.number);
    // Looked up by the number as sighted, not as the fleet has it, because the keys of
    // m_numberPages are made from the entries.
    const QString page = m_numberPages.value(numberKey(line.fleet.seriesId, line.sighted.number));
    if (line.seen && !page.isEmpty())
        number = QString("<a href=\"%1\">%2</a>").arg(href(page), number);
    // An unseen number gets the row class that colours it, and no tick. The tick is a finished
    // HTML code and therefore goes in unescaped.
    return QString("<tr%1><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>\n")
        .arg(line.seen ? QString() : QString(" class=\"fehlt\""), number,
            esc(FleetNumber::statusText(line.fleet.status)), line.seen ? QString("&#10003;") : QString(),
            germanDate(line.sighted.first), germanDate(line.sighted.last), esc(line.fleet.note));
}

QString HtmlExport::fleetIndex(const FleetOverview& fleets) const
{
    // Without a fleet the index has no heading over an empty list.
    if (fleets.series.isEmpty())
        return QString();
    QString html = QString("<h2>%1</h2>\n<ul>\n").arg(QObject::tr("Bestand"));
    // Links to the same names that writeFleetPages() gives its pages; both take them from
    // fleetPage().
    for (const FleetOverview::Entry& entry : fleets.series)
        html += QString("<li><a href=\"%1\">%2</a></li>\n")
                    .arg(href(fleetPage(entry.series.id)), esc(entry.tally.header(entry.series.name)));
    return html + "</ul>\n";
}
