/*
 * Checks the statistics dialog and the JSON output of the program's --stats run against figures
 * counted independently in the test. RandomCollection fills the database from a seed and keeps a
 * plain record of what it wrote; compareCharts() and the command line test derive the expected
 * years, places and groups from that record. The click tests use small hand-made collections, turn
 * a bar into a mouse position with barCentre() and read the sightings that the dialog then lists.
 * Data has to be in the database before the dialog is constructed, because the charts are read
 * straight after that. Around each test init() and cleanup() open and close a database, so tests
 * that close it themselves open a fresh one at their end.
 */
#include "storage/ColorSetting.h"
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramRun.h"
#include "support/SceneItems.h"
#include "support/SceneWorkspace.h"
#include "support/TestSupport.h"
#include "ui/dialogs/StatisticsDialog.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/TextItem.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QRandomGenerator>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <map>
#include <optional>

using namespace CollectionFixture;
using namespace SceneItems;

namespace {

// Created by RandomCollection only when a fleet is asked for, so that the cases without one run
// against a database where the test has not added this table.
const char* FleetTable = "CREATE TABLE IF NOT EXISTS fleet_number (id INTEGER PRIMARY KEY AUTOINCREMENT, seriesid "
                         "INTEGER NOT NULL, nummer VARCHAR(20) NOT NULL, status INTEGER NOT NULL DEFAULT 0, note "
                         "VARCHAR(200), FOREIGN KEY (seriesid) REFERENCES loc_model)";

// Stored values that are no seen date, each of its own kind.
const QList<QVariant> BadDates
    = { QVariant(), QString(""), QString("2021-02-30"), QString("31.12.2020"), QString("2021-1-5"), QString("heute") };

// One number spelt in the ways a user types it; the collection counts them as one.
QString spelling(int key, int variant)
{
    // Padded to three digits, so key 7 gives "007" and the four forms "Ae 460 007", "ae460-007",
    // "AE 460007" and "Ae.460.007".
    const QString digits = QString("%1").arg(key, 3, 10, QChar('0'));
    const QStringList forms { "Ae 460 " + digits, "ae460-" + digits, "AE 460" + digits, "Ae.460." + digits };
    // The remainder lets a caller pass a running number such as key + 1; variant must not be
    // negative.
    return forms.at(variant % forms.size());
}

// A random collection and, kept beside it, what the counts must be: the
// numbers by their key and the dates by whether they were made valid, so
// that nothing here leans on the program's own reduction or date rule.
class RandomCollection {
public:
    // One sighting as written. Whether two rows mean the same number is decided by seriesId and
    // key, never by the spelling in number; date is empty when a value from BadDates was stored.
    struct Row {
        int entryId;
        int groupId;
        int seriesId;
        int key;
        QString number;
        QString series;
        QString place;
        std::optional<QDate> date;
        int pictures;
    };
    // A number of the fleet, matched to sightings by seriesId and key in groups().
    struct FleetRow {
        int seriesId;
        int groupId;
        int key;
    };
    // The figures of one year. They start at zero because years() creates an entry on first access
    // and then counts it up.
    struct Years {
        int first = 0;
        int repeat = 0;
        int pictures = 0;
    };

    // Ids of entries that follow each other lie idGap apart, as after many
    // deletions: a large span is read in several parts.
    RandomCollection(quint32 seed, int groups, int entries, bool fleet, int idGap = 0)
        : m_random(seed)
    {
        // The fleet table has to exist before the groups are added, as addGroupWithSeries()
        // inserts into it, and the series before the entries, which pick from them.
        inTransaction([&] {
            if (fleet)
                TestSupport::exec(FleetTable);
            // Steps of 7 through 26 letters give A, H, O, V, C and so on, with no repeat in the
            // first 26 groups. Distinct names matter because the groups are sorted by name alone
            // below.
            for (int g = 0; g < groups; ++g)
                addGroupWithSeries(QString("Gruppe %1").arg(QChar('A' + (g * 7) % 26)), fleet);
            // Without groups there are no series to pick from, and below() needs a positive bound,
            // so the loop then adds nothing.
            for (int i = 0; i < entries && !m_series.isEmpty(); ++i) {
                addRandomEntry();
                // SQLite takes the next AUTOINCREMENT id from this counter plus one. With a gap of
                // 97, an entry with id 1 moves the counter to 98 and the next entry gets id 99; a
                // gap of 0 leaves the ids consecutive.
                TestSupport::exec(
                    QString("UPDATE sqlite_sequence SET seq = seq + %1 WHERE name = 'loc_seen'").arg(idGap));
            }
        });
        // The combo box and the group chart are compared in this order, by name and not by id.
        std::sort(groupIds.begin(), groupIds.end(),
            [this](int a, int b) { return groupNames.value(a) < groupNames.value(b); });
    }

