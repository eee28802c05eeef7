/*
 * Exports small collections as an HTML gallery and checks the folder galerie that comes out. Each
 * test builds a database in its own temporary directory, closes it, and then starts the program as
 * a separate process on the same files. The written pages are parsed back into records of text,
 * links, images and tiles, and the assertions compare these with what was stored. Gallery and
 * database are found by relative paths, so the current directory must stay the same from the first
 * insert to the last check.
 */
#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QXmlStreamReader>

#include <csignal>
#include <sys/resource.h>

using namespace CollectionFixture;
using namespace ProgramRun;

namespace {

struct Page {
    QString text;
    QStringList links;
    QStringList images;
    // The picture each image links to, by its source.
    QHash<QString, QString> imageLinks;
    int tiles = 0;
};

QString target(const QXmlStreamReader& reader, const char* attribute)
{
    // Decoding makes the value comparable with a file name: a%20b.jpg becomes "a b.jpg". A missing
    // attribute gives an empty string.
    return QUrl::fromPercentEncoding(reader.attributes().value(attribute).toUtf8());
}

// Reads the page as XML, so it must be well-formed. At a syntax error the loop ends, a warning is
// printed and the caller gets what was read up to there.
Page readPage(const QString& path)
{
    Page page;
    QXmlStreamReader reader(TestSupport::readFile(path));
    QString openLink;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters())
            page.text += reader.text();
        // After the closing tag an image counts as unlinked until the next a opens.
        if (reader.isEndElement() && reader.name() == u"a")
            openLink.clear();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"a")
            page.links << (openLink = target(reader, "href"));
        if (reader.name() == u"img") {
            page.images << target(reader, "src");
            page.imageLinks.insert(target(reader, "src"), openLink);
        }
        page.tiles += reader.name() == u"dl";
        if (reader.name() == u"br")
            page.text += '\n';
    }
    if (reader.hasError())
        qWarning() << path << reader.errorString();
    return page;
}

// Every page of the gallery by its name.
QHash<QString, Page> readGallery()
{
    QHash<QString, Page> pages;
    for (const QString& name : QDir("galerie").entryList({ "*.html" }, QDir::Files))
        pages.insert(name, readPage("galerie/" + name));
    return pages;
}

// Takes each link and image source as a file name below galerie. A link with a fragment or an
// outside address would therefore count as missing. Without any page the answer is true.
bool allLinksThere()
{
    const QHash<QString, Page> pages = readGallery();
    for (const Page& page : pages)
        for (const QString& file : page.links + page.images)
            if (!QFileInfo::exists("galerie/" + file))
                return false;
    return true;
}

// The picture is larger than the 320 by 240 allowed for thumbnails, so a test can tell a scaled
// image from the whole copy.
int pictureCopy(int entry, const QString& name)
{
    const QString copy = "./Data/Pictures/Folder001/" + name;
    TestSupport::writeImage(copy, 750, 500);
    return addPicture(entry, copy, "/fotos/" + name);
}

// Two groups and three series whose names sort otherwise by their letters.
struct Collection {
    int second = 0;
    int tenth = 0;
    int seriesTwo = 0;
    int seriesTen = 0;
    int seriesTenEntry = 0;

    // Ten is added before two, in the groups and in the series. Neither the order of insertion nor
    // that of the letters then puts 2 before 10, so naturalOrder passes only if the numbers in the
    // names are compared.
    Collection()
    {
        TestSupport::openFreshDatabase();
        tenth = addGroup("Gruppe 10");
        second = addGroup("Gruppe 2");
        seriesTen = addSeries("BR 10", second);
        // This must stay the second series added to the fresh database: page names carry the
        // series id, and pagesForPhones reads this one as baureihe-2.html.
        seriesTwo = addSeries("BR 2", second);
        addSeries("BR 1", tenth);
        pictureCopy(addEntry(seriesTwo, "2 001", "Basel", "Zeile 1\nZeile <2>", QDate(2019, 2, 3)), "zwei.jpg");
        seriesTenEntry = addEntry(seriesTen, "10 001", QDate(2018, 1, 1));
        pictureCopy(seriesTenEntry, "zehn.jpg");
    }
    // The tests give the object a scope of its own, so that the database is closed before the
    // program starts.
    ~Collection() { TestSupport::closeDatabase(); }
};

// The collection exported into galerie and opened again to be changed:
// the id of its series "BR 10", 0 when the export failed.
int exportThenReopen()
{
    int seriesTen = 0;
    {
        Collection c;
        seriesTen = c.seriesTen;
    }
    if (ravo({ "--export-html", "galerie" }).status != 0)
        return 0;
    // This is the default connection. The caller changes the data through it and closes it with
    // closeDatabase before the next export.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName("./Data/ravobas.dat");
    return db.open() ? seriesTen : 0;
}

