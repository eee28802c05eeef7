/*
 * Checks LocDataManager's queries and its deletion of entries, and ColorSetting's reads and
 * writes, against a real database in a temporary work directory. init() sets up the directory, a
 * recording prompt and a new database before each data row, and cleanup() closes them down. Tests
 * that need content call addFixture(), which inserts rows, creates the picture files and then
 * reloads the manager's model names. Several tests carry the call under test as a function in the
 * data row, so that one body serves many methods. Results are judged by returned ids, by the rows
 * and files left behind and by the messages the prompt recorded.
 */
#include "storage/ColorSetting.h"
#include "storage/Database.h"
#include "storage/LocDataManager.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlField>

#include <functional>

using namespace TestSupport;

using Count = std::function<int(LocDataManager&)>;
using Lister = std::function<void(LocDataManager&, QList<QSqlRecord>&)>;
using Value = std::function<QVariant(LocDataManager&)>;
// addColumn() and QFETCH move these function types through the meta-type system, so they have to
// be declared to it at namespace scope, ahead of the first data function that uses them.
Q_DECLARE_METATYPE(Count)
Q_DECLARE_METATYPE(Lister)
Q_DECLARE_METATYPE(Value)

class tst_LocDataManager : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row, not just around each test function,
    // so rows cannot see each other's database changes.
    void init();
    void cleanup();

    void emptyDatabaseYieldsNothing_data();
    void emptyDatabaseYieldsNothing();
    void counts_data();
    void counts();
    void recordLists_data();
    void recordLists();
    void pictureAt_data();
    void pictureAt();
    void singleValues_data();
    void singleValues();
    void modelNamesComeFromTheCache();
    void deleteLocseen_data();
    void deleteLocseen();
    void deleteOfAMissingEntryAsksNothing();
    void failedDeletionKeepsRowsAndCopies_data();
    void failedDeletionKeepsRowsAndCopies();
    void quotesInSettingNamesAreValues_data();
    void quotesInSettingNamesAreValues();

private:
    // Called by the tests themselves and not by init(), because emptyDatabaseYieldsNothing() and
    // the settings test start from a database without these rows.
    void addFixture();

    // The fixture's relative paths, such as Originals/g1.jpg, are resolved against the current
    // directory while this object is in place.
    std::unique_ptr<TempWorkDir> m_work;
    // Owned here, while UserPrompt is handed the raw pointer. cleanup() leaves the object alive,
    // and init() installs the new one directly after replacing it.
    std::unique_ptr<RecordingPrompt> m_prompt;
};

