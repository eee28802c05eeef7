#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The list of entries as a CSV file a spreadsheet opens as it is: UTF-8
// with a byte order mark, a header line, commas (or semicolons, which
// German spreadsheets split on), CRLF line ends and fields
// quoted as RFC 4180 says, every text field, so that a field is read as
// the text it is; no text is changed to keep a spreadsheet from taking it
// for a formula (the file is data). One line per entry: group, series, number,
// place, date (yyyy-MM-dd), comment, number of photos, the originals' paths
// (one per line within their field).
class CsvExport {
public:
    explicit CsvExport(const QSqlDatabase& db, QChar separator = ',');

    // The number of entries written, -1 when the file is refused or cannot
    // be written whole (error then says why; the file is as it was).
    int write(const QString& fileName, QString* error) const;

    static QStringList header();
    static QString field(const QString& text);

private:
    QSqlDatabase m_db;
    QChar m_separator;
};