    // In the order of insertion; addRandomEntry() looks at the last one to repeat its date.
    QList<Row> rows;
    QList<FleetRow> fleet;
    // Sorted by name once the constructor is done, so entry i of the combo box belongs to
    // groupIds.at(i - 1).
    QList<int> groupIds;
    QMap<int, QString> groupNames;

    // A groupId of 0 selects the whole collection, here and in the counting methods that take one.
    QList<Row> ofGroup(int groupId) const
    {
        QList<Row> found;
        for (const Row& row : rows)
            if (groupId == 0 || row.groupId == groupId)
                found.append(row);
        return found;
    }

    // A row is first when no other dated row of the same series and key is earlier. On the same
    // day the lower entry id wins: of ids 4 and 9 on one date, 4 is the first sighting and 9 a
    // repeat. An undated row is never first and never displaces another.
    static bool isFirst(const Row& row, const QList<Row>& all)
    {
        if (!row.date)
            return false;
        for (const Row& other : all)
            if (other.entryId != row.entryId && other.seriesId == row.seriesId && other.key == row.key && other.date
                && (*other.date < *row.date || (*other.date == *row.date && other.entryId < row.entryId)))
                return false;
        return true;
    }

    std::map<int, Years> years(int groupId) const
    {
        // The map keeps the years ascending, which is the order expected of the chart's categories
        // and of the JSON array. A year without a dated sighting gets no entry, so gaps are not
        // filled with zeros.
        std::map<int, Years> years;
        for (const Row& row : ofGroup(groupId)) {
            // The pictures of an undated sighting drop out with it, since they belong to no year.
            if (!row.date)
                continue;
            Years& year = years[row.date->year()];
            // The conditional yields the chosen counter itself, so the increment lands in first or
            // repeat. The comparison runs over all rows, not over the selected group.
            ++(isFirst(row, rows) ? year.first : year.repeat);
            year.pictures += row.pictures;
        }
        return years;
    }

    int undated(int groupId) const
    {
        const QList<Row> found = ofGroup(groupId);
        return int(std::count_if(found.cbegin(), found.cend(), [](const Row& row) { return !row.date; }));
    }

