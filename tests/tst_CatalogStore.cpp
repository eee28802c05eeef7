/*
 * Exercises the group and series writes against a real database and reads the results back through
 * the tables, the data manager or plain SQL. Each write returns a WriteOutcome that separates
 * three cases: a change, a removal held back by its guard (ok, but no row changed), and a failure
 * (not ok, with the driver's text). Every test function and every data row starts with a fresh
 * database, so the expected row counts cover only what that run added.
 */
#include "pictures/PictureCopies.h"
#include "storage/CatalogRows.h"
#include "storage/CopyReferences.h"
#include "storage/GroupStore.h"
#include "storage/GroupTable.h"
#include "storage/LocDataManager.h"
#include "storage/SeriesStore.h"
#include "storage/SeriesTable.h"
#include "support/CollectionFixture.h"
#include "support/TestSupport.h"

using namespace TestSupport;

// The group and series writes and tables, without any widget.
class tst_CatalogStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namesAreStoredAsTyped_data();
    void namesAreStoredAsTyped();
    void guardedRemovals_data();
    void guardedRemovals();
    void writesChangeOnlyTheirRow();
    void copyNaming_data();
    void copyNaming();
    void failedWritesCarryTheDriversText();
    void tablesHandOutTypedRows();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

void tst_CatalogStore::init()
{
    m_work = std::make_unique<TempWorkDir>();
    openFreshDatabase();
}

// Reverses init(): the connection is closed before the working directory is given up.
void tst_CatalogStore::cleanup()
{
    closeDatabase();
    m_work.reset();
}

void tst_CatalogStore::namesAreStoredAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("apostrophe") << QString("D'Artagnan's E 94");
    // Pasted into the SQL text, this name would end its literal and drop the series table; stored
    // as a bound value it is only text.
    QTest::newRow("statement text") << QString("x'); DROP TABLE loc_model; --");
    QTest::newRow("quotes and percent") << QString("\"100 %\" \\ _");
    // The character takes four bytes in UTF-8 and two UTF-16 units in a QString, so a conversion
    // that handles single units would damage it.
    QTest::newRow("outside the BMP") << QString::fromUtf8("Lok \xF0\x9F\x9A\x82");
}

void tst_CatalogStore::namesAreStoredAsTyped()
{
    QFETCH(QString, name);
    QVERIFY2(GroupStore::insertGroup(name, "./Data/Pictures/AuxFolder/g.jpg").ok, "group insert");
    const QList<Group> groups = LocDataManager::instance()->groups(0);
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().name, name);
    QCOMPARE(groups.first().pictPath, QString("./Data/Pictures/AuxFolder/g.jpg"));

    // The series hangs on the id that was just read back, so the group's insert and read must have
    // worked first.
    QVERIFY2(SeriesStore::insertSeries(name, groups.first().id).ok, "series insert");
    SeriesTable series(groups.first().id, nullptr);
    QCOMPARE(series.rowCount(), 1);
    QCOMPARE(series.seriesAt(0).name, name);
    QCOMPARE(series.seriesAt(0).groupId, groups.first().id);
    // Shows both that loc_model still exists after the "statement text" row and that exactly one
    // series was stored.
    QCOMPARE(scalar("SELECT COUNT(*) FROM loc_model").toInt(), 1);
}

// Each removal binds its id twice: once for the row, once for the guard.
void tst_CatalogStore::guardedRemovals_data()
{
    QTest::addColumn<bool>("ofSeries");
    QTest::addColumn<bool>("dependent");
    QTest::newRow("empty group") << false << false;
    QTest::newRow("group with a series") << false << true;
    QTest::newRow("empty series") << true << false;
    QTest::newRow("series with an entry") << true << true;
}