namespace {

// The manager keeps its cached model names from one call to the next, so a test that changes
// loc_model by plain SQL has to call reloadLocModels() before it expects the new names.
LocDataManager& data()
{
    return *LocDataManager::instance();
}

// Groups Elektro(1), Diesel(2), Dampf(3); series E 94(1) and BR 103(2) of
// Elektro, V 200(3) and E 10(4) of Diesel; entries 1 to 3 of E 94 and 4 of
// BR 103; a group picture (1) and three entry pictures (2, 3 of entry 1,
// 4 of entry 2), each with its copy file and its source file.
const QStringList FixtureRows = {
    "INSERT INTO locomotive (id, name, pictPath) VALUES (1, 'Elektro', './Data/Pictures/AuxFolder/g1.jpg')",
    "INSERT INTO locomotive (id, name, pictPath) VALUES (2, 'Diesel', '')",
    "INSERT INTO locomotive (id, name, pictPath) VALUES (3, 'Dampf', '')",
    "INSERT INTO loc_model (id, modelname, locid) VALUES (1, 'E 94', 1)",
    "INSERT INTO loc_model (id, modelname, locid) VALUES (2, 'BR 103', 1)",
    "INSERT INTO loc_model (id, modelname, locid) VALUES (3, 'V 200', 2)",
    "INSERT INTO loc_model (id, modelname, locid) VALUES (4, 'E 10', 2)",
    "INSERT INTO loc_seen (id, nummer, locseenid, ort, kommentar, locseendate) "
    "VALUES (1, '194 158', 1, 'Basel', 'Gotthard', '2020-05-01')",
    "INSERT INTO loc_seen (id, nummer, locseenid, ort, kommentar, locseendate) "
    "VALUES (2, '194 158', 1, 'Aachen', '', '2019-03-10')",
    "INSERT INTO loc_seen (id, nummer, locseenid, ort, kommentar, locseendate) "
    "VALUES (3, '194 042', 1, 'Basel', '', '2018-07-20')",
    "INSERT INTO loc_seen (id, nummer, locseenid, ort, kommentar, locseendate) "
    "VALUES (4, '103 245', 2, 'Köln', '', '2021-01-01')",
    "INSERT INTO loc_picture (id, pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
    "VALUES (1, './Data/Pictures/AuxFolder/g1.jpg', './Originals/g1.jpg', 50, 75, 0)",
    "INSERT INTO loc_picture (id, pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
    "VALUES (2, './Data/Pictures/Folder001/p2.jpg', './Originals/p2.jpg', 500, 750, 1)",
    "INSERT INTO loc_picture (id, pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
    "VALUES (3, './Data/Pictures/Folder002/p3.jpg', './Originals/p3.jpg', 500, 750, 1)",
    "INSERT INTO loc_picture (id, pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
    "VALUES (4, './Data/Pictures/Folder001/p4.jpg', './Originals/p4.jpg', 500, 750, 2)",
};

// The order matters, as tests pick files by index: 0 is the group picture, 1 and 2 belong to entry
// 1, and 3 belongs to entry 2. Deleting entry 1 may therefore take 1 and 2 but must leave 0 and 3.
const QStringList CopyFiles = { "Data/Pictures/AuxFolder/g1.jpg", "Data/Pictures/Folder001/p2.jpg",
    "Data/Pictures/Folder002/p3.jpg", "Data/Pictures/Folder001/p4.jpg" };
// The user's own pictures, which the rows name in pictOrigPath. No deletion in these tests may
// touch them, whatever happens to the copies.
const QStringList SourceFiles = { "Originals/g1.jpg", "Originals/p2.jpg", "Originals/p3.jpg", "Originals/p4.jpg" };

// Reduces records to their ids in the order received, so that one comparison checks content, order
// and number of rows together.
QList<int> idsOf(const QList<QSqlRecord>& records)
{
    QList<int> ids;
    for (const QSqlRecord& record : records)
        ids.append(record.value("id").toInt());
    return ids;
}

// A record with an id that no fixture row has. It stands first in the caller's list, and a lister
// that cleared or replaced the list would lose it.
QSqlRecord sentinel()
{
    QSqlRecord record;
    // The field has to exist before the value is set, because QSqlRecord::setValue() does nothing
    // for a name the record does not hold.
    record.append(QSqlField("id", QMetaType(QMetaType::Int)));
    record.setValue("id", -1);
    return record;
}

// Filters the paths by presence on disk and keeps their order, so the result can be compared
// directly with CopyFiles or SourceFiles.
QStringList existing(const QStringList& paths)
{
    QStringList present;
    for (const QString& path : paths)
        if (QFile::exists(path))
            present.append(path);
    return present;
}

// Adds the entry's own row to its picture rows. Entry 1 gives 1 + 2 = 3 and entry 2 gives 1 + 1 =
// 2; 0 means that neither table holds anything of the entry.
int rowsOfEntry(int entryId)
{
    return scalar(QString("SELECT COUNT(*) FROM loc_seen WHERE id = %1").arg(entryId)).toInt()
        + scalar(QString("SELECT COUNT(*) FROM loc_picture WHERE locpictureid = %1").arg(entryId)).toInt();
}

}

