/*
 * Reads the collection's rows into plain lists for the exports. entries() gathers the pictures by
 * entry first and then attaches them while it walks the entries, which saves a query per entry.
 * groups() and series() are sorted here after reading, since natural order comes from a collator,
 * while entries keep the order of their statement.
 */
#include "care/EntryListing.h"

#include "storage/CareStatements.h"
#include "storage/SeenDate.h"

#include <QCollator>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace {

// "Gruppe 2" before "Gruppe 10", as a reader counts; equal names keep the
// order of their ids.
template <typename Item> void sortNaturally(QList<Item>& items)
{
    // The collator ignores case, so "bahn" and "Bahn" count as equal and the stable sort leaves
    // them as they were read.
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(),
        [&collator](const Item& a, const Item& b) { return collator.compare(a.name, b.name) < 0; });
}

}

QString ListedEntry::dateText() const
{
    // Text that does not parse is handed on unchanged, so that an odd date still shows up in the
    // export.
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
    // Rows are read once from front to back, so the driver need not keep them for going back.
    query.setForwardOnly(true);
    if (query.exec(CareStatements::Listing::SelectPictures))
        while (query.next())
            pictures[query.value(1).toLongLong()].append(
                { query.value(0).toLongLong(), query.value(2).toString(), query.value(3).toString() });
    // The same query object runs the second statement, which discards the picture rows; they must
    // all be in the hash by now.
    QList<ListedEntry> entries;
    if (!query.exec(CareStatements::Listing::SelectEntries))
        return entries;
    while (query.next()) {
        // The positions must match the column order of the statement.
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
        // An entry without pictures gets an empty list.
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
    if (!query.exec(CareStatements::Listing::SelectGroups))
        return groups;
    while (query.next())
        groups.append({ query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString() });
    sortNaturally(groups);
    return groups;
}

QList<ListedSeries> EntryListing::series() const
{
    QList<ListedSeries> series;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(CareStatements::Listing::SelectSeries))
        return series;
    while (query.next())
        series.append({ query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toString() });
    // Sorted by name across all groups; a caller that wants one group's series must pick them by
    // groupId.
    sortNaturally(series);
    return series;
}
