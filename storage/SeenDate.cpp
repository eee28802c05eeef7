#include "storage/SeenDate.h"

namespace SeenDate {

QDate parsed(const QVariant& stored)
{
    const QString text = stored.toString();
    return text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
}

// The common form is read digit by digit; anything else of ten bytes is
// left to the toolkit's reading, so that both overloads always agree.
QDate parsed(QByteArrayView stored)
{
    if (stored.size() != 10)
        return QDate();
    int fields[3] = { 0, 0, 0 };
    const int starts[3] = { 0, 5, 8 };
    const int ends[3] = { 4, 7, 10 };
    bool plain = stored.at(4) == '-' && stored.at(7) == '-';
    for (int field = 0; plain && field < 3; ++field)
        for (int i = starts[field]; plain && i < ends[field]; ++i) {
            plain = stored.at(i) >= '0' && stored.at(i) <= '9';
            fields[field] = fields[field] * 10 + (stored.at(i) - '0');
        }
    if (plain)
        return QDate(fields[0], fields[1], fields[2]);
    return parsed(QVariant(QString::fromUtf8(stored.data(), stored.size())));
}

bool isValid(const QVariant& stored)
{
    return parsed(stored).isValid();
}

}