void tst_LocDataManager::init()
{
    m_work = std::make_unique<TempWorkDir>();
    m_prompt = std::make_unique<RecordingPrompt>();
    // Installed before the database is opened, so that a message raised during opening is recorded
    // too.
    UserPrompt::install(m_prompt.get());
    openFreshDatabase();
}

// The database is closed before the work directory goes, since some platforms refuse to remove a
// file that is still open.
void tst_LocDataManager::cleanup()
{
    closeDatabase();
    m_work.reset();
}

void tst_LocDataManager::addFixture()
{
    // The rows run in list order, parents first: groups, series, entries, pictures. Each reference
    // thus points to a row that is already there.
    for (const QString& sql : FixtureRows) {
        QSqlQuery query;
        QVERIFY_SQL(query, exec(sql));
    }
    // Opening a file for writing does not create its folder. Only Originals is made here, so the
    // folders below Data/Pictures must already exist.
    QDir().mkpath("Originals");
    for (const QString& path : CopyFiles + SourceFiles) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
        // Each file holds its own path as filler. The tests look at the presence of the files and
        // never at their content.
        file.write(path.toUtf8());
    }
    // The rows went in by plain SQL, past the manager. Without the reload getModelName() would
    // still answer from the names read before.
    data().reloadLocModels();
}

void tst_LocDataManager::emptyDatabaseYieldsNothing_data()
{
    QTest::addColumn<bool>("withTables");

    QTest::newRow("new database") << true;
    QTest::newRow("zero-byte file, no tables") << false;
}

// Runs the manager's reads once on empty tables and once with no tables at all. Both must give the
// same neutral results; they differ only in what the user is told.
void tst_LocDataManager::emptyDatabaseYieldsNothing()
{
    QFETCH(bool, withTables);
    if (!withTables) {
        closeDatabase();
        // SQLite accepts a zero-byte file as a valid, empty database, so the reopening below
        // succeeds and the failures come later, from the reads. The file is cut only after the
        // connection to it is closed.
        QFile::resize(Database::FilePath, 0);
        QVERIFY(Database::openDatabase());
        data().reloadLocModels();
    }
    LocDataManager& manager = data();
    const QList<int> counts = { manager.countLocseen(), manager.countLocPictures(), manager.countPicturesOfLocseen(1),
        manager.countLocseenOfModel(1), manager.countLocGroups(), manager.countLocModels(0), manager.countLocModels(1),
        manager.countLocseenByNummer("1", 1) };
    // The parentheses matter: QList<int>(8, 0) is eight zeros, one for each count above, while
    // braces would make the two numbers 8 and 0.
    QCOMPARE(counts, QList<int>(8, 0));
    QList<QSqlRecord> records;
    manager.getLocseen(1, records);
    manager.getLocseenOfModel(1, QString(), records);
    manager.getLocseenByNummer("1", 1, records);
    manager.getPicturesOfLocseen(1, records);
    manager.getLocModels(0, records);
    manager.getLocGroups(0, records);
    // The span is optional, so the picture is asked for only if there is one. Either way the
    // shared list must stay empty.
    if (const std::optional<PictureSpan> span = manager.pictureSpan())
        manager.getLocPictureAt(0, *span, records);
    QVERIFY(records.isEmpty());
    QCOMPARE(manager.getModelIdOfLocseen(1), 0);
    QCOMPARE(manager.getModelName(1), QString());
    QCOMPARE(manager.getModelNameFromDb(1), QString());
    // A missing entry yields the text "000" here and not an empty string, unlike the names above,
    // so callers cannot test for emptiness.
    QCOMPARE(manager.getNummerOfLocseen(1), "000");
    QCOMPARE(manager.getModelId("E 94", 1), 0);
    // Without tables every read fails; the user hears of the first only.
    if (withTables) {
        QVERIFY(m_prompt->messages.isEmpty());
    } else {
        QCOMPARE(m_prompt->messages.size(), 1);
        QCOMPARE(m_prompt->messages.first().kind, "inform");
        QCOMPARE(m_prompt->messages.first().title, "DB-Fehler");
        QVERIFY2(
            m_prompt->messages.first().text.contains("no such table"), qPrintable(m_prompt->messages.first().text));
    }
}

