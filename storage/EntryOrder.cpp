/*
 * Maps each order to fixed SQL text; ByDate leaves the switch and shares the last return with any
 * unlisted value.
 */
#include "storage/EntryOrder.h"

QString entryOrderClause(EntryOrder order)
{
    switch (order) {
    case EntryOrder::ByNumber:
        return "ORDER BY nummer, locseendate";
    case EntryOrder::ByNumberLatestFirst:
        return "ORDER BY nummer, locseendate DESC";
    case EntryOrder::ByPlace:
        return "ORDER BY ort, locseendate";
    case EntryOrder::ByDate:
        break;
    }
    return "ORDER BY locseendate";
}