    QList<QPair<QString, int>> places(int groupId) const
    {
        // Sorted by name, with the empty place as a key of its own.
        QMap<QString, int> counts;
        for (const Row& row : ofGroup(groupId))
            ++counts[row.place];
        QList<QPair<QString, int>> places;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            places.append({ it.key(), it.value() });
        // Has to be stable: places with equal counts keep the name order of the map. Counts of 5
        // for "Ort 01", 5 for "Ort 03" and 9 for "Ort 07" come out as 07, 01, 03.
        std::stable_sort(
            places.begin(), places.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        return places;
    }

    // Name, sightings, fleet, seen.
    QList<std::tuple<QString, int, int, int>> groups(int groupId) const
    {
        QList<std::tuple<QString, int, int, int>> groups;
        // Walks the sorted ids, so a group without any sighting is still listed, with zeros.
        for (const int id : groupIds) {
            if (groupId != 0 && id != groupId)
                continue;
            int fleetSize = 0;
            int seen = 0;
            for (const FleetRow& number : fleet) {
                if (number.groupId != id)
                    continue;
                ++fleetSize;
                // Adds 0 or 1 for each fleet number, however often it was sighted. The date plays
                // no part, so an undated sighting makes a number seen as well.
                seen += std::any_of(rows.cbegin(), rows.cend(),
                    [&](const Row& row) { return row.seriesId == number.seriesId && row.key == number.key; });
            }
            groups.append({ groupNames.value(id), int(ofGroup(id).size()), fleetSize, seen });
        }
        return groups;
    }

private:
    struct SeriesOf {
        int id;
        int groupId;
        QString name;
    };

    // A value from 0 to n - 1; n must be positive. All draws share one generator, so adding,
    // dropping or moving a call changes everything drawn after it for the same seed.
    int below(int n) { return int(m_random.bounded(n)); }

    void addGroupWithSeries(const QString& name, bool withFleet)
    {
        const int groupId = addGroup(name);
        groupIds.append(groupId);
        groupNames.insert(groupId, name);
        // One to three series for each group.
        const int count = 1 + below(3);
        for (int s = 0; s < count; ++s) {
            // The index after the slash keeps names apart within a group. Series of different
            // groups may still share a name, which is why the counts go by id.
            const QString seriesName = QString("Re %1/%2").arg(420 + below(80)).arg(s);
            const int seriesId = addSeries(seriesName, groupId);
            m_series.append({ seriesId, groupId, seriesName });
            // About half of the series get a fleet, keys 0 to 11. Without fleets the draw is not
            // made at all.
            if (withFleet && below(2) == 0)
                for (int key = 0; key < 12; ++key) {
                    // The spelling here follows from the key, while sightings draw theirs at
                    // random, so a match often depends on the program treating different spellings
                    // as one number.
                    insert("INSERT INTO fleet_number (seriesid, nummer) VALUES (?, ?)",
                        { seriesId, spelling(key, key + 1) });
                    fleet.append({ seriesId, groupId, key });
                }
        }
    }

    void addRandomEntry()
    {
        const SeriesOf& series = m_series.at(below(int(m_series.size())));
        // Keys 12 to 15 are in no fleet, so some sightings must not raise the seen count. Just 16
        // keys for each series make repeats frequent once there are many entries.
        const int key = below(16);
        const QString number = spelling(key, below(4));
        // One in eight has no place. The other 22 possible names are more than the 15 that the
        // chart shows singly, so larger collections can fill the rest bar.
        const QString place = below(8) == 0 ? QString("") : QString("Ort %1").arg(below(22), 2, 10, QChar('0'));
        std::optional<QDate> date;
        // Drawn in every case and replaced below for about four entries in five, which get a valid
        // date.
        QVariant stored = BadDates.at(below(int(BadDates.size())));
        if (below(5) != 0) {
            // About one dated entry in six takes over the date of the previous row, if that has
            // one. This makes ties on a day, where the entry id has to decide which sighting was
            // first. Days stop at 28 so that the date is valid in every month.
            date = !rows.isEmpty() && below(6) == 0 && rows.last().date
                ? *rows.last().date
                : QDate(2014 + below(7), 1 + below(12), 1 + below(28));
            stored = date->toString("yyyy-MM-dd");
        }
        const int entryId = insert("INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, locseendate) "
                                   "VALUES (?, ?, ?, '', ?)",
            { number, series.id, place, stored });
        // Zero to three pictures; entry id and index together keep their paths distinct.
        const int pictures = below(4);
        for (int p = 0; p < pictures; ++p)
            addPicture(entryId, QString("./Data/Pictures/Folder001/%1-%2.jpg").arg(entryId).arg(p));
        rows.append({ entryId, series.groupId, series.id, key, number, series.name, place, date, pictures });
    }

    // Has to be seeded before the constructor's body runs, as the whole collection is drawn from
    // it there.
    QRandomGenerator m_random;
    QList<SeriesOf> m_series;
};

// Finds a chart by its exact title and gives null when there is none, which barSeries() passes on
// as null.
QChartView* chartView(QWidget* dialog, const QString& title)
{
    for (QChartView* view : dialog->findChildren<QChartView*>())
        if (view->chart()->title() == title)
            return view;
    return nullptr;
}

QAbstractBarSeries* barSeries(QChartView* view)
{
    return view ? qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0)) : nullptr;
}

// The view must hold a bar series. Its value axis is attached as well, so the category axis is
// picked by type.
QStringList categories(QChartView* view)
{
    const QList<QAbstractAxis*> axes = barSeries(view)->attachedAxes();
    for (QAbstractAxis* axis : axes)
        if (auto* categoryAxis = qobject_cast<QBarCategoryAxis*>(axis))
            return categoryAxis->categories();
    return {};
}

// The heights of one set in the order of the categories. An unknown label gives an empty list.
QList<int> values(QChartView* view, const QString& setLabel)
{
    QList<int> found;
    for (QBarSet* set : barSeries(view)->barSets())
        if (set->label() == setLabel)
            for (int i = 0; i < set->count(); ++i)
                found.append(int(set->at(i)));
    return found;
}

