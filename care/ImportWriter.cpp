/*
 * Stores one import line at a time as a chain of rows: group, series, entry, photos, each needing
 * the id of the row before it. Ids already known come from the shared index, and a newly made
 * group or series is added to it, so later lines reuse the row. Picture files lie outside the
 * database transaction, so every copy written is remembered until the caller settles its fate:
 * keepCopies() after a commit, removeCopies() after a rollback. The first database or copy failure
 * ends the line with its reason in error.
 */
#include "care/ImportWriter.h"

#include "pictures/PictureCopies.h"
#include "storage/EntryStore.h"
#include "storage/GroupStore.h"
#include "storage/PictureStore.h"
#include "storage/SeriesStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QObject>

// Outside every namespace, as the resource system wants it.
static void registerArtwork()
{
    // Makes ":/" paths resolve even when the resources sit in a static library, whose own
    // initialiser a linker may drop.
    Q_INIT_RESOURCE(resources);
}

namespace {

const char* GroupPicture = ":/images/gruppe.png";
const char* GroupFolder = "AuxFolder";

}

// Sums field by field, so a new count in the struct needs its line here too.
void ImportTally::add(const ImportTally& other)
{
    groups += other.groups;
    series += other.series;
    entries += other.entries;
    photos += other.photos;
    skipped += other.skipped;
}

ImportWriter::ImportWriter(CollectionIndex& index, QStringList& notes)
    : m_index(index)
    , m_notes(notes)
    , m_startDate(QDate::currentDate())
{
    registerArtwork();
}

bool ImportWriter::write(const ImportLine& line, ImportTally& tally, QString* error)
{
    // An id of 0 means failure. The series step is then skipped, which leaves the group's error
    // text in place.
    const int groupId = groupFor(line.group, tally, error);
    const int seriesId = groupId ? seriesFor(groupId, line.series, tally, error) : 0;
    if (!seriesId)
        return false;
    // A line without a valid date passes a null QVariant rather than an invalid QDate.
    const EntryFields fields { line.number, line.place, line.comment,
        line.date.isValid() ? QVariant(line.date) : QVariant() };
    const WriteOutcome entry = m_entries.insert(seriesId, fields, m_startDate);
    *error = entry.error;
    if (!entry.ok)
        return false;
    // Counted before the photos: after a false return the tally may include rows that the caller's
    // rollback takes away.
    ++tally.entries;
    return addPhotos(line, entry.insertedId, tally, error);
}

int ImportWriter::groupFor(const QString& name, ImportTally& tally, QString* error)
{
    if (const int id = m_index.groupId(name))
        return id;
    // Loaded at the first new group and kept for the following ones; each group still gets a copy
    // file of its own.
    if (m_groupPicture.isNull())
        m_groupPicture = PictureCopies::fromOriginal(GroupPicture);
    const QString copy = writeCopy(m_groupPicture, GroupFolder, error);
    if (copy.isEmpty())
        return 0;
    const WriteOutcome outcome = GroupStore::insertGroup(name, copy);
    *error = outcome.error;
    if (!outcome.ok)
        return 0;
    // Indexed only after the insert succeeded, so the index gains no id without a row.
    m_index.addGroup(name, outcome.insertedId);
    ++tally.groups;
    return outcome.insertedId;
}

int ImportWriter::seriesFor(int groupId, const QString& name, ImportTally& tally, QString* error)
{
    if (const int id = m_index.seriesId(groupId, name))
        return id;
    const WriteOutcome outcome = SeriesStore::insertSeries(name, groupId);
    *error = outcome.error;
    if (!outcome.ok)
        return 0;
    m_index.addSeries(groupId, name, outcome.insertedId);
    ++tally.series;
    return outcome.insertedId;
}

// The original is only read; the copy is on disk before the row names it.
bool ImportWriter::addPhotos(const ImportLine& line, int entryId, ImportTally& tally, QString* error)
{
    for (const QString& original : line.originals) {
        // An original that is missing or is a folder costs only its own photo: it goes into the
        // notes, error is not touched and the loop goes on.
        if (!QFileInfo(original).isFile()) {
            m_notes.append(QObject::tr("Zeile %1: Original fehlt: %2").arg(line.line).arg(original));
            continue;
        }
        const QImage image = PictureCopies::fromOriginal(original);
        if (image.isNull()) {
            m_notes.append(QObject::tr("Zeile %1: Original ist kein lesbares Bild: %2").arg(line.line).arg(original));
            continue;
        }
        PictureRow row;
        row.copyPath = writeCopy(image, m_folders.currentFolder(), error);
        if (row.copyPath.isEmpty())
            return false;
        row.originalPath = original;
        // The size comes from the loaded image, not from the file's header.
        row.height = image.height();
        row.width = image.width();
        row.entryId = entryId;
        const WriteOutcome outcome = PictureStore::insertPicture(row);
        *error = outcome.error;
        if (!outcome.ok)
            return false;
        ++tally.photos;
    }
    return true;
}

QString ImportWriter::writeCopy(const QImage& image, const QString& folder, QString* error)
{
    const QString path = PictureCopies::freeCopyPath(folder, PictureCopies::timeStamp(QDateTime::currentDateTime()));
    const bool written = PictureCopies::write(image, path);
    // Told of failures as well as successes, so this call must stay ahead of the early return.
    m_folders.pictureStored(written);
    if (!written) {
        *error = QObject::tr("Die Bildkopie %1 kann nicht geschrieben werden.").arg(path);
        return QString();
    }
    // Listed only once written, so a rollback removes no file that this object did not make.
    m_unsavedCopies.append(path);
    return path;
}

void ImportWriter::keepCopies()
{
    // Forgets the paths only; the files stay on disk.
    m_unsavedCopies.clear();
}

void ImportWriter::removeCopies()
{
    for (const QString& path : std::as_const(m_unsavedCopies))
        PictureCopies::removeCopy(path);
    // Emptied so that a second call, or one after the next commit, does not remove these paths
    // again.
    m_unsavedCopies.clear();
}
