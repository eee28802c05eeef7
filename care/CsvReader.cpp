/*
 * Reads CSV text in a single pass with a shared position and line count. The constructor decodes
 * the bytes and tries the separators on the header, which leaves the position at the first record
 * after it; records() goes on from there to the end. Both get their fields from next(), which
 * leaves quoted parts to readQuoted().
 */
#include "care/CsvReader.h"

#include <QObject>
#include <QStringDecoder>

#include <algorithm>

namespace {

const char* ByteOrderMark = "\xEF\xBB\xBF";

}

CsvReader::CsvReader(const QByteArray& bytes, const QStringList& required)
{
    // A list saved as Latin-1 or Windows-1252 would be read with its umlauts
    // replaced: it is refused whole instead.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Decoding happens in this assignment, so hasError() tells something only after it.
    m_text = utf8(bytes.startsWith(ByteOrderMark) ? bytes.mid(3) : bytes);
    if (utf8.hasError())
        m_fault = QObject::tr("Die Datei ist nicht in UTF-8 geschrieben; bitte als „CSV UTF-8“ speichern.");
    else if (!findSeparator(required))
        m_fault = QObject::tr("Die erste Zeile nennt nicht die Spalten %1 (durch Komma oder Semikolon getrennt).")
                      .arg(required.join(", "));
}

bool CsvReader::findSeparator(const QStringList& required)
{
    // Each try reads the header again from the start. "Gruppe;Ort" is one field when split at
    // commas, so the required names are not found and the semicolon gets its turn.
    for (const QChar separator : { QChar(','), QChar(';') }) {
        m_separator = separator;
        m_pos = 0;
        m_line = 1;
        m_header = next().fields;
        if (std::all_of(
                required.cbegin(), required.cend(), [this](const QString& name) { return m_header.contains(name); }))
            return true;
    }
    m_header.clear();
    return false;
}

QList<CsvRecord> CsvReader::records()
{
    QList<CsvRecord> records;
    while (m_fault.isEmpty() && m_pos < m_text.size()) {
        CsvRecord record = next();
        // An empty line comes out as one empty field and is dropped; a line of just a separator
        // has two and is kept.
        if (record.fields != QStringList { QString() } || !record.fault.isEmpty())
            records.append(record);
    }
    return records;
}

// One record from m_pos on, up to and past its line end.
CsvRecord CsvReader::next()
{
    CsvRecord record;
    record.line = m_line;
    QString field;
    while (m_pos < m_text.size()) {
        const QChar c = m_text.at(m_pos++);
        // A quote opens a quoted part only while the field is empty; in 5" lang it is plain text.
        if (c == '"' && field.isEmpty()) {
            readQuoted(field, record);
        } else if (c == m_separator) {
            record.fields.append(field);
            field.clear();
        } else if (c == '\n' || (c == '\r' && peek() == '\n')) {
            // Steps over the \n of a CRLF; a \r on its own stays in the field.
            m_pos += c == '\r';
            ++m_line;
            break;
        } else {
            field.append(c);
        }
    }
    record.fields.append(field);
    return record;
}

QChar CsvReader::peek() const
{
    return m_pos < m_text.size() ? m_text.at(m_pos) : QChar();
}

// From after the opening quote to after the closing one.
void CsvReader::readQuoted(QString& field, CsvRecord& record)
{
    while (m_pos < m_text.size()) {
        const QChar c = m_text.at(m_pos++);
        // Of a doubled quote one is skipped and one appended; a single one ends the quoted part.
        if (c == '"') {
            if (peek() != '"')
                return;
            ++m_pos;
        } else if (c == '\n') {
            ++m_line;
        }
        field.append(c);
    }
    // The open quote has swallowed the rest of the file, so this is the last record.
    record.fault = QObject::tr("ein Anführungszeichen wird nicht geschlossen");
}
