/*
 * Builds the CSV through a QSaveFile, so the file under the given name changes only once commit()
 * succeeds. write() puts out the byte order mark and header(), then one line per entry from
 * EntryListing, with every value passing through field(). The values in each line must keep the
 * column order of header().
 */
#include "storage/CsvExport.h"

#include "storage/EntryListing.h"

#include <QRegularExpression>
#include <QSaveFile>

CsvExport::CsvExport(const QSqlDatabase& db)
    : m_db(db)
{
}

QStringList CsvExport::header()
{
    return { "Gruppe", "Baureihe", "Nummer", "Ort", "Datum", "Kommentar", "Fotos", "Originale" };
}

QString CsvExport::field(const QString& text)
{
    static const QRegularExpression needsQuotes("[\",\r\n]");
    // Spaces at either end also call for quotes. A quote inside is doubled: say "hi" becomes "say
    // ""hi""".
    if (!text.contains(needsQuotes) && text.trimmed() == text)
        return text;
    return '"' + QString(text).replace('"', "\"\"") + '"';
}

int CsvExport::write(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return -1;
    }
    auto writeLine = [&file](const QStringList& fields) {
        QStringList quoted;
        for (const QString& text : fields)
            quoted << field(text);
        file.write((quoted.join(',') + "\r\n").toUtf8());
    };
    file.write("\xEF\xBB\xBF");
    writeLine(header());
    const QList<ListedEntry> entries = EntryListing(m_db).entries();
    for (const ListedEntry& entry : entries) {
        QStringList originals;
        for (const ListedPicture& picture : entry.pictures)
            originals << picture.original;
        writeLine({ entry.group, entry.series, entry.number, entry.place, entry.dateText(), entry.comment,
            QString::number(entry.pictures.size()), originals.join('\n') });
    }
    // An earlier failed write makes commit() fail too, so this test covers all lines.
    if (!file.commit()) {
        *error = file.errorString();
        return -1;
    }
    return entries.size();
}
