#include "storage/CatalogRows.h"

#include <QSqlRecord>
#include <QVariant>

// The one place where the columns of the two tables are read by name.

Group Group::fromRecord(const QSqlRecord& record)
{
    return { record.value("id").toInt(), record.value("name").toString(), record.value("pictPath").toString() };
}

Series Series::fromRecord(const QSqlRecord& record)
{
    return { record.value("id").toInt(), record.value("modelname").toString(), record.value("locid").toInt() };
}

QList<Series> Series::fromRecords(const QList<QSqlRecord>& records)
{
    QList<Series> series;
    series.reserve(records.size());
    for (const QSqlRecord& record : records)
        series.append(fromRecord(record));
    return series;
}