// Where a bar of the set at setIndex shows, in the middle of its own piece.
QPoint barCentre(QChartView* view, int setIndex, int index)
{
    QAbstractBarSeries* series = barSeries(view);
    // Half of the bar's own piece, then the full height of the pieces stacked beneath it. With 2
    // first sightings and 1 repeat in a year, set 0 is hit at 1 and set 1 at 0.5 + 2 = 2.5.
    qreal value = series->barSets().at(setIndex)->at(index) / 2;
    for (int i = 0; i < setIndex; ++i)
        value += series->barSets().at(i)->at(index);
    // In a horizontal chart the value runs along x and the category along y, so the two change
    // places.
    const bool horizontal = qobject_cast<QHorizontalBarSeries*>(series);
    const QPointF point
        = view->chart()->mapToPosition(horizontal ? QPointF(value, index) : QPointF(index, value), series);
    // From chart to scene to viewport coordinates, which is what a click on viewport() takes. The
    // dialog has to be laid out by then, so the tests wait until its window is exposed.
    return view->mapFromScene(view->chart()->mapToScene(point));
}

QStringList tableRow(QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->item(row, column)->text();
    return texts;
}

QStringList headers(QTableWidget* table)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->horizontalHeaderItem(column)->text();
    return texts;
}

// The category text of a group. Without a fleet it is the bare name, which also avoids dividing by
// zero. The percentage is cut off, not rounded: 7 of 12 is 700 / 12, shown as 58.
QString groupLabel(const std::tuple<QString, int, int, int>& group)
{
    const auto& [name, sightings, fleetSize, seen] = group;
    Q_UNUSED(sightings);
    return fleetSize == 0
        ? name
        : QString("%1 (%2 von %3 gesehen, %4 %)").arg(name).arg(seen).arg(fleetSize).arg(seen * 100 / fleetSize);
}

}

// Qt Test runs the private slots as tests and calls init() and cleanup() around each of them, once
// for every data row. A slot ending in _data supplies the rows for its namesake. The helpers are
// ordinary private methods so that they are not run as tests.
class tst_Statistics : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void chartsCountAsTheReference_data();
    void chartsCountAsTheReference();
    void commandLineJsonCountsAsTheReference_data();
    void commandLineJsonCountsAsTheReference();
    void clickOnABarListsTheSightingsBehindIt();
    void clickOnTheRestListsThePlacesNotNamed();
    void listShowsAValueThatIsNoDateAsStored_data();
    void listShowsAValueThatIsNoDateAsStored();
    void entryOfAGoneSeriesCountsInTheWholeCollectionOnly();
    void refusedListIsTold();
    void doubleClickOnARowShowsTheNumberView();
    void toolBarActionOpensTheModalDialog();

private:
    void addCollectionCases();
    // The collection that the current row of addCollectionCases() names.
    static RandomCollection collectionOfTheRow();
    void compareCharts(QWidget* dialog, const RandomCollection& collection, int groupId);

    // Created before the database is opened and released after it is closed.
    std::unique_ptr<TempWorkDir> m_work;
};

void tst_Statistics::init()
{
    m_work = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
}

void tst_Statistics::cleanup()
{
    TestSupport::closeDatabase();
    m_work.reset();
}

void tst_Statistics::addCollectionCases()
{
    // Names and types must match the QFETCH lines in collectionOfTheRow(); the u suffix makes the
    // seeds unsigned for the quint32 column.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("fleet");
    QTest::addColumn<int>("idGap");
    QTest::newRow("four groups, fleets") << 11u << 4 << 260 << true << 0;
    QTest::newRow("three groups, no fleet table") << 12u << 3 << 180 << false << 0;
    QTest::newRow("one group") << 13u << 1 << 120 << true << 0;
    QTest::newRow("few entries, many undated") << 14u << 2 << 9 << false << 0;
    QTest::newRow("groups without entries") << 15u << 2 << 0 << true << 0;
    QTest::newRow("empty collection") << 16u << 0 << 0 << false << 0;
    // With ids 98 apart, 240 entries starting at 1 reach up to id 23423.
    QTest::newRow("ids spread over several parts") << 17u << 3 << 240 << true << 97;
}

