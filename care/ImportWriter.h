#pragma once

#include "care/ImportLine.h"
#include "pictures/PictureFolderStore.h"
#include "storage/CollectionIndex.h"
#include "storage/EntryStore.h"

#include <QDate>
#include <QImage>
#include <QStringList>

// What an import made, or would make.
struct ImportTally {
    int groups = 0;
    int series = 0;
    int entries = 0;
    int photos = 0;
    int skipped = 0;

    void add(const ImportTally& other);
};

// Writes one line of an imported list into the open collection, within
// the caller's transaction: its group and series, made when missing (a new
// group with a drawn picture until the user picks one), the entry, and a
// photo of each original there by the picture form's rules. A missing or
// unreadable original is noted and left out.
class ImportWriter {
public:
    ImportWriter(CollectionIndex& index, QStringList& notes);

    bool write(const ImportLine& line, ImportTally& tally, QString* error);
    // The copies written since the last commit stay; after a rollback no
    // row names them and they go.
    void keepCopies();
    void removeCopies();

private:
    int groupFor(const QString& name, ImportTally& tally, QString* error);
    int seriesFor(int groupId, const QString& name, ImportTally& tally, QString* error);
    bool addPhotos(const ImportLine& line, int entryId, ImportTally& tally, QString* error);
    QString writeCopy(const QImage& image, const QString& folder, QString* error);

    CollectionIndex& m_index;
    QStringList& m_notes;
    // The day the entries came into the collection, the same for all.
    QDate m_startDate;
    EntryStore::Insert m_entries;
    PictureFolderStore m_folders;
    QImage m_groupPicture;
    QStringList m_unsavedCopies;
};
