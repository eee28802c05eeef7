/*
 * Turns the records of a CSV list into entries in two stages. read() comes first and parts the
 * lines into good ones and texts of refusal. Then preview() counts what would be made by playing
 * the good lines through a CollectionIndex in memory, or apply() hands them to an ImportWriter in
 * batches, with a transaction around each. report() prints the outcome of either, refusals and
 * notes before the totals.
 */
#include "care/CsvImport.h"

#include "care/CountedNoun.h"
#include "care/TerminalProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>

CsvImport::CsvImport(QTextStream& out)
    : m_out(out)
{
}

bool CsvImport::read(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QObject::tr("%1 kann nicht gelesen werden: %2")
                     .arg(fileName, file.exists() ? file.errorString() : QObject::tr("keine Datei"));
        return false;
    }
    CsvReader reader(file.readAll(), ImportLineReader::requiredColumns());
    *error = reader.fault();
    if (!error->isEmpty())
        return false;
    const ImportLineReader lines(reader.header());
    // An unknown or doubled column refuses the whole file before a single line is judged.
    if (!lines.unknownColumn().isEmpty()) {
        *error = QObject::tr("Die Spalte „%1“ ist unbekannt oder doppelt.").arg(lines.unknownColumn());
        return false;
    }
    for (const CsvRecord& record : reader.records()) {
        QStringList reasons;
        const ImportLine line = lines.read(record, &reasons);
        // A refused line does not stop the reading: its reasons are joined into one text, and the
        // lines after it are still judged.
        if (reasons.isEmpty())
            m_lines.append(line);
        else
            m_refused.append(QObject::tr("Zeile %1 abgelehnt: %2").arg(record.line).arg(reasons.join("; ")));
    }
    return true;
}

// New groups and series get ids below zero, which no row has.
bool CsvImport::preview(bool collectionThere, QString* error)
{
    // error must come in empty: without a collection nothing here clears it, and a leftover text
    // would end the preview.
    CollectionIndex index = collectionThere ? CollectionIndex::read(error) : CollectionIndex();
    if (!error->isEmpty())
        return false;
    ImportTally tally;
    int nextId = -1;
    for (const ImportLine& line : std::as_const(m_lines)) {
        // Asked before the group and series are looked up, so that a skipped line adds neither to
        // the tally.
        if (index.takeEntry(line.key())) {
            ++tally.skipped;
            continue;
        }
        int groupId = index.groupId(line.group);
        // 0 means not found, so the made-up ids start at -1. A first line with a new group and a
        // new series uses -1 and -2; a second line with another new series in that group uses -3,
        // which makes one group and two series in the tally.
        if (!groupId) {
            index.addGroup(line.group, groupId = nextId--);
            ++tally.groups;
        }
        if (!index.seriesId(groupId, line.series)) {
            index.addSeries(groupId, line.series, nextId--);
            ++tally.series;
        }
        ++tally.entries;
        previewPhotos(line, tally);
    }
    report(tally, false);
    return true;
}

void CsvImport::previewPhotos(const ImportLine& line, ImportTally& tally)
{
    for (const QString& original : line.originals) {
        // A missing original costs the line only this photo: the entry has been counted already,
        // and the note names the line.
        if (QFileInfo(original).isFile())
            ++tally.photos;
        else
            m_notes.append(QObject::tr("Zeile %1: Original fehlt: %2").arg(line.line).arg(original));
    }
}

bool CsvImport::apply(QString* error)
{
    CollectionIndex index = CollectionIndex::read(error);
    if (!error->isEmpty())
        return false;
    ImportTally total;
    ImportWriter writer(index, m_notes);
    TerminalProgress progress(QObject::tr("CSV-Import"), m_lines.size());
    bool written = true;
    // With 1200 good lines the batches start at 0, 500 and 1000. The first one that fails ends the
    // loop.
    for (int first = 0; written && first < m_lines.size(); first += BatchLines) {
        // Counted apart from the total, since the counts of a batch that is rolled back must not
        // be reported. After a failure the report still names what earlier batches committed.
        ImportTally batch;
        written = writeBatch(first, writer, index, batch, error, progress);
        if (written)
            total.add(batch);
    }
    report(total, true);
    return written;
}

bool CsvImport::writeBatch(int first, ImportWriter& writer, CollectionIndex& index, ImportTally& batch, QString* error,
    TerminalProgress& progress)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    // The last batch may be short: for 1200 lines and first = 1000 this gives 1200, not 1500.
    const int end = qMin(first + BatchLines, int(m_lines.size()));
    bool written = true;
    for (int i = first; written && i < end; ++i) {
        if (index.takeEntry(m_lines.at(i).key()))
            ++batch.skipped;
        else
            written = writer.write(m_lines.at(i), batch, error);
        progress.show(i + 1);
    }
    // The copies are kept only once the rows are committed. On a failed write or commit the rows
    // are rolled back and the copies removed, so that files and rows stay in step.
    if (written && db.commit()) {
        writer.keepCopies();
        return true;
    }
    // When a write failed, error was the writer's to fill; only a failed commit is fetched here,
    // before rollback() can replace the driver's last error.
    if (written)
        *error = db.lastError().text();
    db.rollback();
    writer.removeCopies();
    return false;
}

void CsvImport::report(const ImportTally& tally, bool applied)
{
    for (const QString& text : std::as_const(m_refused) + m_notes)
        m_out << text << '\n';
    const QString made = QObject::tr("%1, %2, %3, %4")
                             .arg(countedNoun(tally.groups, QObject::tr("Gruppe"), QObject::tr("Gruppen")),
                                 countedNoun(tally.series, QObject::tr("Baureihe"), QObject::tr("Baureihen")),
                                 countedNoun(tally.entries, QObject::tr("Eintrag"), QObject::tr("Einträge")),
                                 countedNoun(tally.photos, QObject::tr("Foto"), QObject::tr("Fotos")));
    m_out << (applied ? QObject::tr("Angelegt: %1.").arg(made)
                      : QObject::tr("Probelauf, nichts geschrieben. Mit --apply würden angelegt: %1.").arg(made))
          << '\n';
    if (tally.skipped > 0)
        m_out << QObject::tr("%1 schon in der Sammlung, übersprungen.")
                     .arg(countedNoun(tally.skipped, QObject::tr("Zeile"), QObject::tr("Zeilen")))
              << '\n';
    if (!m_refused.isEmpty())
        m_out << QObject::tr("%1 abgelehnt.")
                     .arg(countedNoun(m_refused.size(), QObject::tr("Zeile"), QObject::tr("Zeilen")))
              << '\n';
}