// The expected numbers follow from the fixture. Rows with 0 ask for an entry, series or group that
// exists but has nothing attached, or for a number that does not match.
void tst_LocDataManager::counts_data()
{
    QTest::addColumn<Count>("count");
    QTest::addColumn<int>("expected");

    QTest::newRow("countLocseen") << Count([](LocDataManager& m) { return m.countLocseen(); }) << 4;
    // loc_picture holds four rows, but the group picture has locpictureid 0 and belongs to no
    // entry, which leaves 3.
    QTest::newRow("countLocPictures without group pictures")
        << Count([](LocDataManager& m) { return m.countLocPictures(); }) << 3;
    QTest::newRow("countPicturesOfLocseen 1")
        << Count([](LocDataManager& m) { return m.countPicturesOfLocseen(1); }) << 2;
    QTest::newRow("countPicturesOfLocseen 3")
        << Count([](LocDataManager& m) { return m.countPicturesOfLocseen(3); }) << 0;
    QTest::newRow("countLocseenOfModel 1") << Count([](LocDataManager& m) { return m.countLocseenOfModel(1); }) << 3;
    QTest::newRow("countLocseenOfModel 2") << Count([](LocDataManager& m) { return m.countLocseenOfModel(2); }) << 1;
    QTest::newRow("countLocseenOfModel 3") << Count([](LocDataManager& m) { return m.countLocseenOfModel(3); }) << 0;
    QTest::newRow("countLocGroups") << Count([](LocDataManager& m) { return m.countLocGroups(); }) << 3;
    QTest::newRow("countLocModels all") << Count([](LocDataManager& m) { return m.countLocModels(0); }) << 4;
    QTest::newRow("countLocModels 1") << Count([](LocDataManager& m) { return m.countLocModels(1); }) << 2;
    QTest::newRow("countLocModels 3") << Count([](LocDataManager& m) { return m.countLocModels(3); }) << 0;
    // Entries 1 and 2 share the number 194 158 within series 1. The next two rows show that both
    // the series and the whole number have to match: "194" alone finds nothing.
    QTest::newRow("countLocseenByNummer")
        << Count([](LocDataManager& m) { return m.countLocseenByNummer("194 158", 1); }) << 2;
    QTest::newRow("countLocseenByNummer other series")
        << Count([](LocDataManager& m) { return m.countLocseenByNummer("194 158", 2); }) << 0;
    QTest::newRow("countLocseenByNummer part of a number")
        << Count([](LocDataManager& m) { return m.countLocseenByNummer("194", 1); }) << 0;
    // Pasted between quotes, this text would give nummer = '' OR ''='' and match every row.
    // Compared as a value it matches none.
    QTest::newRow("countLocseenByNummer quote")
        << Count([](LocDataManager& m) { return m.countLocseenByNummer("' OR ''='", 1); }) << 0;
}

void tst_LocDataManager::counts()
{
    QFETCH(Count, count);
    QFETCH(int, expected);
    addFixture();

    QCOMPARE(count(data()), expected);
}

