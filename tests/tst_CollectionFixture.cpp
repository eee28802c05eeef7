/*
 * Stores awkward texts through the two sets of helper functions, CollectionFixture and
 * SceneCollection, and compares what the tables hold with what was given. Both tests share the
 * texts of addTexts() and the read-back in stored(), which goes through LocDataManager for the
 * entry and through bound queries for the group and the series. If a helper altered a value, tests
 * that build on it would check the wrong data.
 */
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/SceneCollection.h"
#include "support/TestSupport.h"

#include <QSqlRecord>

// The fixture that the other tests build their collections with: what it
// is given arrives in the tables unchanged, whatever characters it holds.
class tst_CollectionFixture : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valuesArriveAsGiven_data();
    void valuesArriveAsGiven();
    void sceneRowsArriveAsGiven_data();
    void sceneRowsArriveAsGiven();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

namespace {

void addTexts()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << QString("D'Artagnan's 460");
    QTest::newRow("statement text") << QString("x'); DROP TABLE loc_seen; --");
    QTest::newRow("quotes and backslash") << QString("\"Re 4/4\" \\ `");
    // Text put together with chained QString::arg() calls would replace these markers with later
    // values.
    QTest::newRow("place markers") << QString("%1 %2 100 %");
    QTest::newRow("outside the BMP") << QString::fromUtf8("Lok \xF0\x9F\x9A\x82 \xF0\x9D\x84\x9E");
}

// A failed query or a missing row comes back as a marker text and not as an empty string, so the
// comparison that follows fails and prints the database error.
QString storedText(const QString& sql, int id)
{
    QSqlQuery query;
    query.prepare(sql);
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return QString("<no row: %1>").arg(query.lastError().text());
    return query.value(0).toString();
}

// Group name, series name, the entry's number, place and comment.
QStringList stored(int groupId, int seriesId, int entryId)
{
    QList<QSqlRecord> entry;
    LocDataManager::instance()->getLocseen(entryId, entry);
    // A list of one item can never equal the five expected texts, so a missing or doubled entry
    // fails the test with its row count.
    if (entry.size() != 1)
        return { QString("%1 entry rows").arg(entry.size()) };
    return { storedText("SELECT name FROM locomotive WHERE id = ?", groupId),
        storedText("SELECT modelname FROM loc_model WHERE id = ?", seriesId), entry.first().value("nummer").toString(),
        entry.first().value("ort").toString(), entry.first().value("kommentar").toString() };
}

}

void tst_CollectionFixture::init()
{
    m_work = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
}

void tst_CollectionFixture::cleanup()
{
    TestSupport::closeDatabase();
    m_work.reset();
}

void tst_CollectionFixture::valuesArriveAsGiven_data()
{
    addTexts();
}

void tst_CollectionFixture::valuesArriveAsGiven()
{
    QFETCH(QString, text);
    using namespace CollectionFixture;
    const int group = addGroup(text, text);
    const int series = addSeries(text, group);
    const int entry = addEntry(series, text, text, text, QDate(2021, 3, 7));
    // Checked before reading back, so that a refused insert is named as such.
    QVERIFY2(group > 0 && series > 0 && entry > 0, "a row was refused");
    QCOMPARE(stored(group, series, entry), QStringList({ text, text, text, text, text }));
    QCOMPARE(storedText("SELECT pictPath FROM locomotive WHERE id = ?", group), text);
    const int picture = addPicture(entry, text, text);
    QVERIFY2(picture > 0, "the picture row was refused");
    // The second argument of addPicture() ends up in pictAuxPath and the third in pictOrigPath.
    QCOMPARE(storedText("SELECT pictAuxPath FROM loc_picture WHERE id = ?", picture), text);
    QCOMPARE(storedText("SELECT pictOrigPath FROM loc_picture WHERE id = ?", picture), text);
}

void tst_CollectionFixture::sceneRowsArriveAsGiven_data()
{
    addTexts();
}

// The scene's rows, read back the way the scene reads them: the series
// through the reloaded cache, the entry through LocDataManager.
void tst_CollectionFixture::sceneRowsArriveAsGiven()
{
    QFETCH(QString, text);
    using namespace SceneCollection;
    const int group = addGroup(text);
    const int series = addSeries(text, group);
    // The date comes third here, while CollectionFixture::addEntry() takes it last.
    const int entry = addEntry(series, text, QDate(2021, 3, 7), text, text);
    QVERIFY2(group > 0 && series > 0 && entry > 0, "a row was refused");
    QCOMPARE(stored(group, series, entry), QStringList({ text, text, text, text, text }));
    QCOMPARE(LocDataManager::instance()->getModelName(series), text);
    // The one date given fills both locseendate and startdate.
    QCOMPARE(storedText("SELECT locseendate FROM loc_seen WHERE id = ?", entry), QString("2021-03-07"));
    QCOMPARE(storedText("SELECT startdate FROM loc_seen WHERE id = ?", entry), QString("2021-03-07"));
    // The comparison is made in SQL because toString() gives an empty text for NULL too, whereas
    // NULL = '' does not match and would count 0.
    QCOMPARE(storedText("SELECT COUNT(*) FROM locomotive WHERE pictPath = '' AND id = ?", group), QString("1"));
}

QTEST_GUILESS_MAIN(tst_CollectionFixture)
#include "tst_CollectionFixture.moc"
