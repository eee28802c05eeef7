#include "storage/FleetStore.h"

#include "pictures/BackgroundWork.h"
#include "storage/NumberKey.h"
#include "storage/SeenDate.h"
#include "storage/SqlStatement.h"
#include "storage/SqliteReadConnection.h"
#include "storage/SqliteRows.h"
#include "storage/WriteTransaction.h"

#include <QHash>
#include <QSqlError>
#include <QVariant>

namespace {

const char* TableExists = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'fleet_number'";
const char* SelectFleet
    = "SELECT id, seriesid, nummer, status, note FROM fleet_number WHERE seriesid = :sid ORDER BY id";
// A series' sightings in the order of their spelling, from the series'
// number index alone, so that the rows of one spelling come together.
const char* SelectSightings = "SELECT nummer, locseendate, id FROM loc_seen WHERE locseenid = ? ORDER BY nummer";
// The entries of all picture rows, from the entry index alone: one walk is
// cheaper than a lookup per sighting of a large series.
const char* SelectPictureEntries = "SELECT locpictureid FROM loc_picture ORDER BY locpictureid";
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

// Widens the span of valid dates from first to last by a date; an invalid
// one leaves it as it is.
void widen(QDate& first, QDate& last, const QDate& date)
{
    if (date.isValid() && (!first.isValid() || date < first))
        first = date;
    if (date.isValid() && date > last)
        last = date;
}

// A sighting added to those of its spelling, which are read in one run.
void addSighting(FleetSighting& spelling, const QDate& date, int id)
{
    ++spelling.sightings;
    spelling.latestEntryId = qMax(spelling.latestEntryId, id);
    widen(spelling.first, spelling.last, date);
}

// The series' sightings by id, each with its spelling and whether a
// picture row was met. A series' ids lie within the rows ever written, so
// a list over their span is looked up faster than a hash.
class SightingSpan {
public:
    void add(qint64 id, int spelling)
    {
        m_read.append({ id, spelling });
        m_lowest = m_read.size() == 1 ? id : qMin(m_lowest, id);
        m_highest = qMax(m_highest, id);
    }

    void index()
    {
        m_slots.fill(Slot(), m_read.isEmpty() ? 0 : m_highest - m_lowest + 1);
        for (const auto& [id, spelling] : std::as_const(m_read))
            m_slots[id - m_lowest].spelling = spelling;
    }

    qint64 lowest() const { return m_lowest; }
    qint64 highest() const { return m_highest; }

    // The spelling of a sighting, or -1 for an id of another series;
    // first tells whether it is the sighting's first picture row.
    int pictureOf(qint64 id, bool* first)
    {
        if (id < m_lowest || id > m_highest)
            return -1;
        Slot& slot = m_slots[id - m_lowest];
        *first = !slot.pictured;
        slot.pictured = true;
        return slot.spelling;
    }

private:
    struct Slot {
        int spelling = -1;
        bool pictured = false;
    };

    QList<QPair<qint64, int>> m_read;
    QList<Slot> m_slots;
    qint64 m_lowest = 0;
    qint64 m_highest = -1;
};

QList<FleetSighting> spellingsOf(int seriesId, SightingSpan* sightings, QString* error)
{
    QList<FleetSighting> spellings;
    SqliteRows rows(SelectSightings);
    rows.bind(1, seriesId);
    QByteArray previous;
    while (rows.next()) {
        const QByteArrayView number = rows.bytes(0);
        if (spellings.isEmpty() || number != previous) {
            previous = number.toByteArray();
            spellings.append(FleetSighting());
            spellings.last().number = QString::fromUtf8(previous);
        }
        const qint64 id = rows.integer(2);
        addSighting(spellings.last(), SeenDate::parsed(rows.bytes(1)), int(id));
        sightings->add(id, int(spellings.size()) - 1);
    }
    if (!rows.error().isEmpty())
        *error = rows.error();
    sightings->index();
    return spellings;
}

// The entry of every picture row in ascending order, with SQLite's text
// of a failed read.
struct PictureEntries {
    QList<qint64> entries;
    QString error;
};

// On a connection of its own, so that it runs beside the read of the
// sightings on the window's connection.
PictureEntries pictureEntriesOf(const QString& file)
{
    PictureEntries read;
    const SqliteReadConnection connection(file);
    SqliteRows rows(SelectPictureEntries, connection.handle());
    while (rows.next())
        read.entries.append(rows.integer(0));
    read.error = connection.error().isEmpty() ? rows.error() : connection.error();
    return read;
}

void addPictures(
    QList<FleetSighting>& spellings, SightingSpan& sightings, const PictureEntries& pictures, QString* error)
{
    auto entry = std::lower_bound(pictures.entries.cbegin(), pictures.entries.cend(), sightings.lowest());
    for (; entry != pictures.entries.cend() && *entry <= sightings.highest(); ++entry) {
        bool first = false;
        const int spelling = sightings.pictureOf(*entry, &first);
        if (spelling < 0)
            continue;
        ++spellings[spelling].pictures;
        spellings[spelling].photographedSightings += first;
    }
    if (!pictures.error.isEmpty())
        *error = pictures.error;
}

// A spelling's sightings added to the number's. The latest spelling is
// the one with the latest valid date; one without any stands in until a
// dated one comes.
void addSpelling(FleetSighting& number, const FleetSighting& spelling)
{
    if (number.latestEntryId == 0 || (spelling.last.isValid() && spelling.last > number.last)) {
        number.number = spelling.number;
        number.latestEntryId = spelling.latestEntryId;
    }
    widen(number.first, number.last, spelling.first);
    widen(number.first, number.last, spelling.last);
    number.sightings += spelling.sightings;
    number.pictures += spelling.pictures;
    number.photographedSightings += spelling.photographedSightings;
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
    QFuture<PictureEntries> pictures = BackgroundWork::run(BackgroundWork::Priority::Awaited,
        [file = QSqlDatabase::database().databaseName()] { return pictureEntriesOf(file); });
    SightingSpan sightings;
    QList<FleetSighting> spellings = spellingsOf(seriesId, &sightings, error);
    addPictures(spellings, sightings, pictures.result(), error);
    QHash<QString, int> byKey;
    byKey.reserve(spellings.size());
    QList<FleetSighting> numbers;
    for (const FleetSighting& spelling : std::as_const(spellings)) {
        const QString key = NumberKey::reduce(spelling.number);
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            found = byKey.insert(key, int(numbers.size()));
            numbers.append(FleetSighting());
            numbers.last().key = key;
        }
        addSpelling(numbers[*found], spelling);
    }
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