void tst_LocDataManager::recordLists_data()
{
    QTest::addColumn<Lister>("lister");
    QTest::addColumn<QList<int>>("expected");

    // The series id and the order text are captured by copy, because the lambda runs in
    // recordLists(), long after this function and its arguments are gone.
    auto ofModel = [](int seriesId, const QString& order) {
        return Lister([=](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocseenOfModel(seriesId, order, l); });
    };
    QTest::newRow("getLocseen") << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocseen(2, l); })
                                << QList<int>({ 2 });
    QTest::newRow("getLocseen missing") << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocseen(9, l); })
                                        << QList<int>();
    // Without an order clause the entries come by date: 2018 (3), 2019 (2), 2020 (1), the same
    // result as in the next row.
    QTest::newRow("getLocseenOfModel, no order") << ofModel(1, "") << QList<int>({ 3, 2, 1 });
    QTest::newRow("getLocseenOfModel by date") << ofModel(1, "ORDER BY locseendate") << QList<int>({ 3, 2, 1 });
    // Aachen (2) comes before Basel, and the two Basel entries follow by date, 2018 (3) before
    // 2020 (1).
    QTest::newRow("getLocseenOfModel by place") << ofModel(1, "ORDER BY ort, locseendate") << QList<int>({ 2, 3, 1 });
    QTest::newRow("getLocseenOfModel by number")
        << ofModel(1, "ORDER BY nummer, locseendate") << QList<int>({ 3, 2, 1 });
    // DESC applies to the date alone. The numbers still ascend, 194 042 (3) first, and within 194
    // 158 the entry of 2020 (1) precedes that of 2019 (2).
    QTest::newRow("getLocseenOfModel by number, descending")
        << ofModel(1, "ORDER BY nummer, locseendate DESC") << QList<int>({ 3, 1, 2 });
    QTest::newRow("getLocseenOfModel of a series without entries") << ofModel(3, "") << QList<int>();
    QTest::newRow("getLocseenByNummer") << Lister([](LocDataManager& m, QList<QSqlRecord>& l) {
        m.getLocseenByNummer("194 158", 1, l);
    }) << QList<int>({ 2, 1 });
    QTest::newRow("getLocseenByNummer other series")
        << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocseenByNummer("194 158", 2, l); })
        << QList<int>();
    QTest::newRow("getLocseenByNummer quote")
        << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocseenByNummer("x' OR 'a'='a", 1, l); })
        << QList<int>();
    QTest::newRow("getPicturesOfLocseen")
        << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getPicturesOfLocseen(1, l); })
        << QList<int>({ 2, 3 });
    QTest::newRow("getPicturesOfLocseen none")
        << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getPicturesOfLocseen(3, l); }) << QList<int>();
    // Sorted by name and not by id or group: BR 103 (2), E 10 (4), E 94 (1), V 200 (3). Group 0
    // stands for all groups.
    QTest::newRow("getLocModels all by name")
        << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocModels(0, l); }) << QList<int>({ 2, 4, 1, 3 });
    QTest::newRow("getLocModels of Elektro")
        << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocModels(1, l); }) << QList<int>({ 2, 1 });
    QTest::newRow("getLocModels of Diesel")
        << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocModels(2, l); }) << QList<int>({ 4, 3 });
    QTest::newRow("getLocModels of Dampf")
        << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocModels(3, l); }) << QList<int>();
    // Again by name: Dampf (3), Diesel (2), Elektro (1), the reverse of the insertion order, so an
    // unsorted read would show up.
    QTest::newRow("getLocGroups all by name")
        << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocGroups(0, l); }) << QList<int>({ 3, 2, 1 });
    QTest::newRow("getLocGroups one") << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocGroups(2, l); })
                                      << QList<int>({ 2 });
    QTest::newRow("getLocGroups missing")
        << Lister([](LocDataManager& m, QList<QSqlRecord>& l) { m.getLocGroups(9, l); }) << QList<int>();
}

// The lists are appended to what the caller already holds.
void tst_LocDataManager::recordLists()
{
    QFETCH(Lister, lister);
    QFETCH(QList<int>, expected);
    addFixture();
    QList<QSqlRecord> records = { sentinel() };

    lister(data(), records);

    // The sentinel must still lead the list, followed by exactly the expected ids; a missing entry
    // leaves the sentinel alone.
    QCOMPARE(idsOf(records), QList<int>({ -1 }) + expected);
}

