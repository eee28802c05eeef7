/*
 * Writes an entry, its picture rows and their photo hashes inside one writeTransaction() call.
 * insertRows() stops at the first failed write and hands that outcome to the transaction.
 */
#include "storage/SightingStore.h"

#include "storage/ImportedPhotos.h"
#include "storage/PictureStore.h"
#include "storage/WriteTransaction.h"

namespace {

WriteOutcome insertRows(int seriesId, const EntryFields& fields, const QDate& startDate,
    const QList<SightingStore::ImportedPicture>& pictures)
{
    const WriteOutcome entry = EntryStore::insertEntry(seriesId, fields, startDate);
    if (!entry.ok)
        return entry;
    // Taken by value, since the entry id is filled in and the caller's list is const.
    for (SightingStore::ImportedPicture picture : pictures) {
        picture.row.entryId = entry.insertedId;
        const WriteOutcome row = PictureStore::insertPicture(picture.row);
        if (!row.ok)
            return row;
        const WriteOutcome hash = ImportedPhotos::remember(row.insertedId, picture.hash);
        if (!hash.ok)
            return hash;
    }
    // The entry's outcome is returned so that insertedId is the entry's id and not the last
    // picture's.
    return entry;
}

}

namespace SightingStore {

WriteOutcome insert(
    int seriesId, const EntryFields& fields, const QDate& startDate, const QList<ImportedPicture>& pictures)
{
    return writeTransaction([&] { return insertRows(seriesId, fields, startDate, pictures); });
}

}
