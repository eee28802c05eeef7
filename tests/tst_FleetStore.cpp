/*
 * Tests the fleet's reads and writes against a real SQLite file, and the tally that matches fleet
 * numbers with sightings. FleetStore reads both lists for a series, FleetTally joins them by the
 * reduced form of the number, and its header, lines, missing and outside numbers are compared with
 * counts made independently or by hand. Other tests cover deletion of a series, text stored as
 * typed, and files that lack a table. A fresh database in its own directory is opened before each
 * test, and the store's reads report failure through an error string.
 */
#include "storage/FleetStore.h"
#include "storage/FleetTally.h"
#include "storage/NumberKey.h"
#include "storage/SeriesStore.h"
#include "support/CollectionFixture.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>

using namespace TestSupport;

namespace {

int addFleet(int seriesId, const QString& number)
{
    return CollectionFixture::insert(
        "INSERT INTO fleet_number (seriesid, nummer, status, note) VALUES (?, ?, 0, NULL)", { seriesId, number });
}

// What the fixture wrote of one sighting, to count against.
struct Written {
    QString number;
    QDate date;
    int pictures;
    int entryId;
};

// A spelling of base that reduces alike, or now and then one that does not.
QString spelling(QRandomGenerator& random, int base)
{
    // Padded to three digits, so base 7 gives "007" and spellings such as "460-007" and "460007".
    const QString digits = QString("%1").arg(base, 3, 10, QChar('0'));
    switch (random.bounded(5)) {
    case 0:
        return "460-" + digits;
    case 1:
        return "460" + digits;
    case 2:
        // "460 007-5" reduces to seven digits, 4600075, and is therefore a different number from
        // 460 007. Bases up to 60 give six digits otherwise, so the two kinds never collide.
        return "460 " + digits + "-5";
    default:
        // Reached for two of the five draws, which makes the plain spelling the most frequent.
        return "460 " + digits;
    }
}

QDate randomDate(QRandomGenerator& random)
{
    // About one date in eight is invalid, as for a sighting without a date. The others fall within
    // 8000 days from the start of 2000.
    return random.bounded(8) == 0 ? QDate() : QDate(2000, 1, 1).addDays(random.bounded(8000));
}

}

// The fleet's reads and writes and their tally against the sightings,
// on collections made up for each test.
class tst_FleetStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void figuresMatchACountOfEverySighting_data();
    void figuresMatchACountOfEverySighting();
    void linesShowTheLatestSpellingAndValidDates();
    void seriesDeletionTakesItsFleetAlong_data();
    void seriesDeletionTakesItsFleetAlong();
    void numbersAndNotesAreStoredAsTyped();
    void fileWithoutTheTableReadsAsNoFleet();
    void refusedReadOfThePicturesIsReported();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

void tst_FleetStore::init()
{
    m_work = std::make_unique<TempWorkDir>();
    openFreshDatabase();
}

void tst_FleetStore::cleanup()
{
    // Closed first, so that no open file stands in the way when the directory is removed.
    closeDatabase();
    m_work.reset();
}

void tst_FleetStore::figuresMatchACountOfEverySighting_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds give the same collection on each run, so a failure can be repeated by the seed
    // in the row's name.
    for (quint32 seed : { 1u, 2u, 3u, 17u, 2024u, 99991u })
        QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
}

