#pragma once

#include "storage/EntryRows.h"
#include "storage/EntryStore.h"
#include "storage/WriteOutcome.h"

#include <QByteArray>
#include <QList>

// One sighting of a photo day: an entry with its pictures and their
// hashes, written in one transaction, so that it is there whole or not at
// all.
namespace SightingStore {

struct ImportedPicture {
    PictureRow row;
    QByteArray hash;
};

// The pictures' entry ids are set to the new entry's; its id is the
// outcome's insertedId.
WriteOutcome insert(
    int seriesId, const EntryFields& fields, const QDate& startDate, const QList<ImportedPicture>& pictures);

}
