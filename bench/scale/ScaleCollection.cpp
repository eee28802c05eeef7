/*
 * Builds an SQLite database and the hard-linked pictures it refers to below a root folder. make()
 * opens the connection and fill() creates tables and folders, then writes groups, series and
 * entries inside one transaction. Entries go through one Writer, whose running count of copies
 * names the next file and picks its folder and photo. The folders must be made before the first
 * link, so copiesFor() works out the number of copies in advance. Failures gather in ok flags that
 * end up in the result of make().
 */
#include "ScaleCollection.h"

#include "pictures/PictureFolderStore.h"
#include "storage/Database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <unistd.h>

namespace {

const int Groups = 30;
const int SeriesPerGroup = 10;
const int CopiesPerEntry = 6;
// One entry in this many of the few-pictures series has copies.
const int PicturedEvery = 5;
const int MaxSightings = 50;
// A named connection keeps the default one free for the caller, so queries here must be given db
// explicitly.
const char* Connection = "scale";

struct Writer {
    QSqlQuery entry;
    QSqlQuery picture;
    QString root;
    // Only a reference: the caller's list must outlive the Writer.
    const QStringList& photos;
    int folders;
    // Copies linked so far, and also the number in the next file name, so names do not repeat
    // across series.
    int copies = 0;
    bool ok = true;

    Writer(QSqlDatabase& db, const QString& root, const QStringList& photos, int folders)
        : entry(db)
        , picture(db)
        , root(root)
        , photos(photos)
        , folders(folders)
    {
        entry.prepare("INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, startdate, locseendate) "
                      "VALUES (?, ?, ?, ?, ?, ?)");
        picture.prepare("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
                        "VALUES (?, ?, 500, 750, ?)");
    }

    // The store fills its folders evenly: the copy goes to the next one.
    QString link()
    {
        // Folders count from 1, as in makeFolders(). With 4 folders, copy 0 goes to folder 1, copy
        // 3 to folder 4 and copy 4 to folder 1 again.
        const QString folder = PictureFolderStore::folderName(copies % folders + 1);
        const QString copy = QString("./Data/Pictures/%1/%2.jpg").arg(folder).arg(copies);
        // The photos are reused in turn; the list needs at least one, or the modulo divides by
        // zero.
        const QString& photo = photos.at(copies % photos.size());
        ++copies;
        // The leading colons pick the POSIX call over this method. It fails if the target exists
        // or lies on another file system than the photo.
        if (::link(QFile::encodeName(photo).constData(), QFile::encodeName(root + "/" + copy).constData()) != 0)
            ok = false;
        return copy;
    }

