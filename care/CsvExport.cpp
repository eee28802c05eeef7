/*
 * Builds the whole CSV text in memory and hands it to ExportTarget in one piece, so that a refused
 * or failed write leaves no half list behind. The header goes first, then a line for each entry
 * EntryListing returns, in its order.
 */
#include "care/CsvExport.h"

#include "care/EntryListing.h"
#include "care/ExportTarget.h"

CsvExport::CsvExport(const QSqlDatabase& db, QChar separator)
    : m_db(db)
    , m_separator(separator)
{
}

QStringList CsvExport::header()
{
    return { "Gruppe", "Baureihe", "Nummer", "Ort", "Datum", "Kommentar", "Fotos", "Originale" };
}

// Every text is quoted, so that a reader takes it as text as it stands.
QString CsvExport::field(const QString& text)
{
    // Quotes within the text are doubled: 12" lang becomes "12"" lang".
    return '"' + QString(text).replace('"', "\"\"") + '"';
}

int CsvExport::write(const QString& fileName, QString* error) const
{
    QByteArray text = "\xEF\xBB\xBF";
    // Joins without quoting: text must have gone through field() first, or a separator within it
    // would split it.
    auto addLine = [&text, this](const QStringList& fields) { text += (fields.join(m_separator) + "\r\n").toUtf8(); };
    QStringList names;
    for (const QString& name : header())
        names << field(name);
    addLine(names);
    const QList<ListedEntry> entries = EntryListing(m_db).entries();
    for (const ListedEntry& entry : entries) {
        QStringList originals;
        for (const ListedPicture& picture : entry.pictures)
            originals << picture.original;
        // The order must stay that of header().
        addLine(
            { field(entry.group), field(entry.series), field(entry.number), field(entry.place), field(entry.dateText()),
                field(entry.comment), QString::number(entry.pictures.size()), field(originals.join('\n')) });
    }
    return ExportTarget(fileName).write(text, error) ? entries.size() : -1;
}
