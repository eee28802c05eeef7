/*
 * Gives the translated label of a stored status; unknown values read as in service.
 */
#include "storage/FleetRows.h"

#include <QObject>

QString FleetNumber::statusText(int status)
{
    switch (status) {
    case Stored:
        return QObject::tr("abgestellt");
    case Withdrawn:
        return QObject::tr("ausgemustert");
    default:
        return QObject::tr("im Einsatz");
    }
}
