#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One record of a CSV file: its fields and the file line it starts on.
struct CsvRecord {
    int line = 0;
    QStringList fields;
    // Set when the record cannot be read as fields (a quote left open).
    QString fault;
};

// Reads CSV text as RFC 4180 describes it: UTF-8 with or without a byte
// order mark, fields quoted or not, "" for a quote inside quotes, line
// breaks within quoted fields, CRLF or LF line ends. The separator, comma
// or semicolon, is the one that splits the header so that it holds every
// required name.
class CsvReader {
public:
    CsvReader(const QByteArray& bytes, const QStringList& required);

    // Empty when the header is there; else why the file is no such list.
    QString fault() const { return m_fault; }
    QChar separator() const { return m_separator; }
    QStringList header() const { return m_header; }
    // The records after the header; empty lines are left out.
    QList<CsvRecord> records();

private:
    CsvRecord next();
    void readQuoted(QString& field, CsvRecord& record);
    QChar peek() const;
    bool findSeparator(const QStringList& required);

    QString m_text;
    int m_pos = 0;
    int m_line = 1;
    QChar m_separator;
    QStringList m_header;
    QString m_fault;
};