void tst_LocDataManager::pictureAt_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("entryPictures");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("0") << 0 << true << QList<int>({ 2 });
    QTest::newRow("1") << 1 << true << QList<int>({ 3 });
    QTest::newRow("2, the last") << 2 << true << QList<int>({ 4 });
    // An index past the end falls back to the first picture. The next row shows that it does not
    // wrap round: 5 modulo 3 is 2 and would give picture 4, but picture 2 is expected.
    QTest::newRow("3, one past the last") << 3 << true << QList<int>({ 2 });
    QTest::newRow("5 of three") << 5 << true << QList<int>({ 2 });
    // With just the group picture left, a span is still returned, yet reading from it finds no
    // entry picture.
    QTest::newRow("only a group picture") << 0 << false << QList<int>();
}

void tst_LocDataManager::pictureAt()
{
    QFETCH(int, index);
    QFETCH(bool, entryPictures);
    QFETCH(QList<int>, expected);
    addFixture();
    // Ids 2 to 4 are the entry pictures, so this keeps the group picture as the sole row.
    if (!entryPictures)
        exec("DELETE FROM loc_picture WHERE id > 1");
    QList<QSqlRecord> records;

    const std::optional<PictureSpan> span = data().pictureSpan();
    // Guards the dereference below, as an empty optional must not be read.
    QVERIFY(span);
    data().getLocPictureAt(index, *span, records);

    QCOMPARE(idsOf(records), expected);
}

void tst_LocDataManager::singleValues_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("getModelIdOfLocseen") << Value([](LocDataManager& m) { return m.getModelIdOfLocseen(4); })
                                         << QVariant(2);
    // Ids start at 1 in the fixture, so 0 can stand for "not found", here as well as in
    // getModelId().
    QTest::newRow("getModelIdOfLocseen missing")
        << Value([](LocDataManager& m) { return m.getModelIdOfLocseen(9); }) << QVariant(0);
    QTest::newRow("getModelName") << Value([](LocDataManager& m) { return m.getModelName(2); }) << QVariant("BR 103");
    QTest::newRow("getModelName missing")
        << Value([](LocDataManager& m) { return m.getModelName(9); }) << QVariant(QString());
    QTest::newRow("getModelNameFromDb") << Value([](LocDataManager& m) { return m.getModelNameFromDb(3); })
                                        << QVariant("V 200");
    QTest::newRow("getModelNameFromDb missing")
        << Value([](LocDataManager& m) { return m.getModelNameFromDb(9); }) << QVariant(QString());
    QTest::newRow("getNummerOfLocseen") << Value([](LocDataManager& m) { return m.getNummerOfLocseen(3); })
                                        << QVariant("194 042");
    QTest::newRow("getNummerOfLocseen missing")
        << Value([](LocDataManager& m) { return m.getNummerOfLocseen(9); }) << QVariant("000");
    QTest::newRow("getModelId") << Value([](LocDataManager& m) { return m.getModelId("E 94", 1); }) << QVariant(1);
    QTest::newRow("getModelId other group")
        << Value([](LocDataManager& m) { return m.getModelId("E 10", 2); }) << QVariant(4);
    // Names are matched exactly: another letter case or a trailing blank already gives 0. The last
    // row shows that the group has to match as well.
    QTest::newRow("getModelId letter case")
        << Value([](LocDataManager& m) { return m.getModelId("e 94", 1); }) << QVariant(0);
    QTest::newRow("getModelId trailing blank")
        << Value([](LocDataManager& m) { return m.getModelId("E 94 ", 1); }) << QVariant(0);
    QTest::newRow("getModelId in the wrong group")
        << Value([](LocDataManager& m) { return m.getModelId("E 94", 2); }) << QVariant(0);
}

void tst_LocDataManager::singleValues()
{
    QFETCH(Value, value);
    QFETCH(QVariant, expected);
    addFixture();

    const QVariant actual = value(data());
    // Comparing the texts first gives a readable message on failure. The type check after it is
    // still needed, since the number 2 and the string "2" have the same text.
    QCOMPARE(actual.toString(), expected.toString());
    QCOMPARE(actual.metaType(), expected.metaType());
}

