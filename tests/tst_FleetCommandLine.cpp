/*
 * Runs the real program on a small made-up collection and checks what it prints and writes about
 * the fleet: the JSON and text reports, the consistency check and the HTML gallery. Before a test,
 * init() fills a database in a temporary work directory and closes it, because the program opens
 * the file itself. Some tests change that file again before they start the program with ravo() and
 * compare its exit status and output. Series ids kept from the setup lead to the pages expected.
 */
#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace CollectionFixture;
using namespace ProgramRun;

namespace {

// Returns the id of the new row, which the test for dangling rows compares with the program's
// report. Status and note are left to the table's defaults.
int addFleet(int seriesId, const QString& number)
{
    return insert("INSERT INTO fleet_number (seriesid, nummer) VALUES (?, ?)", { seriesId, number });
}

// A failed run is logged but not fatal here: output that is no JSON parses to an empty object, so
// the caller's comparison of keys fails next to the logged error text.
QJsonObject fleetJson()
{
    const Run run = ravo({ "--fleet", "--json" });
    if (run.status != 0)
        qWarning() << run.err;
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

QJsonArray strings(const QStringList& texts)
{
    return QJsonArray::fromStringList(texts);
}

}

// --fleet, and the fleet's parts of --check and --export-html, through the
// real program.
class tst_FleetCommandLine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_dir.reset(); }

    void fleetReportsEverySeriesWithAFleet();
    void collectionWithoutFleetReportsNone_data();
    void collectionWithoutFleetReportsNone();
    void checkFindsFleetRowsOfAMissingSeries();
    void galleryPrintsEachFleet();

private:
    std::unique_ptr<TempWorkDir> m_dir;
    int m_re460 = 0;
    int m_seen = 0;
};

// Groups and series are added out of order: the report follows the names.
void tst_FleetCommandLine::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    const int elektro = addGroup("Elektro");
    const int dampf = addGroup("Dampf");
    m_re460 = addSeries("Re 460", elektro);
    const int ae = addSeries("Ae 6/6", elektro);
    const int c56 = addSeries("C 5/6", dampf);
    addSeries("Re 450", elektro);
    // Inserted out of order, so the sorted list of missing numbers, 460 002 before 460 010, cannot
    // come from insertion order.
    for (const char* number : { "460 010", "460 002", "460 001", "460 003" })
        addFleet(m_re460, number);
    addFleet(ae, "11401");
    addFleet(c56, "2978");
    // The hyphen differs from the fleet's "460 001", yet the sighting has to count for that
    // number.
    m_seen = addEntry(m_re460, "460-001", QDate(2014, 3, 2));
    addPicture(m_seen, "./Data/Pictures/Folder001/a.jpg");
    addEntry(m_re460, "460 003", QDate(2016, 1, 5));
    // This spelling and the next reduce to the same number outside the fleet. The report lists it
    // once, as "460 001 1", the spelling with the later date.
    addEntry(m_re460, "460 0011", QDate(2018, 1, 5));
    addEntry(m_re460, "460 001 1", QDate(2018, 1, 6));
    addEntry(m_re460, "460 000", QDate(2019, 1, 5));
    addEntry(ae, "11401", QDate(2001, 1, 1));
    TestSupport::closeDatabase();
}

void tst_FleetCommandLine::fleetReportsEverySeriesWithAFleet()
{
    const QJsonObject report = fleetJson();
    QCOMPARE(report.keys(), QStringList({ "series" }));
    const QJsonArray series = report.value("series").toArray();
    // Three of the four series: Re 450 has no fleet rows and is left out.
    QCOMPARE(series.size(), 3);
    QCOMPARE(series.at(0).toObject(),
        QJsonObject({ { "group", "Dampf" }, { "series", "C 5/6" }, { "fleet", 1 }, { "seen", 0 }, { "photographed", 0 },
            { "percent", 0 }, { "missing", strings({ "2978" }) }, { "outside_fleet", QJsonArray() } }));
    QCOMPARE(series.at(1).toObject(),
        QJsonObject(
            { { "group", "Elektro" }, { "series", "Ae 6/6" }, { "fleet", 1 }, { "seen", 1 }, { "photographed", 0 },
                { "percent", 100 }, { "missing", QJsonArray() }, { "outside_fleet", QJsonArray() } }));
    // Of the four numbers, 460 001 and 460 003 were sighted, so 2 * 100 / 4 gives 50 percent. 460
    // 000 and 460 001 1 have sightings but no fleet row.
    QCOMPARE(series.at(2).toObject(),
        QJsonObject({ { "group", "Elektro" }, { "series", "Re 460" }, { "fleet", 4 }, { "seen", 2 },
            { "photographed", 1 }, { "percent", 50 }, { "missing", strings({ "460 002", "460 010" }) },
            { "outside_fleet", strings({ "460 000", "460 001 1" }) } }));

    const Run text = ravo({ "--fleet" });
    QCOMPARE(text.status, 0);
    QVERIFY2(text.out.contains("Elektro / Re 460: 2 von 4 gesehen (50 %), 1 mit Bild\n"), qPrintable(text.out));
    QVERIFY2(text.out.contains("nicht gesehen (2): 460 002, 460 010"), qPrintable(text.out));
}

