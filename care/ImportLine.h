#pragma once

#include "care/CsvReader.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One line of an imported list, as the entry it becomes.
struct ImportLine {
    int line = 0;
    QString group;
    QString series;
    QString number;
    QString place;
    QString comment;
    // Invalid when the line gives no date.
    QDate date;
    QStringList originals;

    // yyyy-MM-dd, as the entry form stores a date; empty without one.
    QString storedDate() const;
    // The entry's CollectionIndex key.
    QStringList key() const;
};

// Reads the lines of a list by the column names of its header, and judges
// each: a line is refused without group, series or number, with a date
// that is none, more than six originals or a field longer than its column.
class ImportLineReader {
public:
    explicit ImportLineReader(const QStringList& header);

    // The columns a list must have; Fotos and Originale may be missing.
    static QStringList requiredColumns();
    // A column of the header that no field of an entry takes, or empty.
    QString unknownColumn() const;
    // The line; reasons empty when it may be made.
    ImportLine read(const CsvRecord& record, QStringList* reasons) const;

private:
    QString field(const CsvRecord& record, const QString& name) const;
    void checkWidths(const ImportLine& line, QStringList* reasons) const;

    QStringList m_header;
    QHash<QString, int> m_columns;
    // The declared widths of the stored columns, read once.
    QList<int> m_widths;
};
