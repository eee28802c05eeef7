#include "storage/SeenDate.h"

namespace SeenDate {

QDate parsed(const QVariant& stored)
{
    const QString text = stored.toString();
    return text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
}

bool isValid(const QVariant& stored)
{
    return parsed(stored).isValid();
}

}