void tst_FleetCommandLine::collectionWithoutFleetReportsNone_data()
{
    QTest::addColumn<bool>("tableThere");
    QTest::newRow("no fleet rows") << true;
    QTest::newRow("file of an earlier build, without the table") << false;
}

void tst_FleetCommandLine::collectionWithoutFleetReportsNone()
{
    QFETCH(bool, tableThere);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName("./Data/ravobas.dat");
    QVERIFY(db.open());
    QSqlQuery(db).exec(tableThere ? "DELETE FROM fleet_number" : "DROP TABLE fleet_number");
    db.close();
    const Run run = ravo({ "--fleet", "--json" });
    QCOMPARE(run.status, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object(), QJsonObject({ { "series", QJsonArray() } }));
    // The key has to be there with an empty array in both cases, and a table that does not exist
    // must not count as a read error.
    const QJsonObject check = checkJson();
    QVERIFY(check.contains("dangling_fleet"));
    QVERIFY(check.value("dangling_fleet").toArray().isEmpty());
    QVERIFY(check.value("read_errors").toArray().isEmpty());
}

void tst_FleetCommandLine::checkFindsFleetRowsOfAMissingSeries()
{
    TestSupport::openFreshDatabase();
    const int series = addSeries("Re 460", addGroup("Elektro"));
    addFleet(series, "460 001");
    // No series has the id 777, so this row points nowhere.
    const int dangling = addFleet(777, "460 999");
    TestSupport::closeDatabase();
    const QJsonObject report = checkJson();
    const QJsonArray found = report.value("dangling_fleet").toArray();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().toObject(), QJsonObject({ { "id", dangling }, { "series", 777 } }));
    const Run text = ravo({ "--check" });
    QCOMPARE(text.status, 1);
    QVERIFY2(text.out.contains("Bestandsnummer ohne Baureihe (1): ") && text.out.contains("  Nummer 460 999\n"),
        qPrintable(text.out));
}

void tst_FleetCommandLine::galleryPrintsEachFleet()
{
    const Run run = ravo({ "--export-html", "galerie" });
    QCOMPARE(run.status, 0);
    const QString page = QString::fromUtf8(TestSupport::readFile(QString("galerie/bestand-%1.html").arg(m_re460)));
    QVERIFY2(page.contains("Re 460: 2 von 4 gesehen (50 %), 1 mit Bild"), qPrintable(page));
    // Cuts out the table row around the first mention of the number: from the last "<tr" before it
    // to the next "</tr>".
    const int seen = page.indexOf("460 001");
    const QString row
        = page.mid(page.lastIndexOf("<tr", seen), page.indexOf("</tr>", seen) - page.lastIndexOf("<tr", seen));
    QVERIFY2(row.contains("<a href=\"lok-") && row.contains("&#10003;") && row.contains("02.03.2014"), qPrintable(row));
    const int missing = page.indexOf("460 002");
    QCOMPARE(page.mid(page.lastIndexOf("<tr", missing), 20).startsWith("<tr class=\"fehlt\">"), true);
    const QString index = QString::fromUtf8(TestSupport::readFile("galerie/index.html"));
    QVERIFY(index.contains(QString("bestand-%1.html").arg(m_re460)));
}

QTEST_GUILESS_MAIN(tst_FleetCommandLine)
#include "tst_FleetCommandLine.moc"
