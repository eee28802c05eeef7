/*
 * Turns the records of a CSV list into entries and collects the reasons against them. The
 * constructor notes where each header name stands and how wide each stored column is; read() then
 * fetches the fields by name and appends its findings. The header should be checked first with
 * requiredColumns() and unknownColumn(), since read() treats a column that is not there as an
 * empty field.
 */
#include "care/ImportLine.h"

#include "care/CsvExport.h"
#include "storage/CollectionIndex.h"
#include "storage/Database.h"

#include <QObject>

namespace {

const int MostOriginals = 6;
const char* OriginalsColumn = "Originale";

// Where each field of a line is stored, for its width.
struct Column {
    const char* name;
    const char* table;
    const char* column;
    // Points to the member of ImportLine that holds the field, so one table serves both filling a
    // line and checking its widths.
    QString ImportLine::*value;
};

// The first name is the one in the list's header, the next two are the database's. m_widths
// follows this order and is matched by position.
const Column StoredColumns[] = {
    { "Gruppe", "locomotive", "name", &ImportLine::group },
    { "Baureihe", "loc_model", "modelname", &ImportLine::series },
    { "Nummer", "loc_seen", "nummer", &ImportLine::number },
    { "Ort", "loc_seen", "ort", &ImportLine::place },
    { "Kommentar", "loc_seen", "kommentar", &ImportLine::comment },
};

// A field's text as a message may show it: one short line.
QString shown(const QString& text)
{
    QString line = text.left(30);
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control)
            c = ' ';
    // A cut text is marked with an ellipsis; exactly 30 characters are shown whole.
    return text.size() > line.size() ? line + "…" : line;
}

QDate dateFrom(const QString& text)
{
    // 2024-05-01 and 01.05.2024 give the same date. Other text, also an empty one, gives an
    // invalid date, which read() tells apart.
    const QDate iso = QDate::fromString(text, "yyyy-MM-dd");
    return iso.isValid() ? iso : QDate::fromString(text, "dd.MM.yyyy");
}

// One path per line of the field; a spreadsheet may end them with CRLF.
QStringList originalsFrom(const QString& text)
{
    QStringList paths;
    for (QString path : text.split('\n')) {
        if (path.endsWith('\r'))
            path.chop(1);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

}

QString ImportLine::storedDate() const
{
    return date.isValid() ? date.toString("yyyy-MM-dd") : QString();
}

QStringList ImportLine::key() const
{
    // Uses the stored form of the date, so a line gets the same key whichever way its date was
    // written.
    return CollectionIndex::entryKey({ group, series, number, place }, storedDate(), comment);
}

ImportLineReader::ImportLineReader(const QStringList& header)
    : m_header(header)
{
    for (int i = 0; i < header.size(); ++i)
        m_columns.insert(header.at(i), i);
    for (const Column& column : StoredColumns)
        m_widths.append(Database::columnWidth(column.table, column.column));
}

QStringList ImportLineReader::requiredColumns()
{
    // Derived from the export's header, so a column added there is required here too unless it is
    // removed below.
    QStringList names = CsvExport::header();
    names.removeAll("Fotos");
    names.removeAll(OriginalsColumn);
    return names;
}

QString ImportLineReader::unknownColumn() const
{
    for (const QString& name : m_header)
        if (!CsvExport::header().contains(name) || m_header.count(name) > 1)
            return name;
    return QString();
}

// Never a null text, which would be bound as NULL.
QString ImportLineReader::field(const CsvRecord& record, const QString& name) const
{
    // A column that is not in the header gets position -1, for which value() returns a null text
    // instead of failing.
    const QString text = record.fields.value(m_columns.value(name, -1));
    return text.isNull() ? QString("") : text;
}

ImportLine ImportLineReader::read(const CsvRecord& record, QStringList* reasons) const
{
    ImportLine line;
    line.line = record.line;
    // With a wrong number of fields the values cannot be matched to their columns, so only the
    // line number is filled in and no further reasons are sought.
    if (!record.fault.isEmpty() || record.fields.size() != m_header.size()) {
        reasons->append(record.fault.isEmpty()
                ? QObject::tr("%1 Felder statt %2").arg(record.fields.size()).arg(m_header.size())
                : record.fault);
        return line;
    }
    for (const Column& column : StoredColumns)
        line.*column.value = field(record, column.name);
    const QString date = field(record, "Datum");
    line.date = dateFrom(date);
    line.originals = originalsFrom(field(record, OriginalsColumn));
    // From here on the checks do not stop at the first finding, so the user learns all reasons for
    // a line at once.
    if (line.group.isEmpty())
        reasons->append(QObject::tr("keine Gruppe"));
    if (line.series.isEmpty())
        reasons->append(QObject::tr("keine Baureihe"));
    // Spaces alone do not count as a number, but a number that is accepted keeps the spaces around
    // it.
    if (line.number.trimmed().isEmpty())
        reasons->append(QObject::tr("keine Nummer"));
    // An empty date is allowed; only text that cannot be read as a date is refused.
    if (!date.isEmpty() && !line.date.isValid())
        reasons->append(QObject::tr("„%1“ ist kein Datum (JJJJ-MM-TT oder TT.MM.JJJJ)").arg(shown(date)));
    if (line.originals.size() > MostOriginals)
        reasons->append(QObject::tr("%1 Originale, höchstens %2").arg(line.originals.size()).arg(MostOriginals));
    checkWidths(line, reasons);
    return line;
}

void ImportLineReader::checkWidths(const ImportLine& line, QStringList* reasons) const
{
    for (int i = 0; i < m_widths.size(); ++i) {
        const Column& column = StoredColumns[i];
        const int length = (line.*column.value).size();
        // A field that exactly fills its column passes: with a width of 50, 50 characters are
        // accepted and 51 refused.
        if (length > m_widths.at(i))
            reasons->append(QObject::tr("%1 mit %2 Zeichen zu lang, höchstens %3")
                                .arg(column.name)
                                .arg(length)
                                .arg(m_widths.at(i)));
    }
}
