/*
 * Loads groups, series and entries into three hashes, so that later lookups by name need no
 * further query. The reads run in turn and stop at the first that fails, leaving the index partly
 * filled. Groups and series added afterwards go into the same hashes, while the entry counts only
 * go down as matching lines use them up.
 */
#include "storage/CollectionIndex.h"

#include "storage/SqlStatement.h"

namespace {

// The lowest id first, as the forms list groups of the same name.
const char* SelectGroups = "SELECT id, name FROM locomotive ORDER BY id DESC";
const char* SelectSeries = "SELECT id, locid, modelname FROM loc_model ORDER BY id DESC";
const char* SelectEntries = "SELECT g.name, m.modelname, e.nummer, e.ort, e.locseendate, e.kommentar FROM loc_seen e "
                            "JOIN loc_model m ON m.id = e.locseenid JOIN locomotive g ON g.id = m.locid";

}

CollectionIndex CollectionIndex::read(QString* error)
{
    CollectionIndex index;
    // Each read overwrites error, so going on after a failure could replace its text with an empty
    // one; error must not be null.
    if (!index.readGroups(error) || !index.readSeries(error))
        return index;
    index.readEntries(error);
    return index;
}

bool CollectionIndex::readGroups(QString* error)
{
    SqlStatement select(SelectGroups);
    *error = select.error();
    // insert() replaces an equal key, so with ids descending the lowest id of a name stays: ids 7
    // and 3 leave 3.
    while (select.query().next())
        m_groups.insert(select.query().value(1).toString(), select.query().value(0).toInt());
    return select.ok();
}

bool CollectionIndex::readSeries(QString* error)
{
    SqlStatement select(SelectSeries);
    *error = select.error();
    QSqlQuery& rows = select.query();
    while (rows.next())
        m_series.insert({ rows.value(1).toInt(), rows.value(2).toString() }, rows.value(0).toInt());
    return select.ok();
}

bool CollectionIndex::readEntries(QString* error)
{
    SqlStatement select(SelectEntries);
    *error = select.error();
    QSqlQuery& rows = select.query();
    while (rows.next()) {
        // Same order as the key's names: group, series, number, place.
        const QStringList names { rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
            rows.value(3).toString() };
        ++m_entries[entryKey(names, rows.value(4).toString(), rows.value(5).toString())];
    }
    return select.ok();
}

int CollectionIndex::groupId(const QString& name) const
{
    return m_groups.value(name);
}

int CollectionIndex::seriesId(int groupId, const QString& name) const
{
    return m_series.value({ groupId, name });
}

void CollectionIndex::addGroup(const QString& name, int id)
{
    m_groups.insert(name, id);
}

void CollectionIndex::addSeries(int groupId, const QString& name, int id)
{
    m_series.insert({ groupId, name }, id);
}

bool CollectionIndex::takeEntry(const QStringList& key)
{
    // With a count of 2, two equal lines are matched and a third gets false.
    auto found = m_entries.find(key);
    if (found == m_entries.end() || found.value() == 0)
        return false;
    --found.value();
    return true;
}

QStringList CollectionIndex::entryKey(const QStringList& names, const QString& storedDate, const QString& comment)
{
    return names + QStringList { storedDate, comment };
}
