#include "care/EntryListing.h"

#include "storage/SeenDate.h"

#include <QHash>
#include <QSqlQuery>

namespace {

const char* SelectEntries = "SELECT e.id, g.id, m.id, g.name, m.modelname, e.nummer, e.ort, e.kommentar, "
                            "e.locseendate FROM loc_seen e LEFT JOIN loc_model m ON m.id = e.locseenid "
                            "LEFT JOIN locomotive g ON g.id = m.locid "
                            "ORDER BY g.name, g.id, m.modelname, m.id, e.locseendate, e.id";
const char* SelectPictures = "SELECT id, locpictureid, pictAuxPath, pictOrigPath FROM loc_picture ORDER BY id";
const char* SelectGroups = "SELECT id, name, pictPath FROM locomotive ORDER BY name, id";
const char* SelectSeries = "SELECT id, locid, modelname FROM loc_model ORDER BY modelname, id";

}

QString ListedEntry::dateText() const
{
    const QDate seen = SeenDate::parsed(date);
    return seen.isValid() ? seen.toString("yyyy-MM-dd") : date;
}

QString ListedEntry::germanDate() const
{
    const QDate seen = SeenDate::parsed(date);
    return seen.isValid() ? seen.toString("dd.MM.yyyy") : date;
}

EntryListing::EntryListing(const QSqlDatabase& db)
    : m_db(db)
{
}

QList<ListedEntry> EntryListing::entries() const
{
    QHash<qint64, QList<ListedPicture>> pictures;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (query.exec(SelectPictures))
        while (query.next())
            pictures[query.value(1).toLongLong()].append(
                { query.value(0).toLongLong(), query.value(2).toString(), query.value(3).toString() });
    QList<ListedEntry> entries;
    if (!query.exec(SelectEntries))
        return entries;
    while (query.next()) {
        ListedEntry entry;
        entry.id = query.value(0).toLongLong();
        entry.groupId = query.value(1).toLongLong();
        entry.seriesId = query.value(2).toLongLong();
        entry.group = query.value(3).toString();
        entry.series = query.value(4).toString();
        entry.number = query.value(5).toString();
        entry.place = query.value(6).toString();
        entry.comment = query.value(7).toString();
        entry.date = query.value(8).toString();
        entry.pictures = pictures.value(entry.id);
        entries.append(entry);
    }
    return entries;
}

QList<ListedGroup> EntryListing::groups() const
{
    QList<ListedGroup> groups;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(SelectGroups))
        return groups;
    while (query.next())
        groups.append({ query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString() });
    return groups;
}

QList<ListedSeries> EntryListing::series() const
{
    QList<ListedSeries> series;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(SelectSeries))
        return series;
    while (query.next())
        series.append({ query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toString() });
    return series;
}