// A failed check leaves only this method, not the test that called it. Callers therefore have to
// ask QTest::currentTestFailed() afterwards.
void tst_Statistics::compareCharts(QWidget* dialog, const RandomCollection& collection, int groupId)
{
    const std::map<int, RandomCollection::Years> years = collection.years(groupId);
    QStringList yearLabels;
    QList<int> first, repeat, pictures;
    for (const auto& [year, figures] : years) {
        yearLabels << QString::number(year);
        first << figures.first;
        repeat << figures.repeat;
        pictures << figures.pictures;
    }
    QChartView* yearsView = chartView(dialog, "Sichtungen je Jahr");
    // Checks that the chart exists and is stacked before its categories and values are read.
    QVERIFY(qobject_cast<QStackedBarSeries*>(barSeries(yearsView)));
    QCOMPARE(categories(yearsView), yearLabels);
    QCOMPARE(values(yearsView, "erstmals gesehen"), first);
    QCOMPARE(values(yearsView, "wieder gesehen"), repeat);
    QCOMPARE(values(chartView(dialog, "Bilder je Jahr"), "Bilder"), pictures);
    const QString undated = QString("Sichtungen ohne gültiges Datum: %1").arg(collection.undated(groupId));
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    QVERIFY2(std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* label) { return label->text() == undated; }),
        qPrintable(undated));

    // Largest at the top, which a horizontal chart draws last.
    const QList<QPair<QString, int>> places = collection.places(groupId);
    QStringList placeLabels;
    QList<int> placeCounts;
    int rest = 0;
    for (int i = 0; i < places.size(); ++i) {
        // The first 15 places stand alone and the others are summed. With 17 places of one
        // sighting each, the rest is 2.
        if (i >= 15) {
            rest += places.at(i).second;
            continue;
        }
        // Prepending turns the order round, so the largest place ends up last in the list.
        placeLabels.prepend(places.at(i).first.isEmpty() ? "(ohne Ort)" : places.at(i).first);
        placeCounts.prepend(places.at(i).second);
    }
    // Added last and so at index 0, the bottom of the chart. With 15 places or fewer there is no
    // such bar.
    if (rest > 0) {
        placeLabels.prepend("übrige");
        placeCounts.prepend(rest);
    }
    QChartView* placesView = chartView(dialog, "Orte");
    QCOMPARE(categories(placesView), placeLabels);
    QCOMPARE(values(placesView, "Sichtungen"), placeCounts);

    QStringList groupLabels;
    QList<int> groupCounts;
    for (const auto& group : collection.groups(groupId)) {
        // The same reversal as for the places: the first group by name is the last category.
        groupLabels.prepend(groupLabel(group));
        groupCounts.prepend(std::get<1>(group));
    }
    QChartView* groupsView = chartView(dialog, "Gruppen");
    QCOMPARE(categories(groupsView), groupLabels);
    QCOMPARE(values(groupsView, "Sichtungen"), groupCounts);
}

// Works only inside a test whose data function called addCollectionCases(), because QFETCH reads
// the columns of the row being run.
RandomCollection tst_Statistics::collectionOfTheRow()
{
    QFETCH(quint32, seed);
    QFETCH(int, groups);
    QFETCH(int, entries);
    QFETCH(bool, fleet);
    QFETCH(int, idGap);
    return RandomCollection(seed, groups, entries, fleet, idGap);
}

void tst_Statistics::chartsCountAsTheReference_data()
{
    addCollectionCases();
}

// Every group of the combo box too: its figures are those of its rows alone,
// and a number's first sighting is the same whichever group is chosen.
void tst_Statistics::chartsCountAsTheReference()
{
    // Built before the dialog, which reads the database.
    const RandomCollection collection = collectionOfTheRow();

    StatisticsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Statistik"));
    QVERIFY(dialog.isModal());
    auto* combo = dialog.findChild<QComboBox*>();
    QStringList expected { "alle Gruppen" };
    for (const int id : collection.groupIds)
        expected << collection.groupNames.value(id);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    QCOMPARE(shown, expected);
    compareCharts(&dialog, collection, 0);
    // Stops here so that one wrong figure does not set off failures for every group.
    if (QTest::currentTestFailed())
        return;
    // Entry 0 is the whole collection, so the groups start at 1.
    for (int i = 1; i < combo->count(); ++i) {
        combo->setCurrentIndex(i);
        compareCharts(&dialog, collection, collection.groupIds.at(i - 1));
        if (QTest::currentTestFailed())
            return;
    }
    const QColor background = ColorSetting::instance()->colorScheme().background();
    for (QChartView* view : dialog.findChildren<QChartView*>())
        QCOMPARE(view->chart()->backgroundBrush().color(), background);
}

void tst_Statistics::commandLineJsonCountsAsTheReference_data()
{
    addCollectionCases();
}