void tst_CatalogStore::guardedRemovals()
{
    QFETCH(bool, ofSeries);
    QFETCH(bool, dependent);
    // The second group has a series of its own. A guard that looked for any series, rather than
    // for those of the given group, would wrongly hold back the removal of the empty group.
    const int kept = CollectionFixture::addGroup("Diesel");
    CollectionFixture::addSeries("V 200", kept);
    const int group = CollectionFixture::addGroup("Elektro");
    // Only the "empty group" row goes without this series; the 0 is then never used, because that
    // row removes a group.
    const int series = ofSeries || dependent ? CollectionFixture::addSeries("E 94", group) : 0;
    if (ofSeries && dependent)
        CollectionFixture::addEntry(series, "194 158", "Basel", "", QDate(2020, 5, 1));
    const char* table = ofSeries ? "loc_model" : "locomotive";
    const int before = scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt();

    const WriteOutcome outcome = ofSeries ? SeriesStore::removeSeries(series) : GroupStore::removeGroup(group);

    // A removal held back by its guard is not an error, so ok is expected in all four rows and
    // only rowsChanged tells the cases apart.
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(outcome.rowsChanged, dependent ? 0 : 1);
    // Both tables start with two rows here. An unguarded removal leaves 2 - 1 = 1, a guarded one 2
    // - 0 = 2.
    QCOMPARE(scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt(), before - outcome.rowsChanged);
    // The total alone would not notice the wrong row being deleted, so the target's own id is
    // looked up as well.
    QCOMPARE(scalar(QString("SELECT COUNT(*) FROM %1 WHERE id = %2").arg(table).arg(ofSeries ? series : group)).toInt(),
        dependent ? 1 : 0);
}

void tst_CatalogStore::writesChangeOnlyTheirRow()
{
    const int first = CollectionFixture::addGroup("Elektro", "./Data/Pictures/AuxFolder/a.jpg");
    const int second = CollectionFixture::addGroup("Diesel", "./Data/Pictures/AuxFolder/b.jpg");
    const int moved = CollectionFixture::addSeries("E 94", first);
    CollectionFixture::addSeries("BR 103", first);

    QVERIFY(GroupStore::updateGroupPicture(second, "./Data/Pictures/AuxFolder/c.jpg").ok);
    QVERIFY(SeriesStore::moveSeries(moved, second).ok);

    // Ordered by id, the rows come back as they were added: the first group keeps a.jpg and only
    // the second changes to c.jpg.
    QCOMPARE(column("SELECT pictPath FROM locomotive ORDER BY id"),
        QStringList({ "./Data/Pictures/AuxFolder/a.jpg", "./Data/Pictures/AuxFolder/c.jpg" }));
    // The moved series was added first, so its new group leads the list; BR 103 stays with the
    // first group.
    QCOMPARE(column("SELECT locid FROM loc_model ORDER BY id"),
        QStringList({ QString::number(second), QString::number(first) }));
}

void tst_CatalogStore::copyNaming_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("pictureTableGone");
    QTest::addColumn<bool>("named");
    QTest::newRow("a group's picture") << "./Data/Pictures/AuxFolder/g.jpg" << false << true;
    QTest::newRow("an entry's picture") << "./Data/Pictures/Folder001/p.jpg" << false << true;
    QTest::newRow("no row's") << "./Data/Pictures/AuxFolder/left.jpg" << false << false;
    // Expecting false also proves that the lookup ran: if the apostrophe broke the query, the
    // answer would be true, as in the last row.
    QTest::newRow("an apostrophe, no row's") << "./Data/Pictures/AuxFolder/it's.jpg" << false << false;
    // The same path as "no row's", but with one table gone the lookup cannot rule out a reference
    // and has to answer that the copy is named.
    QTest::newRow("cannot be told") << "./Data/Pictures/AuxFolder/left.jpg" << true << true;
}