// Changes loc_model behind the manager's back and shows which method notices. getModelName() keeps
// the old picture, with no 5 and BR 103 still there, while getModelNameFromDb() reads the table
// and finds Re 460 at once. A reload brings the two together.
void tst_LocDataManager::modelNamesComeFromTheCache()
{
    addFixture();
    exec("INSERT INTO loc_model (id, modelname, locid) VALUES (5, 'Re 460', 3)");
    exec("DELETE FROM loc_model WHERE id = 2");

    QCOMPARE(data().getModelName(5), QString());
    QCOMPARE(data().getModelName(2), "BR 103");
    QCOMPARE(data().getModelNameFromDb(5), "Re 460");

    data().reloadLocModels();

    QCOMPARE(data().getModelName(5), "Re 460");
    QCOMPARE(data().getModelName(2), QString());
}

// The third row covers a copy that vanished from disk earlier: this must not stop the deletion.
void tst_LocDataManager::deleteLocseen_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("copyMissing");

    QTest::newRow("Ja") << true << false;
    QTest::newRow("Nein") << false << false;
    QTest::newRow("Ja, a copy already gone") << true << true;
}

// Deletes entry 1, which has two pictures, with the answer fixed beforehand, and compares rows,
// copies and sources afterwards.
void tst_LocDataManager::deleteLocseen()
{
    QFETCH(bool, yes);
    QFETCH(bool, copyMissing);
    addFixture();
    if (copyMissing)
        QVERIFY(QFile::remove(CopyFiles.at(1)));
    // Taken after the optional removal, so that the answer Nein is measured against what was
    // really there.
    const QStringList copiesBefore = existing(CopyFiles);
    m_prompt->answer = yes;
    QString number;
    int seriesId = 0;

    QCOMPARE(data().deleteLocseen(1, number, seriesId), yes);

    // Number and series id are handed back with either answer, not just after a deletion.
    QCOMPARE(number, "194 158");
    QCOMPARE(seriesId, 1);
    // The confirmation is the sole message, even if one of the copies was already missing.
    QCOMPARE(m_prompt->messages.size(), 1);
    QCOMPARE(m_prompt->messages.first().kind, "confirm");
    QCOMPARE(m_prompt->messages.first().title, "Eintrag Entfernen");
    QCOMPARE(m_prompt->messages.first().text,
        "Eintrag 1 mit der Lok-Nummer 194 158 und alle dazugehörenden Bilder löschen?");
    QCOMPARE(rowsOfEntry(1), yes ? 0 : 3);
    // Entry 1 loses p2 and p3. The group picture at 0 and p4 of entry 2 at 3 stay, and so do all
    // sources below.
    QCOMPARE(existing(CopyFiles), yes ? QStringList({ CopyFiles.at(0), CopyFiles.at(3) }) : copiesBefore);
    QCOMPARE(existing(SourceFiles), SourceFiles);
    QCOMPARE(data().countLocseen(), yes ? 3 : 4);
    QCOMPARE(rowsOfEntry(2), 2);
}

// A missing entry counts as deleted: the result is true and nobody is asked. The odd starting
// values show that the two output arguments are not written.
void tst_LocDataManager::deleteOfAMissingEntryAsksNothing()
{
    addFixture();
    QString number = "unchanged";
    int seriesId = -7;

    QVERIFY(data().deleteLocseen(9, number, seriesId));

    QVERIFY(m_prompt->messages.isEmpty());
    QCOMPARE(number, "unchanged");
    QCOMPARE(seriesId, -7);
    QCOMPARE(data().countLocseen(), 4);
}

void tst_LocDataManager::failedDeletionKeepsRowsAndCopies_data()
{
    QTest::addColumn<QString>("table");

    QTest::newRow("picture rows refused") << "loc_picture";
    QTest::newRow("entry row refused") << "loc_seen";
}

