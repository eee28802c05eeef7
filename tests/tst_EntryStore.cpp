/*
 * Calls the storage functions directly on a fresh database and reads the results back through
 * LocDataManager, plain SQL and PictureTable. A write reports through a WriteOutcome, which
 * carries success, error text, the new id and the number of rows changed, and the tests compare it
 * with what is really stored. init creates one group and one series, and the tests hang their
 * entries and pictures on that series.
 */
#include "storage/EntryRows.h"
#include "storage/EntryStore.h"
#include "storage/LocDataManager.h"
#include "storage/PictureStore.h"
#include "storage/PictureTable.h"
#include "support/CollectionFixture.h"
#include "support/TestSupport.h"

#include <QFile>

using namespace TestSupport;

// The entry and picture writes and the picture table, without any widget.
class tst_EntryStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entriesAreStoredAsTyped_data();
    void entriesAreStoredAsTyped();
    void updateChangesOnlyItsRow();
    void picturesRoundTrip();
    void removedPictureKeepsNamedCopy();
    void failedWritesCarryTheDriversText();

private:
    std::unique_ptr<TempWorkDir> m_work;
    // The id of the series that init creates anew for each test and each data row.
    int m_series = 0;
};

void tst_EntryStore::init()
{
    m_work = std::make_unique<TempWorkDir>();
    // Needs the temporary folder from the line above, and has to come before the fixture stores
    // the first rows.
    openFreshDatabase();
    m_series = CollectionFixture::addSeries("E 94", CollectionFixture::addGroup("Elektro"));
}

void tst_EntryStore::cleanup()
{
    closeDatabase();
    m_work.reset();
}

void tst_EntryStore::entriesAreStoredAsTyped_data()
{
    QTest::addColumn<QString>("text");
    // An apostrophe ends a text literal in SQL, so this row and the next would break or alter a
    // statement that had the value pasted into it.
    QTest::newRow("apostrophe") << QString("D'Artagnan's Lok");
    QTest::newRow("statement text") << QString("x'); DROP TABLE loc_seen; --");
    // The four bytes are one character in UTF-8, which QString holds as two code units, so
    // handling the text unit by unit could damage it.
    QTest::newRow("outside the BMP") << QString::fromUtf8("Lok \xF0\x9F\x9A\x82");
}

void tst_EntryStore::entriesAreStoredAsTyped()
{
    QFETCH(QString, text);
    // One text fills number, place and comment, so each data row tests three columns. The two
    // dates differ on purpose: the one inside the entry comes back from date(), the separate one
    // is expected in startdate.
    const WriteOutcome outcome
        = EntryStore::insertEntry(m_series, { text, text, text, QDate(2020, 5, 1) }, QDate(2021, 1, 2));
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QVERIFY(outcome.insertedId > 0);

    const std::optional<Entry> entry = LocDataManager::instance()->entry(outcome.insertedId);
    QVERIFY(entry);
    QCOMPARE(entry->number, text);
    QCOMPARE(entry->place, text);
    QCOMPARE(entry->comment, text);
    QCOMPARE(entry->seriesId, m_series);
    QCOMPARE(entry->date(), QDate(2020, 5, 1));
    QCOMPARE(
        scalar(QString("SELECT startdate FROM loc_seen WHERE id = %1").arg(entry->id)).toDate(), QDate(2021, 1, 2));
}

void tst_EntryStore::updateChangesOnlyItsRow()
{
    const int first = CollectionFixture::addEntry(m_series, "194 158", "Basel", "Gotthard", QDate(2020, 5, 1));
    // A neighbour in the same series. An update that missed its condition on the id would change
    // this row too and report 2 rows changed instead of 1.
    const int second = CollectionFixture::addEntry(m_series, "194 580", "Erstfeld", "Berg", QDate(2021, 6, 2));
    const WriteOutcome outcome = EntryStore::updateEntry(first, { "194 159", "Chiasso", "Süd", QDate(2022, 7, 3) });
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(outcome.rowsChanged, 1);

    const Entry changed = *LocDataManager::instance()->entry(first);
    QCOMPARE(changed.number, QString("194 159"));
    QCOMPARE(changed.place, QString("Chiasso"));
    QCOMPARE(changed.date(), QDate(2022, 7, 3));
    const Entry other = *LocDataManager::instance()->entry(second);
    QCOMPARE(other.number, QString("194 580"));
    QCOMPARE(other.place, QString("Erstfeld"));
}

