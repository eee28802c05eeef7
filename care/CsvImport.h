#pragma once

#include "care/ImportLine.h"
#include "care/ImportWriter.h"
#include "storage/CollectionIndex.h"

#include <QList>
#include <QStringList>
#include <QTextStream>

// A list as --export-csv writes it (or a spreadsheet saves it) brought into
// the collection: each good line one entry. Without apply nothing is
// written and the report says what would be made; refused lines are named
// with their line numbers either way. Lines already in the collection are
// skipped, so that a run cut short is completed by running it again.
class TerminalProgress;

class CsvImport {
public:
    explicit CsvImport(QTextStream& out);

    // Reads and judges every line; false with the reason in error when the
    // file cannot be read or is no such list.
    bool read(const QString& fileName, QString* error);
    // Tells what apply() would make of the open collection, or of none
    // when there is none yet; false with the driver's text in error when
    // the collection cannot be read.
    bool preview(bool collectionThere, QString* error);
    // Writes the good lines into the open collection, at most BatchLines in
    // one transaction, so that a kill leaves whole lines only. False with
    // the driver's text in error when a read or write failed; the lines of
    // that transaction are then not there.
    bool apply(QString* error);

    bool allGood() const { return m_refused.isEmpty(); }

    static constexpr int BatchLines = 500;

private:
    bool writeBatch(int first, ImportWriter& writer, CollectionIndex& index, ImportTally& batch, QString* error,
        TerminalProgress& progress);
    void previewPhotos(const ImportLine& line, ImportTally& tally);
    void report(const ImportTally& tally, bool applied);

    QTextStream& m_out;
    QList<ImportLine> m_lines;
    QStringList m_refused;
    QStringList m_notes;
};