void tst_LocDataManager::failedDeletionKeepsRowsAndCopies()
{
    QFETCH(QString, table);
    addFixture();
    // The trigger makes SQLite refuse any DELETE on the chosen table. ABORT undoes only the
    // refused statement, so earlier work of the same deletion has to be rolled back separately.
    exec(QString("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'rows locked'); END").arg(table));
    m_prompt->answer = true;
    QString number;
    int seriesId = 0;

    QVERIFY(!data().deleteLocseen(1, number, seriesId));

    // The confirmation comes first, then the error with the text of the database.
    QCOMPARE(m_prompt->messages.size(), 2);
    QCOMPARE(m_prompt->messages.at(1).kind, "inform");
    QCOMPARE(m_prompt->messages.at(1).title, "DB-Löschen");
    QVERIFY2(m_prompt->messages.at(1).text.contains("rows locked"), qPrintable(m_prompt->messages.at(1).text));
    // All three rows must be back or untouched, whichever table refused, and the copies must still
    // be there: files cannot be rolled back, so none may go before the rows are gone.
    QCOMPARE(rowsOfEntry(1), 3);
    QCOMPARE(existing(CopyFiles), CopyFiles);
    QCOMPARE(existing(SourceFiles), SourceFiles);
    // The refused deletion leaves no transaction open behind it.
    exec("DROP TRIGGER refuse");
    // The prompt still answers yes, so the second attempt needs no more than an empty message list
    // and the dropped trigger.
    m_prompt->messages.clear();
    QVERIFY(data().deleteLocseen(1, number, seriesId));
    QCOMPARE(rowsOfEntry(1), 0);
}

void tst_LocDataManager::quotesInSettingNamesAreValues_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stored");

    // The last column is the value that a read must return; 0 means that no setting matches.
    QTest::newRow("apostrophe in the name") << "QUERY-Type"
                                            << "Lok's Sort" << 2;
    QTest::newRow("apostrophe in the category") << "Lok's"
                                                << "BG_COLOR" << 5;
    QTest::newRow("a name that closes the quote") << "COLOR-SETTING"
                                                  << "x' OR '1'='1" << 0;
}

// A setting's category and name are compared as they are: a quote in them
// neither breaks the statement nor reaches other rows.
void tst_LocDataManager::quotesInSettingNamesAreValues()
{
    QFETCH(QString, category);
    QFETCH(QString, name);
    QFETCH(int, stored);
    // Runs before the second BG_COLOR row is inserted, so the existing setting holds 3 and the one
    // of category Lok's holds 5. A read that lost the category could not pass as correct.
    exec("UPDATE settings SET value = 3 WHERE name = 'BG_COLOR'");
    exec("INSERT INTO settings (category, name, value) VALUES ('QUERY-Type', 'Lok''s Sort', 2)");
    exec("INSERT INTO settings (category, name, value) VALUES ('Lok''s', 'BG_COLOR', 5)");
    // The sum over all settings watches the other rows. Writing stored + 1 to one match, say 2 to
    // 3, raises it by 1; a write that reached further rows would change it by something else.
    const int sumBefore = scalar("SELECT SUM(value) FROM settings").toInt();
    bool failed = false;

    QCOMPARE(ColorSetting::readSetting(category, name, &failed), stored);
    // Writing a setting that does not exist also reports success, but adds no row: a later read
    // still gives 0 and the sum stays the same.
    QVERIFY(ColorSetting::writeSetting(category, name, stored + 1));

    QVERIFY(!failed);
    QVERIFY(m_prompt->messages.isEmpty());
    QCOMPARE(ColorSetting::readSetting(category, name), stored == 0 ? 0 : stored + 1);
    QCOMPARE(scalar("SELECT SUM(value) FROM settings").toInt(), sumBefore + (stored == 0 ? 0 : 1));
}

// No window is ever opened, as messages go to the recording prompt, so the main function without a
// GUI application is enough. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(tst_LocDataManager)
#include "tst_LocDataManager.moc"