void tst_Statistics::commandLineJsonCountsAsTheReference()
{
    const RandomCollection collection = collectionOfTheRow();
    // The entries were written over this process's connection, which is closed before the program
    // is started to read them.
    TestSupport::closeDatabase();

    const ProgramRun::Run run = ProgramRun::ravo({ "--stats", "--json" });
    QCOMPARE(run.status, 0);
    QJsonParseError error;
    // A text that does not parse gives an empty object; the next line then reports the parse
    // error.
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The keys stand in the order a reader of the text expects.
    QVERIFY(run.out.indexOf("\"years\"") < run.out.indexOf("\"undated\""));
    QVERIFY(run.out.indexOf("\"undated\"") < run.out.indexOf("\"places\""));
    QVERIFY(run.out.indexOf("\"places\"") < run.out.indexOf("\"groups\""));

    QJsonArray years;
    for (const auto& [year, figures] : collection.years(0))
        years.append(QJsonObject { { "year", year }, { "first", figures.first }, { "repeat", figures.repeat },
            { "pictures", figures.pictures } });
    QCOMPARE(json.value("years").toArray(), years);
    // QJsonObject does not keep the order of keys, so the order within a year is checked on the
    // raw text too. Without any year there is nothing to match.
    if (!years.isEmpty())
        QVERIFY(
            run.out.contains(QRegularExpression(R"(\{"year": \d+, "first": \d+, "repeat": \d+, "pictures": \d+\})")));
    // A missing key gives -1, which cannot pass for a count of zero.
    QCOMPARE(json.value("undated").toInt(-1), collection.undated(0));
    QJsonArray places;
    // Unlike the chart, the output names every place: no rest is summed up and a missing place
    // stays an empty text.
    for (const auto& [place, sightings] : collection.places(0))
        places.append(QJsonObject { { "place", place }, { "sightings", sightings } });
    QCOMPARE(json.value("places").toArray(), places);
    QJsonArray groupList;
    for (const auto& [name, sightings, fleetSize, seen] : collection.groups(0))
        groupList.append(
            QJsonObject { { "group", name }, { "sightings", sightings }, { "fleet", fleetSize }, { "seen", seen } });
    QCOMPARE(json.value("groups").toArray(), groupList);
    // Gives cleanup() an open database again.
    TestSupport::openFreshDatabase();
}

// One number seen three times in 2020 (once undated) and once in 2021, a
// second number once: the repeat bar of 2020 holds exactly the repeat.
void tst_Statistics::clickOnABarListsTheSightingsBehindIt()
{
    const int series = addSeries("Re 460", addGroup("Loks"));
    // Three spellings of one number follow, so the repeat is found only if they are reduced to the
    // same one.
    addEntry(series, "460 001", QDate(2020, 3, 1), "Bern");
    const int repeatId = addEntry(series, "460-001", QDate(2020, 5, 2), "Thun");
    addEntry(series, "460001", QDate(2021, 1, 9), "Bern");
    // Inserted directly because the stored date has to be a text that is not in the yyyy-MM-dd
    // form.
    insert("INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, locseendate) VALUES ('460 001', ?, 'Spiez', '', "
           "'31.12.2020')",
        { series });
    addEntry(series, "460 002", QDate(2020, 7, 3), "Bern");

    StatisticsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* table = dialog.findChild<QTableWidget*>();
    QCOMPARE(headers(table), QStringList({ "Nummer", "Baureihe", "Ort", "Datum" }));
    // Nothing is listed until a bar is clicked.
    QCOMPARE(table->rowCount(), 0);

    QChartView* years = chartView(&dialog, "Sichtungen je Jahr");
    QCOMPARE(categories(years), QStringList({ "2020", "2021" }));
    // Set 1 is the repeats and index 0 the year 2020. The bar below it is 2 high, so the click
    // lands at 2.5.
    QTest::mouseClick(years->viewport(), Qt::LeftButton, {}, barCentre(years, 1, 0));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(tableRow(table, 0), QStringList({ "460-001", "Re 460", "Thun", "02.05.2020" }));
    Q_UNUSED(repeatId);

    // The new click replaces the list instead of adding to it: two rows, in order of date.
    QTest::mouseClick(years->viewport(), Qt::LeftButton, {}, barCentre(years, 0, 0));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(tableRow(table, 0), QStringList({ "460 001", "Re 460", "Bern", "01.03.2020" }));
    QCOMPARE(tableRow(table, 1), QStringList({ "460 002", "Re 460", "Bern", "03.07.2020" }));

    // The undated one is counted at its place, listed after the dated ones.
    QChartView* places = chartView(&dialog, "Orte");
    // Bern has 3 sightings, Spiez and Thun one each. Largest first and then by name that is Bern,
    // Spiez, Thun, and the chart holds it reversed.
    QCOMPARE(categories(places), QStringList({ "Thun", "Spiez", "Bern" }));
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, barCentre(places, 0, 1));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(tableRow(table, 0), QStringList({ "460 001", "Re 460", "Spiez", "31.12.2020" }));

    QChartView* groups = chartView(&dialog, "Gruppen");
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, barCentre(groups, 0, 0));
    // All five sightings, the undated one included; it stands last although its text names a day
    // in 2020.
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(tableRow(table, 4).at(3), QString("31.12.2020"));
}

