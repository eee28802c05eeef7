#include "storage/Database.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QSqlRecord>

using namespace TestSupport;

// The picture count of the statistics and the start picture are found
// without matching every picture row against the pattern; they must stay
// what the plain rule gives: every row whose copy path is not set (an
// unreadable copy) or does not contain "AuxFolder" (in any letter case, as
// LIKE compares), counted, and
// walked in id order to the position asked for, or the first such row when
// the position lies beyond the last.
class tst_StartPictureRead : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void countAndPositionsFollowThePlainRule_data();
    void countAndPositionsFollowThePlainRule();
    void fileWithoutTheNewIndexesGivesTheSame();

private:
    std::unique_ptr<TempWorkDir> m_work;
    std::unique_ptr<RecordingPrompt> m_prompt;
};

namespace {

// The ids of the rows the plain rule keeps, in id order, read without any
// pattern in SQL: a row without a copy path matches no pattern.
QList<int> referenceIds()
{
    QList<int> ids;
    QSqlQuery query;
    if (!query.exec("SELECT id, pictAuxPath FROM loc_picture ORDER BY id"))
        return ids;
    while (query.next()) {
        const QVariant path = query.value(1);
        if (!path.isNull() && !path.toString().contains("auxfolder", Qt::CaseInsensitive))
            ids.append(query.value(0).toInt());
    }
    return ids;
}

int referenceAt(const QList<int>& ids, int index)
{
    if (ids.isEmpty())
        return -1;
    return index >= 0 && index < ids.size() ? ids.at(index) : ids.first();
}

int idAt(int index)
{
    QList<QSqlRecord> records;
    LocDataManager* data = LocDataManager::instance();
    if (const std::optional<PictureSpan> span = data->pictureSpan())
        data->getLocPictureAt(index, *span, records);
    if (records.size() > 1)
        return -2;
    return records.isEmpty() ? -1 : records.first().value("id").toInt();
}

enum Shape { Dense, WithGaps, WithGroupPictures, WithoutPaths, Mixed };

// A collection of 60 pictures on 10 entries, then shaped: rows deleted
// (the ids keep their gaps), group pictures' copies in several spellings,
// rows without a copy path.
void buildCollection(Shape shape, quint32 seed)
{
    using namespace CollectionFixture;
    QRandomGenerator random(seed);
    QSqlDatabase::database().transaction();
    const int series = addSeries("Re 460", addGroup("Loks"));
    for (int entry = 1; entry <= 10; ++entry) {
        const int id = addEntry(series, QString::number(entry), "Ort", "", QDate(2020, 1, entry));
        for (int k = 0; k < 6; ++k)
            addPicture(id, QString("./Data/Pictures/Folder001/%1-%2.jpg").arg(entry).arg(k));
    }
    const bool gaps = shape == WithGaps || shape == Mixed;
    const bool groups = shape == WithGroupPictures || shape == Mixed;
    const bool nulls = shape == WithoutPaths || shape == Mixed;
    for (int id = 1; id <= 60; ++id) {
        const int draw = int(random.bounded(10));
        if (gaps && draw == 0)
            exec(QString("DELETE FROM loc_picture WHERE id = %1").arg(id));
        else if (groups && draw == 1)
            exec(QString("UPDATE loc_picture SET pictAuxPath = '%1' WHERE id = %2")
                     .arg(id % 2 ? "./Data/Pictures/AuxFolder/g.jpg" : "./data/pictures/auxfolder/g.jpg")
                     .arg(id));
        else if (nulls && draw == 2)
            exec(QString("UPDATE loc_picture SET pictAuxPath = NULL WHERE id = %1").arg(id));
    }
    // One gap for certain, whatever the draws.
    if (gaps)
        exec("DELETE FROM loc_picture WHERE id = 2");
    QSqlDatabase::database().commit();
}

void compareWithReference()
{
    const QList<int> ids = referenceIds();
    QCOMPARE(LocDataManager::instance()->countLocPictures(), int(ids.size()));
    for (int index = -1; index <= int(ids.size()) + 2; ++index)
        QVERIFY2(idAt(index) == referenceAt(ids, index),
            qPrintable(QString("index %1: %2 instead of %3").arg(index).arg(idAt(index)).arg(referenceAt(ids, index))));
}

}

void tst_StartPictureRead::init()
{
    m_work = std::make_unique<TempWorkDir>();
    m_prompt = std::make_unique<RecordingPrompt>();
    UserPrompt::install(m_prompt.get());
    openFreshDatabase();
}

void tst_StartPictureRead::cleanup()
{
    closeDatabase();
    UserPrompt::install(nullptr);
    m_prompt.reset();
    m_work.reset();
}

void tst_StartPictureRead::countAndPositionsFollowThePlainRule_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("ids without a gap") << int(Dense) << 1u;
    QTest::newRow("deleted rows") << int(WithGaps) << 2u;
    QTest::newRow("group pictures") << int(WithGroupPictures) << 3u;
    QTest::newRow("rows without a copy path") << int(WithoutPaths) << 4u;
    for (quint32 seed = 5; seed < 9; ++seed)
        QTest::newRow(qPrintable(QString("all of them, seed %1").arg(seed))) << int(Mixed) << seed;
}

void tst_StartPictureRead::countAndPositionsFollowThePlainRule()
{
    QFETCH(int, shape);
    QFETCH(quint32, seed);
    buildCollection(Shape(shape), seed);
    compareWithReference();
}

// A build that never made the partial indexes reads the same numbers off
// the table itself.
void tst_StartPictureRead::fileWithoutTheNewIndexesGivesTheSame()
{
    buildCollection(Mixed, 11);
    exec("DROP INDEX idx_loc_picture_entry_pictures");
    exec("DROP INDEX idx_loc_picture_other_copies");
    compareWithReference();
}

QTEST_MAIN(tst_StartPictureRead)
#include "tst_StartPictureRead.moc"