void tst_CatalogStore::copyNaming()
{
    QFETCH(QString, path);
    QFETCH(bool, pictureTableGone);
    QFETCH(bool, named);
    CollectionFixture::addGroup("Elektro", "./Data/Pictures/AuxFolder/g.jpg");
    // No entry is added for id 1; the picture row alone makes the path count as named.
    CollectionFixture::addPicture(1, "./Data/Pictures/Folder001/p.jpg");
    if (pictureTableGone)
        exec("DROP TABLE loc_picture");
    QCOMPARE(CopyReferences::isNamed(path), named);
}

void tst_CatalogStore::failedWritesCarryTheDriversText()
{
    exec("DROP TABLE loc_model");
    exec("DROP TABLE locomotive");
    // All six writes run while the list is built, before the first check, so each one meets the
    // missing tables.
    const QList<WriteOutcome> outcomes = { GroupStore::insertGroup("Elektro", "g.jpg"),
        GroupStore::updateGroupPicture(1, "g.jpg"), GroupStore::removeGroup(1), SeriesStore::insertSeries("E 94", 1),
        SeriesStore::removeSeries(1), SeriesStore::moveSeries(1, 2) };
    for (const WriteOutcome& outcome : outcomes) {
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.error.contains("no such table"), qPrintable(outcome.error));
        // Zero rows also describes a guarded removal, so callers have to look at ok before reading
        // anything into the count.
        QCOMPARE(outcome.rowsChanged, 0);
    }
}

void tst_CatalogStore::tablesHandOutTypedRows()
{
    // The groups are added as Elektro, Dampf, Diesel, while the table is expected to give Dampf,
    // Diesel, Elektro: by name, not by id.
    const int elektro = CollectionFixture::addGroup("Elektro", "./Data/Pictures/AuxFolder/e.jpg");
    const int dampf = CollectionFixture::addGroup("Dampf", "./Data/Pictures/AuxFolder/d.jpg");
    const int diesel = CollectionFixture::addGroup("Diesel", "./Data/Pictures/AuxFolder/i.jpg");
    CollectionFixture::addSeries("V 200", diesel);
    const int br103 = CollectionFixture::addSeries("BR 103", elektro);
    const int e94 = CollectionFixture::addSeries("E 94", elektro);

    GroupTable all(GroupTable::Shown::NameAndPicture, nullptr);
    QCOMPARE(all.rowCount(), 3);
    QCOMPARE(all.groupAt(0).id, dampf);
    QCOMPARE(all.groupAt(0).name, QString("Dampf"));
    QCOMPARE(all.groupAt(0).pictPath, QString("./Data/Pictures/AuxFolder/d.jpg"));
    QCOMPARE(all.hiddenColumns(), QList<int>({ 0 }));

    GroupTable others(GroupTable::Shown::NameOnly, nullptr);
    // Takes a group's id, not a row number. The remaining groups move up, so Diesel is now row 0
    // and Elektro row 1.
    others.leaveOut(dampf);
    QCOMPARE(others.rowCount(), 2);
    QCOMPARE(others.groupAt(0).id, diesel);
    QCOMPARE(others.groupAt(1).id, elektro);
    QCOMPARE(others.hiddenColumns(), QList<int>({ 0, 2 }));

    // V 200 belongs to Diesel and must not appear, which leaves two of the three series.
    SeriesTable series(elektro, nullptr);
    QCOMPARE(series.rowCount(), 2);
    QCOMPARE(series.seriesAt(0).id, br103);
    QCOMPARE(series.seriesAt(1).id, e94);
    QCOMPARE(series.seriesAt(1).name, QString("E 94"));
    QCOMPARE(series.hiddenColumns(), QList<int>({ 2 }));
    CollectionFixture::addSeries("E 10", elektro);
    // E 10 was written past the table, so the third row is expected only once refresh() has read
    // the data again.
    series.refresh();
    QCOMPARE(series.rowCount(), 3);
}

// Runs on a QCoreApplication, so the table classes under test have to work without a GUI
// application or a display.
QTEST_GUILESS_MAIN(tst_CatalogStore)
#include "tst_CatalogStore.moc"