// One sighting at each of 17 places: they sort by name, and the last two
// are the rest bar at the bottom.
void tst_Statistics::clickOnTheRestListsThePlacesNotNamed()
{
    const int series = addSeries("Re 460", addGroup("Loks"));
    for (int i = 1; i <= 17; ++i)
        addEntry(series, QString("460 %1").arg(i, 3, 10, QChar('0')), QDate(2020, 1, i),
            QString("Ort %1").arg(i, 2, 10, QChar('0')));

    StatisticsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* table = dialog.findChild<QTableWidget*>();
    QChartView* places = chartView(&dialog, "Orte");
    // Index 0 is the bar drawn at the bottom.
    QCOMPARE(categories(places).value(0), QString("übrige"));
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, barCentre(places, 0, 0));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(tableRow(table, 0).at(2), QString("Ort 16"));
    QCOMPARE(tableRow(table, 1).at(2), QString("Ort 17"));

    // After the rest at 0 come Ort 15 at index 1 down to Ort 01 at index 15, the top bar.
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, barCentre(places, 0, 15));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(tableRow(table, 0), QStringList({ "460 001", "Re 460", "Ort 01", "01.01.2020" }));
}

void tst_Statistics::listShowsAValueThatIsNoDateAsStored_data()
{
    // A QVariant column, so that each value is bound and stored with its own type.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << QVariant("31.12.2020") << "31.12.2020";
    QTest::newRow("integer") << QVariant(20200101) << "20200101";
    // SQLite's own text of a real has 15 digits, the toolkit's all of them.
    QTest::newRow("real") << QVariant(1.0 / 3) << "0.3333333333333333";
    QTest::newRow("NULL") << QVariant() << "";
}

// An undated entry is listed behind the group's bar.
void tst_Statistics::listShowsAValueThatIsNoDateAsStored()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    insert("INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, locseendate) VALUES ('460 001', ?, 'Bern', '', ?)",
        { addSeries("Re 460", addGroup("Loks")), stored });

    StatisticsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The years chart has no bar for such an entry, so the list is reached through the group.
    QChartView* groups = chartView(&dialog, "Gruppen");
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, barCentre(groups, 0, 0));
    auto* table = dialog.findChild<QTableWidget*>();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(tableRow(table, 0).at(3), shown);
}

// It counts at its place and in its year, as the first sighting of its
// number in its own series, but in no group.
void tst_Statistics::entryOfAGoneSeriesCountsInTheWholeCollectionOnly()
{
    const int series = addSeries("Re 460", addGroup("Loks"));
    addEntry(series, "460 001", QDate(2020, 3, 1), "Bern");
    // The fresh database holds a single series, so the next id belongs to none.
    addEntry(series + 1, "460 001", QDate(2021, 4, 2), "Thun");

    StatisticsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QChartView* years = chartView(&dialog, "Sichtungen je Jahr");
    QChartView* places = chartView(&dialog, "Orte");
    QCOMPARE(categories(years), QStringList({ "2020", "2021" }));
    // The same number in two series is two numbers, so both years show a first sighting and no
    // repeat.
    QCOMPARE(values(years, "erstmals gesehen"), QList<int>({ 1, 1 }));
    QCOMPARE(categories(places), QStringList({ "Thun", "Bern" }));
    QCOMPARE(values(chartView(&dialog, "Gruppen"), "Sichtungen"), QList<int>({ 1 }));
    QTest::mouseClick(years->viewport(), Qt::LeftButton, {}, barCentre(years, 0, 1));
    auto* table = dialog.findChild<QTableWidget*>();
    QCOMPARE(table->rowCount(), 1);
    // With no series to look up, the Baureihe column stays empty.
    QCOMPARE(tableRow(table, 0), QStringList({ "460 001", "", "Thun", "02.04.2021" }));

    // Index 1 is the only group. The entry without a series then drops out of both charts.
    dialog.findChild<QComboBox*>()->setCurrentIndex(1);
    QCOMPARE(categories(years), QStringList({ "2020" }));
    QCOMPARE(categories(places), QStringList({ "Bern" }));
}