// The pages take their Stand date from the file's modification time. It has to be set after the
// database is closed, since a later write would move it. QFile can set the time only on an open
// file.
void setDatabaseTime(const QDateTime& when)
{
    QFile database("Data/ravobas.dat");
    QVERIFY(database.open(QIODevice::ReadWrite));
    QVERIFY(database.setFileTime(when, QFileDevice::FileModificationTime));
}

}

class tst_HtmlGallery : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each test and each data row, and cleanup after it even when it
    // failed, so no files pass from one to the next.
    void init() { m_dir = std::make_unique<TempWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void pagesForPhones();
    void naturalOrder();
    void largeSeriesInPages();
    void newExportRemovesWhatIsGone();
    void failedExportKeepsEarlierGallery();
    void refusesForeignFolder_data();
    void refusesForeignFolder();

private:
    std::unique_ptr<TempWorkDir> m_dir;
};

// A viewport, thumbnails that link to the whole copy, the collection's date
// and the comment's own lines.
void tst_HtmlGallery::pagesForPhones()
{
    {
        Collection c;
    }
    setDatabaseTime(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
    const Run run = ravo({ "--export-html", "galerie" });
    QCOMPARE(run.status, 0);
    const QHash<QString, Page> pages = readGallery();
    QVERIFY(allLinksThere());
    QVERIFY(pages.size() >= 4);
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        const QByteArray html = TestSupport::readFile("galerie/" + it.key());
        QVERIFY2(html.contains("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>"),
            qPrintable(it.key()));
        QVERIFY2(it.value().text.contains("Stand: 04.03.2025"), qPrintable(it.key()));
        for (const QString& image : it.value().images) {
            QVERIFY2(image.startsWith("klein/"), qPrintable(image));
            const QString whole = it.value().imageLinks.value(image);
            QVERIFY2(whole.startsWith("bilder/"), qPrintable(it.key() + ": " + image + " -> " + whole));
            QCOMPARE(image.mid(QString("klein/").size()), whole.mid(QString("bilder/").size()));
            const QImage small(QDir("galerie").filePath(image), "JPEG");
            const QImage copy(QDir("galerie").filePath(whole));
            QVERIFY(!small.isNull() && !copy.isNull());
            QVERIFY2(small.width() <= 320 && small.height() <= 240, qPrintable(image));
            QCOMPARE(copy.size(), QSize(750, 500));
        }
    }
    const QString seriesTwo = pages.value("baureihe-2.html").text;
    QVERIFY2(seriesTwo.contains("Zeile 1\nZeile <2>"), qPrintable(seriesTwo));
    // The parser has already undone the escaping in the text above, so only the raw file shows how
    // the comment was written.
    QVERIFY(TestSupport::readFile("galerie/baureihe-2.html").contains("Zeile 1<br/>Zeile &lt;2&gt;"));
}

void tst_HtmlGallery::naturalOrder()
{
    {
        Collection c;
    }
    QCOMPARE(ravo({ "--export-html", "galerie" }).status, 0);
    const QString index = readPage("galerie/index.html").text;
    QVERIFY2(
        index.indexOf("Gruppe 2") >= 0 && index.indexOf("Gruppe 2") < index.indexOf("Gruppe 10"), qPrintable(index));
    QVERIFY2(index.indexOf("BR 2") >= 0 && index.indexOf("BR 2") < index.indexOf("BR 10"), qPrintable(index));
}

// 100 tiles a page, each page linking to the others, and a number's page
// leading back to the page that shows it.
void tst_HtmlGallery::largeSeriesInPages()
{
    int series = 0;
    {
        TestSupport::openFreshDatabase();
        series = addSeries("BR 111", addGroup("Elektro"));
        inTransaction([series] {
            // The numbers run from 111 000 to 111 249 and the dates rise with them, so sorting by
            // number or by date gives the same pages.
            for (int i = 0; i < 250; ++i)
                addEntry(series, QString("111 %1").arg(i, 3, 10, QChar('0')), QDate(2000, 1, 1).addDays(i));
        });
        TestSupport::closeDatabase();
    }
    QCOMPARE(ravo({ "--export-html", "galerie" }).status, 0);
    QVERIFY(allLinksThere());
    const QString first = QString("baureihe-%1.html").arg(series);
    const QString second = QString("baureihe-%1-2.html").arg(series);
    const QString third = QString("baureihe-%1-3.html").arg(series);
    const QHash<QString, Page> pages = readGallery();
    QCOMPARE(pages.value(first).tiles, 100);
    QCOMPARE(pages.value(second).tiles, 100);
    QCOMPARE(pages.value(third).tiles, 50);
    QVERIFY(!pages.contains(QString("baureihe-%1-4.html").arg(series)));
    QVERIFY(pages.value(second).links.contains(first) && pages.value(second).links.contains(third));
    // 111 150 is the 151st entry, so it belongs among entries 101 to 200 on the second page.
    QVERIFY(pages.value(second).text.contains("111 150") && !pages.value(first).text.contains("111 150"));
    // Just one page may carry this heading for 111 150, and it must link to the second page of the
    // series; a link to the first alone is not enough.
    int backToSecond = 0;
    for (const Page& page : pages)
        backToSecond += page.text.contains("Alle Sichtungen der Lok 111 150") && page.links.contains(second);
    QCOMPARE(backToSecond, 1);
}