// Sightings in the fleet's series and, with the same numbers, in another
// series; the reference walks every sighting for every fleet number.
void tst_FleetStore::figuresMatchACountOfEverySighting()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const int group = CollectionFixture::addGroup("Elektro");
    const int series = CollectionFixture::addSeries("Re 460", group);
    const int other = CollectionFixture::addSeries("Re 450", group);
    QList<Written> written;
    QStringList fleet;
    // One transaction for the whole collection spares SQLite a commit for each inserted row.
    CollectionFixture::inTransaction([&] {
        // Takes about two thirds of the bases 1 to 40, each at most once, so no two fleet rows
        // reduce to the same number.
        for (int base = 1; base <= 40; ++base)
            if (random.bounded(3) != 0)
                fleet.append(spelling(random, base));
        for (const QString& number : fleet)
            addFleet(series, number);
        for (int i = 0; i < 150; ++i) {
            const bool inSeries = random.bounded(4) != 0;
            // Sightings use bases 1 to 60, so those above 40 are sure to lie outside the fleet.
            // Values in braces are evaluated from left to right, which keeps the random draws in a
            // fixed order.
            const Written one { spelling(random, 1 + random.bounded(60)), randomDate(random), random.bounded(3), 0 };
            const int entry = CollectionFixture::addEntry(inSeries ? series : other, one.number, one.date);
            for (int p = 0; p < one.pictures; ++p)
                CollectionFixture::addPicture(entry, "./Data/Pictures/Folder001/x.jpg");
            // Sightings of the other series go into the database but not into the reference. If
            // the store mixed the series up, the figures would differ.
            if (inSeries)
                written.append(one);
        }
    });

    int seen = 0;
    int photographed = 0;
    int fleetSize = 0;
    QSet<QString> counted;
    for (const QString& number : fleet) {
        ++fleetSize;
        bool anySeen = false;
        bool anyPicture = false;
        for (const Written& one : written)
            if (NumberKey::reduce(one.number) == NumberKey::reduce(number)) {
                anySeen = true;
                anyPicture = anyPicture || one.pictures > 0;
            }
        seen += anySeen;
        photographed += anyPicture;
        counted.insert(NumberKey::reduce(number));
    }
    // A set of reduced numbers, so several spellings of one outside number count once, as they do
    // in the tally.
    QSet<QString> outside;
    for (const Written& one : written)
        if (!counted.contains(NumberKey::reduce(one.number)))
            outside.insert(NumberKey::reduce(one.number));

    QString error;
    const FleetTally tally(FleetStore::numbersOf(series, &error), FleetStore::sightingsOf(series, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(tally.header("Re 460"),
        QString("Re 460: %1 von %2 gesehen (%3 %), %4 mit Bild")
            .arg(seen)
            .arg(fleetSize)
            .arg(seen * 100 / fleetSize)
            .arg(photographed));
    QCOMPARE(tally.missing().size(), fleetSize - seen);
    QCOMPARE(tally.outside().size(), outside.size());
    // Compares neighbours: the fleet's lines have to come in ascending order of their reduced
    // numbers, whatever order they were inserted in.
    for (int i = 1; i < tally.lines().size(); ++i)
        QVERIFY(tally.lines().at(i - 1).key <= tally.lines().at(i).key);
}

void tst_FleetStore::linesShowTheLatestSpellingAndValidDates()
{
    const int series = CollectionFixture::addSeries("Re 460", CollectionFixture::addGroup("Elektro"));
    addFleet(series, "460 002");
    addFleet(series, "460 001");
    CollectionFixture::addEntry(series, "460-001", QDate(2015, 5, 1));
    const int latest = CollectionFixture::addEntry(series, "460 001", QDate(2019, 2, 3));
    // Entered after the 2019 sighting but dated 2012. It supplies the first date and the two
    // pictures, yet must not become the latest sighting.
    const int photographed = CollectionFixture::addEntry(series, "4600 01", QDate(2012, 7, 9));
    CollectionFixture::addPicture(photographed, "./Data/Pictures/Folder001/a.jpg");
    CollectionFixture::addPicture(photographed, "./Data/Pictures/Folder001/b.jpg");
    const int undated = CollectionFixture::addEntry(series, "460.001", QDate());
    // Writes text that is no date past the fixture's typed parameter. The sighting still counts,
    // but it must not affect the first or the last date.
    exec(QString("UPDATE loc_seen SET locseendate = 'kein Datum' WHERE id = %1").arg(undated));
    CollectionFixture::addEntry(series, "460 011", QDate(2020, 1, 1));

    QString error;
    const FleetTally tally(FleetStore::numbersOf(series, &error), FleetStore::sightingsOf(series, &error));
    QCOMPARE(tally.lines().size(), 2);
    const FleetLine& first = tally.lines().first();
    QCOMPARE(first.fleet.number, QString("460 001"));
    QVERIFY(first.seen);
    // Four spellings of one number: "460-001", "460 001", "4600 01" and "460.001".
    QCOMPARE(first.sighted.sightings, 4);
    QCOMPARE(first.sighted.pictures, 2);
    QCOMPARE(first.sighted.first, QDate(2012, 7, 9));
    QCOMPARE(first.sighted.last, QDate(2019, 2, 3));
    // Chosen by date and not by id: two sightings with higher ids were added to this number later.
    QCOMPARE(first.sighted.latestEntryId, latest);
    QCOMPARE(first.sighted.number, QString("460 001"));
    QVERIFY(!tally.lines().last().seen);
    QCOMPARE(tally.missing(), QStringList({ "460 002" }));
    // 460 011 has the same digits as 460 001 in another order and must not be matched with it.
    QCOMPARE(tally.outsideNumbers(), QStringList({ "460 011" }));
    QCOMPARE(tally.header("Re 460"), QString("Re 460: 1 von 2 gesehen (50 %), 1 mit Bild"));
}

void tst_FleetStore::seriesDeletionTakesItsFleetAlong_data()
{
    QTest::addColumn<bool>("withEntry");
    QTest::newRow("series without entries goes with its fleet") << false;
    QTest::newRow("series with an entry stays with its fleet") << true;
}

void tst_FleetStore::seriesDeletionTakesItsFleetAlong()
{
    QFETCH(bool, withEntry);
    const int group = CollectionFixture::addGroup("Elektro");
    const int series = CollectionFixture::addSeries("Re 460", group);
    const int kept = CollectionFixture::addSeries("Re 450", group);
    addFleet(series, "460 001");
    addFleet(series, "460 002");
    // A fleet number of another series, which has to outlive the deletion in both cases.
    const int other = addFleet(kept, "450 001");
    if (withEntry)
        CollectionFixture::addEntry(series, "460 001", QDate(2015, 5, 1));

    const WriteOutcome outcome = SeriesStore::removeSeries(series);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // A series that has an entry is kept without an error: the outcome is ok, but no row changed.
    // Callers therefore have to look at rowsChanged to learn whether the series went.
    QCOMPARE(outcome.rowsChanged, withEntry ? 0 : 1);
    QCOMPARE(scalar(QString("SELECT COUNT(*) FROM fleet_number WHERE seriesid = %1").arg(series)).toInt(),
        withEntry ? 2 : 0);
    QCOMPARE(column("SELECT id FROM fleet_number WHERE seriesid <> " + QString::number(series)),
        QStringList({ QString::number(other) }));
}

void tst_FleetStore::numbersAndNotesAreStoredAsTyped()
{
    const int series = CollectionFixture::addSeries("Re 460", CollectionFixture::addGroup("Elektro"));
    // Quotes, a semicolon and a comment mark would break SQL put together from text, % and _ are
    // wildcards in LIKE, and the last number holds a character beyond 16 bits. The first is longer
    // than 20 characters: that limit belongs to FleetInput, and the store keeps the text whole.
    const QStringList numbers
        = { "460 001'); DROP TABLE fleet_number; --", "100 %", "4_6", QString::fromUtf8("Lok \xF0\x9F\x9A\x82") };
    QVERIFY(FleetStore::addNumbers(series, numbers).ok);
    QString error;
    QList<FleetNumber> stored = FleetStore::numbersOf(series, &error);
    QCOMPARE(stored.size(), numbers.size());
    QVERIFY(FleetStore::setNote(stored.first().id, "Unfall 'Gotthard' 2019").ok);
    QVERIFY(FleetStore::setStatus(stored.first().id, FleetNumber::Withdrawn).ok);
    QVERIFY(FleetStore::removeNumbers({ stored.at(1).id, stored.at(2).id }).ok);
    // The list is a copy taken before the writes, so it is read again to see them.
    stored = FleetStore::numbersOf(series, &error);
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.first().number, numbers.first());
    QCOMPARE(stored.first().note, QString("Unfall 'Gotthard' 2019"));
    QCOMPARE(stored.first().status, int(FleetNumber::Withdrawn));
    QCOMPARE(stored.last().number, numbers.last());
}

