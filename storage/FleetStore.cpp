#include "storage/FleetStore.h"

#include "storage/NumberKey.h"
#include "storage/SqlStatement.h"
#include "storage/WriteTransaction.h"

#include <QHash>
#include <QSqlError>
#include <QVariant>

namespace {

const char* TableExists = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'fleet_number'";
const char* SelectFleet
    = "SELECT id, seriesid, nummer, status, note FROM fleet_number WHERE seriesid = :sid ORDER BY id";
// One row per spelling, added up by SQLite: a series of ten thousand
// sightings hands over a few thousand rows instead. A seen date counts when
// it is a real day (date() answers NULL or another day for anything else);
// the picture rows are counted per sighting through their entry index.
const char* SelectSightings
    = "SELECT nummer, COUNT(*), MIN(seen), MAX(seen), SUM(pictures), SUM(pictures > 0), MAX(id) FROM "
      "(SELECT e.id, e.nummer, CASE WHEN date(e.locseendate) = e.locseendate THEN e.locseendate END AS seen, "
      "(SELECT COUNT(*) FROM loc_picture p WHERE p.locpictureid = e.id) AS pictures "
      "FROM loc_seen e WHERE e.locseenid = :sid) GROUP BY nummer";
const char* SelectFleetSeries = "SELECT m.id, m.modelname, g.name FROM loc_model m JOIN locomotive g ON g.id = m.locid "
                                "WHERE EXISTS (SELECT 1 FROM fleet_number f WHERE f.seriesid = m.id) "
                                "ORDER BY g.name, m.modelname";
const char* SelectDangling = "SELECT f.id, f.seriesid, f.nummer, f.status, f.note FROM fleet_number f "
                             "LEFT JOIN loc_model m ON m.id = f.seriesid WHERE m.id IS NULL ORDER BY f.id";
const char* InsertNumber = "INSERT INTO fleet_number (seriesid, nummer, status) VALUES (:sid, :num, 0)";
const char* DeleteNumber = "DELETE FROM fleet_number WHERE id = :id";
const char* DeleteSeriesFleet = "DELETE FROM fleet_number WHERE seriesid = :sid";
const char* UpdateStatus = "UPDATE fleet_number SET status = :status WHERE id = :id";
const char* UpdateNote = "UPDATE fleet_number SET note = :note WHERE id = :id";

bool tableExists(QString* error)
{
    SqlStatement statement(TableExists);
    if (!statement.ok()) {
        *error = statement.error();
        return false;
    }
    return statement.query().next();
}

// Walks the rows of a read, keeping the driver's text of a walk that
// stopped on an error.
template <typename Each> void forEachRow(SqlStatement& statement, QString* error, Each each)
{
    QSqlQuery& query = statement.query();
    while (statement.ok() && query.next())
        each(query);
    if (!statement.ok())
        *error = statement.error();
    else if (query.lastError().isValid())
        *error = query.lastError().text();
}

FleetNumber fleetNumberOf(const QSqlQuery& query)
{
    return { query.value(0).toInt(), query.value(1).toInt(), query.value(2).toString(), query.value(3).toInt(),
        query.value(4).toString() };
}

QList<FleetNumber> fleetRows(const char* sql, SqlValues values, QString* error)
{
    QList<FleetNumber> rows;
    if (!tableExists(error))
        return rows;
    SqlStatement statement(sql, values);
    forEachRow(statement, error, [&](const QSqlQuery& query) { rows.append(fleetNumberOf(query)); });
    return rows;
}

// A spelling's sightings added to the number's. The latest spelling is
// the one with the latest valid date; one without any stands in until a
// dated one comes.
void addSpelling(FleetSighting& number, const QSqlQuery& query)
{
    const QDate first = query.value(2).toDate();
    const QDate last = query.value(3).toDate();
    if (number.latestEntryId == 0 || (last.isValid() && last > number.last)) {
        number.number = query.value(0).toString();
        number.latestEntryId = query.value(6).toInt();
    }
    if (first.isValid() && (!number.first.isValid() || first < number.first))
        number.first = first;
    if (last.isValid() && last > number.last)
        number.last = last;
    number.sightings += query.value(1).toInt();
    number.pictures += query.value(4).toInt();
    number.photographedSightings += query.value(5).toInt();
}

// Adds up what each statement of a transaction changed; the first that
// fails ends it.
struct WriteTotal {
    WriteOutcome outcome { true, QString() };

    bool add(SqlStatement& statement)
    {
        const WriteOutcome one = WriteOutcome::of(statement);
        if (!one.ok)
            outcome = one;
        else
            outcome.rowsChanged += one.rowsChanged;
        return one.ok;
    }
};

}

namespace FleetStore {

QList<FleetNumber> numbersOf(int seriesId, QString* error)
{
    return fleetRows(SelectFleet, { { ":sid", seriesId } }, error);
}

QList<FleetSighting> sightingsOf(int seriesId, QString* error)
{
    QHash<QString, int> byKey;
    QList<FleetSighting> numbers;
    SqlStatement statement(SelectSightings, { { ":sid", seriesId } });
    forEachRow(statement, error, [&](const QSqlQuery& query) {
        const QString key = NumberKey::reduce(query.value(0).toString());
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            found = byKey.insert(key, int(numbers.size()));
            numbers.append(FleetSighting());
            numbers.last().key = key;
        }
        addSpelling(numbers[*found], query);
    });
    return numbers;
}

QList<FleetSeries> seriesWithFleet(QString* error)
{
    QList<FleetSeries> series;
    if (!tableExists(error))
        return series;
    SqlStatement statement(SelectFleetSeries);
    forEachRow(statement, error, [&](const QSqlQuery& query) {
        series.append({ query.value(0).toInt(), query.value(1).toString(), query.value(2).toString() });
    });
    return series;
}

QList<FleetNumber> danglingNumbers(QString* error)
{
    return fleetRows(SelectDangling, {}, error);
}

WriteOutcome addNumbers(int seriesId, const QStringList& numbers)
{
    return writeTransaction([&] {
        WriteTotal total;
        for (const QString& number : numbers) {
            SqlStatement statement(InsertNumber, { { ":sid", seriesId }, { ":num", number } });
            if (!total.add(statement))
                break;
        }
        return total.outcome;
    });
}

WriteOutcome removeNumbers(const QList<int>& ids)
{
    return writeTransaction([&] {
        WriteTotal total;
        for (const int id : ids) {
            SqlStatement statement(DeleteNumber, { { ":id", id } });
            if (!total.add(statement))
                break;
        }
        return total.outcome;
    });
}

WriteOutcome removeSeriesFleet(int seriesId)
{
    QString error;
    if (!tableExists(&error))
        return { error.isEmpty(), error };
    SqlStatement statement(DeleteSeriesFleet, { { ":sid", seriesId } });
    return WriteOutcome::of(statement);
}

WriteOutcome setStatus(int id, int status)
{
    SqlStatement statement(UpdateStatus, { { ":status", status }, { ":id", id } });
    return WriteOutcome::of(statement);
}

WriteOutcome setNote(int id, const QString& note)
{
    SqlStatement statement(UpdateNote, { { ":note", note.isEmpty() ? QVariant() : QVariant(note) }, { ":id", id } });
    return WriteOutcome::of(statement);
}

}
