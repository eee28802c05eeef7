#include "ui/scene/EntryQuery.h"

#include "ui/dialogs/OptionDialog.h"

namespace {
const char* ByDate = "ORDER BY locseendate";
const char* ByNumber = "ORDER BY nummer, locseendate";
const char* ByPlace = "ORDER BY ort, locseendate";
}

EntryQuery::EntryQuery(int seriesId, bool onlyOnce, bool withPictures, const QString& sortText)
    : m_seriesId(seriesId)
    , m_onlyOnce(onlyOnce)
    , m_withPictures(withPictures)
    , m_orderClause(orderClauseFor(sortText, onlyOnce))
{
}

EntryQuery EntryQuery::fromDialog(OptionDialog* dialog, int seriesId)
{
    // The accessors run in this order, each storing its choice.
    const bool onlyOnce = dialog->getSingleOrMultiText() == "nur einmal";
    const bool withPictures = dialog->getPicturesText() == "ja";
    return EntryQuery(seriesId, onlyOnce, withPictures, dialog->getSortText());
}

QString EntryQuery::orderClauseFor(const QString& sortText, bool onlyOnce)
{
    if (sortText == "Nummer")
        // Descending dates put the latest sighting of a number first, so
        // that is the one an only-once listing shows.
        return onlyOnce ? QString(ByNumber) + " DESC" : QString(ByNumber);
    if (sortText == "Ort")
        return ByPlace;
    return ByDate;
}