void tst_EntryStore::picturesRoundTrip()
{
    const int entryId = CollectionFixture::addEntry(m_series, "194 158", "Basel", "Gotthard", QDate(2020, 5, 1));
    PictureRow picture;
    // Both paths hold an apostrophe and have to come back unchanged. The test creates no file for
    // either, so the insert must not depend on one.
    picture.copyPath = "./Data/Pictures/Folder001/a'b.jpg";
    picture.originalPath = "/fotos/l'été.jpg";
    picture.height = 500;
    picture.width = 666;
    picture.entryId = entryId;
    const WriteOutcome outcome = PictureStore::insertPicture(picture);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));

    const QList<PictureRow> stored = LocDataManager::instance()->picturesOfEntry(entryId);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().id, outcome.insertedId);
    QCOMPARE(stored.first().copyPath, picture.copyPath);
    QCOMPARE(stored.first().originalPath, picture.originalPath);
    QCOMPARE(stored.first().width, 666);
    // The count is an optional, so that a failed query can be told from an entry with 0 pictures.
    QCOMPARE(LocDataManager::instance()->pictureCountOfEntry(entryId), std::optional<int>(1));

    PictureTable table(entryId, nullptr);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.pictureAt(0).id, outcome.insertedId);
    QCOMPARE(table.pictureAt(0).copyPath, picture.copyPath);
    // The database holds a single entry, so the next id belongs to none. The table has to drop the
    // row it showed before.
    table.showEntry(entryId + 1);
    QCOMPARE(table.rowCount(), 0);
}

// Two rows naming one copy: the first removal leaves it, the last takes it.
void tst_EntryStore::removedPictureKeepsNamedCopy()
{
    const QString copy = "./Data/Pictures/Folder001/a.jpg";
    // The file has to exist, or the check after the second removal would pass without anything
    // being deleted.
    writeImage(copy, 75, 50);
    const int entryId = CollectionFixture::addEntry(m_series, "194 158", "Basel", "Gotthard", QDate(2020, 5, 1));
    const int first = CollectionFixture::addPicture(entryId, copy);
    const int second = CollectionFixture::addPicture(entryId, copy);

    QVERIFY(PictureStore::removePicture(first, false).ok);
    QVERIFY(QFile::exists(copy));
    QCOMPARE(PictureStore::removePicture(second, false).rowsChanged, 1);
    QVERIFY(!QFile::exists(copy));
    // Removing a row that is already gone counts as success with 0 rows changed, so a caller who
    // needs to know whether something was removed must look at rowsChanged and not at ok.
    const WriteOutcome missing = PictureStore::removePicture(second, false);
    QVERIFY(missing.ok);
    QCOMPARE(missing.rowsChanged, 0);
}

void tst_EntryStore::failedWritesCarryTheDriversText()
{
    // The trigger makes SQLite refuse updates of loc_seen with a text chosen here, so finding that
    // text in the outcome proves that the driver's message was passed on. Inserts are not
    // affected, so addEntry below still works.
    exec("CREATE TRIGGER refuse BEFORE UPDATE ON loc_seen BEGIN SELECT RAISE(ABORT, 'refused update'); END");
    const int entryId = CollectionFixture::addEntry(m_series, "194 158", "Basel", "Gotthard", QDate(2020, 5, 1));
    const WriteOutcome update = EntryStore::updateEntry(entryId, { "1", "2", "3", QDate(2020, 1, 1) });
    QVERIFY(!update.ok);
    QVERIFY2(update.error.contains("refused update"), qPrintable(update.error));

    // With the table renamed, both the insert and the count below fail. SQLite names the missing
    // table in its message, which the check looks for.
    exec("ALTER TABLE loc_picture RENAME TO loc_picture_away");
    const WriteOutcome insert = PictureStore::insertPicture(PictureRow());
    QVERIFY(!insert.ok);
    QVERIFY2(insert.error.contains("loc_picture"), qPrintable(insert.error));
    // Tests for an empty optional. One that holds 0 would count as true and fail here, so an
    // unreadable table must not be reported as an entry without pictures.
    QVERIFY(!LocDataManager::instance()->pictureCountOfEntry(entryId));
}

QTEST_GUILESS_MAIN(tst_EntryStore)
#include "tst_EntryStore.moc"