// A care job opens a file of an earlier build without making the table.
void tst_FleetStore::fileWithoutTheTableReadsAsNoFleet()
{
    const int series = CollectionFixture::addSeries("Re 460", CollectionFixture::addGroup("Elektro"));
    CollectionFixture::addEntry(series, "460 001", QDate(2015, 5, 1));
    exec("DROP TABLE fleet_number");
    QString error;
    // Without the table, these reads give empty lists and leave the error string empty: a missing
    // table means no fleet, not a failure.
    QVERIFY(FleetStore::numbersOf(series, &error).isEmpty());
    QVERIFY(FleetStore::seriesWithFleet(&error).isEmpty());
    QVERIFY(FleetStore::danglingNumbers(&error).isEmpty());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Deleting a series also clears its fleet rows, and that step has to cope with the missing
    // table too. The group id 1 is that of the group added first.
    const WriteOutcome outcome = SeriesStore::removeSeries(CollectionFixture::addSeries("Re 450", 1));
    QVERIFY2(outcome.ok && outcome.rowsChanged == 1, qPrintable(outcome.error));
}

// The picture rows are read on a connection of their own: its failure
// reaches the caller as the window's own would.
void tst_FleetStore::refusedReadOfThePicturesIsReported()
{
    const int series = CollectionFixture::addSeries("Re 460", CollectionFixture::addGroup("Elektro"));
    CollectionFixture::addEntry(series, "460 001", QDate(2015, 5, 1));
    exec("DROP TABLE loc_picture");
    QString error;
    const QList<FleetSighting> sighted = FleetStore::sightingsOf(series, &error);
    // The sighting is still returned when its pictures cannot be read, so a filled list is no
    // proof of success; the error string has to be checked as well.
    QCOMPARE(sighted.size(), 1);
    QVERIFY2(error.contains("loc_picture"), qPrintable(error));
}

// No widgets are used here, so a core application without a window system is enough.
QTEST_GUILESS_MAIN(tst_FleetStore)
#include "tst_FleetStore.moc"