// A series deleted since the last export leaves the gallery with its
// photos; the user's own file in the folder stays.
void tst_HtmlGallery::newExportRemovesWhatIsGone()
{
    const int seriesTen = exportThenReopen();
    QVERIFY(seriesTen > 0);
    const QString gonePage = QString("galerie/baureihe-%1.html").arg(seriesTen);
    QVERIFY(QFileInfo::exists(gonePage) && QFileInfo::exists("galerie/bilder/Folder001/zehn.jpg"));
    QVERIFY(QFileInfo::exists("galerie/klein/Folder001/zehn.jpg"));
    TestSupport::writeFile("galerie/notiz.txt", "meine");
    TestSupport::exec(QString("DELETE FROM loc_picture WHERE pictAuxPath LIKE '%zehn.jpg'"));
    TestSupport::exec(QString("DELETE FROM loc_seen WHERE locseenid = %1").arg(seriesTen));
    TestSupport::exec(QString("DELETE FROM loc_model WHERE id = %1").arg(seriesTen));
    TestSupport::closeDatabase();
    QVERIFY(QFile::remove("Data/Pictures/Folder001/zehn.jpg"));

    const Run again = ravo({ "--export-html", "galerie" });
    QCOMPARE(again.status, 0);
    QVERIFY(!QFileInfo::exists(gonePage));
    QVERIFY(!QFileInfo::exists("galerie/bilder/Folder001/zehn.jpg"));
    QVERIFY(!QFileInfo::exists("galerie/klein/Folder001/zehn.jpg"));
    QVERIFY(QDir("galerie").entryList({ "lok-*.html" }, QDir::Files).size() == 1);
    QVERIFY(QFileInfo::exists("galerie/bilder/Folder001/zwei.jpg"));
    QCOMPARE(TestSupport::readFile("galerie/notiz.txt"), QByteArray("meine"));
    QVERIFY(allLinksThere());
    QVERIFY(!readPage("galerie/index.html").text.contains("BR 10"));
}

// A page that cannot be written (a full disk): the earlier gallery keeps
// its pages, and the next export still knows them for its own. The entries
// of the deleted series stay, and their pages lead back to the overview.
void tst_HtmlGallery::failedExportKeepsEarlierGallery()
{
    const int seriesTen = exportThenReopen();
    QVERIFY(seriesTen > 0);
    const QString earlierPage = QString("galerie/baureihe-%1.html").arg(seriesTen);
    // With 40000 characters in each comment, a page that shows one is larger than the limit of
    // 16384 bytes set below.
    TestSupport::exec(QString("UPDATE loc_seen SET kommentar = '%1'").arg(QString(40000, 'x')));
    TestSupport::exec(QString("DELETE FROM loc_model WHERE id = %1").arg(seriesTen));
    TestSupport::closeDatabase();
    const Run run = ravo({ "--export-html", "galerie" }, QDir::currentPath(), 60000, withoutDisplay(), [] {
        // A write past the file size limit raises SIGXFSZ, which ends a process by default. When
        // it is ignored, the write fails with an error instead, which the program can report
        // before it exits with 1. Both the limit and the ignored signal survive an exec.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 16384, 16384 };
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith("Fehler: "), qPrintable(run.err));
    // The series is already gone from the database, so its page and its name in the index can only
    // come from the first export.
    QVERIFY(QFileInfo::exists(earlierPage));
    QVERIFY(readPage("galerie/index.html").text.contains("BR 10"));

    const Run whole = ravo({ "--export-html", "galerie" });
    QCOMPARE(whole.status, 0);
    QVERIFY(!QFileInfo::exists(earlierPage));
    QVERIFY(allLinksThere());
}

// The value absolut is no folder but a mark that the test replaces with the current path. QtTest
// builds the rows before init has made the temporary directory, so the path cannot be put in the
// table.
void tst_HtmlGallery::refusesForeignFolder_data()
{
    QTest::addColumn<QString>("dir");
    QTest::newRow("folder with the user's files") << "fremd";
    QTest::newRow("the data folder") << ".";
    QTest::newRow("the data folder by its path") << "absolut";
}

void tst_HtmlGallery::refusesForeignFolder()
{
    QFETCH(QString, dir);
    {
        Collection c;
    }
    QDir().mkpath("fremd");
    TestSupport::writeFile("fremd/brief.txt", "meiner");
    // Hidden entries are listed too, so even a temporary file or a half-made folder left in the
    // data folder would show.
    const QStringList before = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const Run run = ravo({ "--export-html", dir == "absolut" ? QDir::currentPath() : dir });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith("Fehler: "), qPrintable(run.err));
    QCOMPARE(
        QDir("fremd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "brief.txt" });
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

QTEST_GUILESS_MAIN(tst_HtmlGallery)
#include "tst_HtmlGallery.moc"