    // Writes one entry and its pictures; with pictures at 0 just the entry row.
    void add(int series, const QString& number, const QDate& date, int pictures)
    {
        entry.addBindValue(number);
        entry.addBindValue(series);
        entry.addBindValue("Erstfeld");
        entry.addBindValue("Gotthard-Nordrampe, mit Güterzug");
        entry.addBindValue(date);
        entry.addBindValue(date);
        ok = ok && entry.exec();
        // SQLite keeps the last row id per connection, so it has to be read before the picture
        // rows are inserted.
        const int id = entry.lastInsertId().toInt();
        for (int k = 0; k < pictures; ++k) {
            const QString copy = link();
            picture.addBindValue(copy);
            picture.addBindValue("/home/foto/Bilder/" + copy.section('/', -1));
            picture.addBindValue(id);
            ok = ok && picture.exec();
        }
    }
};

bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {})
{
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

// Linking creates no folders, so these must exist before the first copy; mkpath() also succeeds on
// a folder that is already there.
bool makeFolders(const QString& root, int folders)
{
    bool ok = QDir(root).mkpath("Data/Pictures/AuxFolder");
    for (int folder = 1; folder <= folders; ++folder)
        ok = ok && QDir(root).mkpath("Data/Pictures/" + PictureFolderStore::folderName(folder));
    return ok;
}

// Groups with their pictures and ten series each; answers the ids of the
// two measured series, the first two of the first group.
bool addGroupsAndSeries(QSqlQuery& query, const QString& root, const QString& photo)
{
    bool ok = true;
    for (int group = 1; group <= Groups; ++group) {
        const QString path = QString("./Data/Pictures/AuxFolder/gruppe%1.jpg").arg(group);
        ok = ok && ::link(QFile::encodeName(photo).constData(), QFile::encodeName(root + "/" + path).constData()) == 0;
        ok = ok
            && exec(query, "INSERT INTO locomotive (name, pictPath) VALUES (?, ?)",
                { QString("Gruppe %1").arg(group, 2, 10, QChar('0')), path });
        for (int series = 1; series <= SeriesPerGroup; ++series) {
            QString name = QString("BR %1-%2").arg(group).arg(series);
            // The entries of these two are written under the fixed series ids 1 and 2, which
            // relies on their being the first rows inserted.
            if (group == 1 && series <= 2)
                name = series == 1 ? ScaleCollection::BigSeries : ScaleCollection::FewPicturesSeries;
            // The loop number stands in for the group's row id, which relies on ids starting at 1
            // in a new table.
            ok = ok && exec(query, "INSERT INTO loc_model (modelname, locid) VALUES (?, ?)", { name, group });
        }
    }
    return ok;
}

// Entry i of the big series is the same at every size, so that its first
// pages hold the same tiles in every order: the first 100 hold the frequent
// number 50 times and 50 numbers seen once, which sort before the numbers
// of the later entries.
void addBigSeries(Writer& writer, int entries)
{
    for (int i = 1; i <= entries; ++i) {
        QString number = QString("461 %1").arg(i, 5, 10, QChar('0'));
        // Odd i gives the frequent number; even i counts up, from "460 001" at i = 2 to "460 050"
        // at i = 100. Entry 101 is "461 00101".
        if (i <= 100)
            number = i % 2 ? ScaleCollection::FrequentNumber : QString("460 %1").arg(i / 2, 3, 10, QChar('0'));
        writer.add(1, number, QDate(1995, 1, 1).addDays(i), CopiesPerEntry);
    }
}

// Each number occurs once: entry 5 is "1100005" and, as the fifth, has six copies, while entries 1
// to 4 have none.
void addFewPicturesSeries(Writer& writer, int entries)
{
    for (int i = 1; i <= entries; ++i)
        writer.add(2, QString("11%1").arg(i, 5, 10, QChar('0')), QDate(1995, 1, 1).addDays(i),
            i % PicturedEvery == 0 ? CopiesPerEntry : 0);
}

// The rest over the other series: each number seen 1 to 50 times.
void addOtherSeries(Writer& writer, int entries)
{
    // The fixed seed gives the same entries again for the same count.
    QRandomGenerator random(460);
    const int firstOther = 3;
    const int seriesCount = Groups * SeriesPerGroup;
    int number = 0;
    for (int added = 0; added < entries; ++number) {
        // Numbers go round series 3 to 300: number 0 to series 3, number 297 to series 300, number
        // 298 to series 3 again.
        const int series = firstOther + number % (seriesCount - firstOther + 1);
        // The minimum cuts the last number short, so that exactly the requested entries are
        // written.
        const int sightings = qMin(entries - added, int(random.bounded(MaxSightings)) + 1);
        for (int s = 0; s < sightings; ++s, ++added)
            writer.add(series, QString("%1").arg(200000 + number), QDate(1990, 1, 1).addDays(random.bounded(12000)),
                CopiesPerEntry);
    }
}

// Has to follow the split in fill() and the copies given by the three add functions. For 400
// entries: 6 * (100 + 100 / 5 + 200) = 1920.
int copiesFor(int entries)
{
    const int big = entries / 4;
    const int few = entries / 4;
    return CopiesPerEntry * (big + few / PicturedEvery + (entries - big - few));
}

bool fill(QSqlDatabase& db, const QString& root, int entries, const QStringList& photos)
{
    QSqlQuery query(db);
    bool ok = true;
    for (const QStringList& group : { Database::createStatements(), Database::defaultSettingsStatements() })
        for (const QString& sql : group)
            ok = ok && query.exec(sql);
    const int folders = ScaleCollection::folderCount(copiesFor(entries));
    ok = ok && makeFolders(root, folders) && db.transaction() && addGroupsAndSeries(query, root, photos.first());
    {
        // The block destroys the Writer's prepared queries before the commit.
        Writer writer(db, root, photos, folders);
        addBigSeries(writer, entries / 4);
        addFewPicturesSeries(writer, entries / 4);
        // Takes what the integer division leaves over: 10 entries split into 2, 2 and 6.
        addOtherSeries(writer, entries - 2 * (entries / 4));
        ok = ok && writer.ok;
    }
    // commit() stands first so that it runs after an earlier failure too and the transaction does
    // not stay open.
    return db.commit() && ok;
}

}

namespace ScaleCollection {

int folderCount(int copies)
{
    // Every start makes sure of the first two folders; the store adds two
    // more whenever the copies outgrow the capacity of those it has.
    int folders = 2;
    // Copies that exactly fill the capacity need no further folders.
    while (copies > PictureFolderStore::folderCapacity(folders))
        folders += 2;
    return folders;
}

bool make(const QString& root, int entries, const QStringList& photos)
{
    bool ok = false;
    {
        // The block ends the life of db before removeDatabase(), which requires that no handle or
        // query still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", Connection);
        // SQLite creates the database file but not its folder.
        QDir(root).mkpath("Data");
        db.setDatabaseName(root + "/" + Database::FilePath);
        ok = db.open() && fill(db, root, entries, photos);
        db.close();
    }
    QSqlDatabase::removeDatabase(Connection);
    return ok;
}

}