// The list is read when a bar is clicked: a refusal then is told, and the
// list stays empty.
void tst_Statistics::refusedListIsTold()
{
    addEntry(addSeries("Re 460", addGroup("Loks")), "460 001", QDate(2020, 3, 1));
    StatisticsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Dropped after the charts were read, so there is still a bar to click and just the reading of
    // the list fails.
    TestSupport::exec("DROP TABLE loc_model");

    ModalAnswerer answerer;
    // Set before the click, because the message box is modal and holds up the code that opened it.
    answerer.press("OK");
    QChartView* years = chartView(&dialog, "Sichtungen je Jahr");
    QTest::mouseClick(years->viewport(), Qt::LeftButton, {}, barCentre(years, 0, 0));
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.value(0).title, QString("Statistik"));
    const QString told = answerer.seen.value(0).text;
    // The message must say that the list is incomplete and name the table that could not be read.
    QVERIFY2(told.contains("die Liste ist unvollständig") && told.contains("loc_model"), qPrintable(told));
    QCOMPARE(dialog.findChild<QTableWidget*>()->rowCount(), 0);
}

void tst_Statistics::doubleClickOnARowShowsTheNumberView()
{
    // Closes the database from init() before the workspace is set up.
    TestSupport::closeDatabase();
    SceneWorkspace<RecordingPrompt> workspace;
    const int series = addSeries("Re 460", addGroup("Loks"));
    // The expected ids 1 and 2 below rest on these two being the first entries stored. Number 100
    // is a repeat in 2021, the year in which 200 is seen for the first time.
    addEntry(series, "100", QDate(2020, 1, 1));
    addEntry(series, "100", QDate(2021, 1, 1));
    addEntry(series, "200", QDate(2021, 2, 1));

    ModalAnswerer answerer;
    // Stays -1 if the callback never gets as far as the table, which tells that apart from an
    // empty list.
    int listed = -1;
    answerer.act([&listed](QWidget* dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QChartView* years = chartView(dialog, "Sichtungen je Jahr");
        // The second year's stack is 1 first sighting with 1 repeat on top, so the click lands at
        // 1.5 and should list one row.
        QTest::mouseClick(years->viewport(), Qt::LeftButton, {}, barCentre(years, 1, 1));
        auto* table = dialog->findChild<QTableWidget*>();
        listed = table->rowCount();
        // An empty table has no item whose rectangle could be clicked.
        if (listed > 0) {
            // A double click is a press, a release and a second press, as the user gives it.
            const QPoint cell = table->visualItemRect(table->item(0, 0)).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
        }
        // Whatever went wrong, the test goes on to tell it.
        if (dialog->isVisible())
            static_cast<QDialog*>(dialog)->reject();
    });
    // The callback has to be in place by now, as it works on the dialog while that is open.
    FormControls::action(workspace.window(), "Statistik")->trigger();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.value(0).title, QString("Statistik"));
    // Checked out here because a failed check inside the callback would leave only the callback.
    QCOMPARE(listed, 1);

    PictureScene* scene = currentScene();
    QCOMPARE(scene->level(), 1);
    QCOMPARE(ColorSetting::instance()->graphicsView->scene(), scene);
    // Both sightings of number 100 are shown, although the list held just the one from 2021.
    QCOMPARE(shownEntries(scene), QList<int>({ 1, 2 }));
    TestSupport::openFreshDatabase();
}

void tst_Statistics::toolBarActionOpensTheModalDialog()
{
    TestSupport::closeDatabase();
    SceneWorkspace<RecordingPrompt> workspace;
    QToolBar* bar = nullptr;
    for (QToolBar* candidate : workspace.window()->findChildren<QToolBar*>())
        if (candidate->windowTitle() == "Sammlung")
            bar = candidate;
    QVERIFY(bar);
    QAction* action = FormControls::action(workspace.window(), "Statistik");
    QVERIFY(bar->actions().contains(action));
    QCOMPARE(action->shortcut(), QKeySequence("Ctrl+T"));
    QVERIFY(!action->toolTip().isEmpty());
    QCOMPARE(action->icon().pixmap(32, 32).toImage().size(), QSize(32, 32));

    ModalAnswerer answerer;
    answerer.press("Schliessen");
    // The key goes to the window itself, so the window must be shown and exposed before the
    // shortcut can open the dialog.
    workspace.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(workspace.window()));
    QTest::keyClick(workspace.window(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.value(0).title, QString("Statistik"));
    // Closing the dialog with its button leaves the scene at level 0, whereas a double click on a
    // row brings it to 1.
    QCOMPARE(currentScene()->level(), 0);
    TestSupport::openFreshDatabase();
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_Statistics)
#include "tst_Statistics.moc"
