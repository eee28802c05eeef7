#include "ui/scene/EntryQuery.h"

#include "storage/ColorSetting.h"
#include "ui/dialogs/OptionDialog.h"

#include <QStringList>

EntryQuery::EntryQuery(int seriesId, bool onlyOnce, bool withPictures, const QString& sortText)
    : m_seriesId(seriesId)
    , m_onlyOnce(onlyOnce)
    , m_withPictures(withPictures)
    , m_order(orderFor(sortText, onlyOnce))
{
}

EntryQuery EntryQuery::fromDialog(OptionDialog* dialog, int seriesId)
{
    // The accessors run in this order, each storing its choice.
    const bool onlyOnce = dialog->getSingleOrMultiText() == "nur einmal";
    const bool withPictures = dialog->getPicturesText() == "ja";
    return EntryQuery(seriesId, onlyOnce, withPictures, dialog->getSortText());
}

// The settings hold the index of each choice in the query dialog's boxes.
EntryQuery EntryQuery::remembered(int seriesId)
{
    const ColorSetting* settings = ColorSetting::instance();
    const QStringList sortTexts { "Datum", "Nummer", "Ort" };
    return EntryQuery(seriesId, settings->getQueryType("SingleOrMulti") == 1, settings->getQueryType("InclPictures") == 1,
        sortTexts.value(settings->getQueryType("Sort"), sortTexts.first()));
}

EntryOrder EntryQuery::orderFor(const QString& sortText, bool onlyOnce)
{
    if (sortText == "Nummer")
        // Descending dates put the latest sighting of a number first, so
        // that is the one an only-once listing shows.
        return onlyOnce ? EntryOrder::ByNumberLatestFirst : EntryOrder::ByNumber;
    if (sortText == "Ort")
        return EntryOrder::ByPlace;
    return EntryOrder::ByDate;
}
