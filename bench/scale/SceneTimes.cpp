/*
 * Drives the real main window and its picture scene through page views and button presses and
 * takes the median time of each. measure runs its cases one after another on the same window and
 * database, so every case depends on the state the one before left: the set-up steps bring back
 * the wanted page, and the deletions come last. Presses go through PictureScene::handlePress, with
 * a prompt installed that answers without a user.
 */
#include "SceneTimes.h"

#include "ScaleCollection.h"

#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "storage/UserPrompt.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A page takes tens of milliseconds now, near the noise of a shared machine:
// more rounds keep the median steady.
const int Rounds = 9;

// The user who answers "Ja" to a deletion and changes the place in the
// entry form: the form's own write, then the rebuild it leads to.
class AnsweringPrompt : public UserPrompt {
public:
    bool confirm(const QString&, const QString&) override { return true; }
    void inform(const QString&, const QString&) override { }
    void warn(const QString&, const QString&) override { }
    bool editEntry(int entryId, int* resultEntryId, QString* number) override
    {
        QSqlQuery query;
        query.prepare("UPDATE loc_seen SET ort = ? WHERE id = ?");
        // The counter makes each edit write a new place, "Bellinzona 1", then "Bellinzona 2", so
        // no round stores the value that is already there.
        query.addBindValue(QString("Bellinzona %1").arg(++m_edits));
        query.addBindValue(entryId);
        query.exec();
        *resultEntryId = entryId;
        *number = LocDataManager::instance()->getNummerOfLocseen(entryId);
        return true;
    }

private:
    int m_edits = 0;
};

// Asked for anew at each use instead of being kept, because a press can change which scene the
// navigator holds as current.
PictureScene* currentScene()
{
    return ColorSetting::instance()->navigator->current();
}

// The topmost item of kind, with text when given.
Picture* firstOfKind(int kind, const QString& text = QString())
{
    Picture* first = nullptr;
    // The list is not ordered by position, so the smallest y is searched for. The result is null
    // when nothing matches.
    for (QGraphicsItem* item : currentScene()->items())
        if (auto* picture = qgraphicsitem_cast<Picture*>(item); picture && picture->kind() == kind)
            if ((text.isEmpty() || picture->text() == text) && (!first || picture->pos().y() < first->pos().y()))
                first = picture;
    return first;
}

// Answers 0 when the query fails or no series has that name.
int seriesId(const QString& name)
{
    QSqlQuery query;
    query.prepare("SELECT id FROM loc_model WHERE modelname = ?");
    query.addBindValue(name);
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}

// After the query dialog's "Suchen": what a group press then does.
void groupPress(const EntryQuery& query)
{
    PictureScene* scene = currentScene();
    scene->clearItems();
    scene->setQuery(query);
    scene->setStartIndex(1);
    scene->showEntries(false);
}

double timed(const std::function<void()>& step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

// Rounds of setUp (not timed) then step (timed); the median.
double median(const std::function<void()>& setUp, const std::function<void()>& step)
{
    QList<double> times;
    for (int round = 0; round < Rounds; ++round) {
        setUp();
        times.append(timed(step));
    }
    std::sort(times.begin(), times.end());
    // With nine rounds this is index 4, the true middle value.
    return times.at(times.size() / 2);
}

// Ignores null, so the result of firstOfKind can be passed on unchecked.
void press(Picture* item)
{
    if (item)
        PictureScene::handlePress(item);
}

double peakMemoryKb()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).simplified().split(' ').value(0).toDouble();
    return 0;
}

}

namespace SceneTimes {

Figures measure()
{
    AnsweringPrompt prompt;
    // The prompt lives on this stack frame, so it has to be uninstalled before the function
    // returns, and only after the window that may use it is gone.
    UserPrompt::install(&prompt);
    auto window = std::make_unique<ApplWindow>();
    const int big = seriesId(ScaleCollection::BigSeries);
    const int few = seriesId(ScaleCollection::FewPicturesSeries);
    const EntryQuery byDate(big, false, false, "Datum");
    const EntryQuery onceByNumber(big, true, false, "Nummer");
    const EntryQuery fewPictures(few, true, true, "Datum");
    const auto none = [] {};

    Figures figures;
    figures.append({ "page 1, \"immer\" by date", median(none, [&] { groupPress(byDate); }) });
    figures.append({ "page 1, \"nur einmal\" by number", median(none, [&] { groupPress(onceByNumber); }) });
    figures.append({ "page 1, \"nur einmal\" + \"ja\", few pictures", median(none, [&] { groupPress(fewPictures); }) });
    // Each round leaves page 2 on show, so the set-up goes back to page 1 before the next press.
    figures.append(
        { "\"mehr\" to page 2", median([&] { groupPress(byDate); }, [] { press(firstOfKind(MoreButton)); }) });
    figures.append({ "count badge to number view (50 sightings)",
        median(
            [&] {
                // From the second round on, the number view opened by the last step is still
                // current; groupPress would fill that scene instead of the series page, so it is
                // left first.
                if (currentScene()->level() == 1)
                    press(firstOfKind(BackButton));
                groupPress(onceByNumber);
            },
            [] { press(firstOfKind(CountBadge, ScaleCollection::FrequentNumber)); }) });
    // The last round above also ends in the number view, and the next cases need the series page.
    press(firstOfKind(BackButton));
    figures.append(
        { "page rebuilt after an edit", median([&] { groupPress(byDate); }, [] { press(firstOfKind(EditButton)); }) });
    // The prompt says yes each time, so every round takes a further entry out of the collection.
    // Kept last, it does not shrink what the other cases measure.
    figures.append({ "page rebuilt after a deletion",
        median([&] { groupPress(byDate); }, [] { press(firstOfKind(DeleteButton)); }) });
    window.reset();
    UserPrompt::install(nullptr);
    // The kernel's high-water mark does not fall when memory is freed, so reading it at the end
    // covers all the cases.
    figures.append({ "peak memory (VmHWM, kB)", peakMemoryKb() });
    return figures;
}

}
