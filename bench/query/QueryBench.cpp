/*
 * Shows the main window on the benchmark collection and presses its group picture nine times with
 * made-up mouse events. The press does not return until the dialog has been answered and the page
 * built, so the answer is queued beforehand as a timer that fires inside the dialog's own event
 * loop. One clock runs through both stages and is read once in the timer and once after the press.
 * Single runs and medians are printed, and the exit code tells whether page 1 had the expected
 * number of tiles.
 */
#include "bench/page/GeneratedCollection.h"

#include "storage/ColorSetting.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureItem.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>

// Times what the user waits for after pressing a group picture: the query
// dialog opening, and after "Suchen" the first page of tiles being built
// and painted. The dialog is answered the moment its event loop runs.
namespace {

// An odd number, so that the median is a measured value in the middle.
const int Runs = 9;

QTextStream out(stdout);

// All times are in milliseconds. dialog stays 0 if no dialog turns up, and the whole press then
// counts as page.
struct Run {
    double dialog = 0; // press until the dialog is painted and its loop runs
    double page = 0; // "Suchen" until the press handler returns with page 1 built
    double paint = 0; // the view painting what it shows of page 1
    double total() const { return dialog + page + paint; }
};

// Must be called before the press, which blocks while the dialog is open. clock and run are
// captured by reference, so both have to live until the timer has fired; the clock may be started
// after this call.
void pressSearchWhenShown(QElapsedTimer& clock, Run& run)
{
    QTimer::singleShot(0, [&clock, &run] {
        auto* dialog = qobject_cast<OptionDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            out << "error: no query dialog\n";
            return;
        }
        // Painted once, as the user sees it before choosing.
        dialog->repaint();
        run.dialog = clock.nsecsElapsed() / 1e6;
        // The button is found by its label, so a new label has to be changed here too, or nothing
        // closes the dialog and the run keeps waiting.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Suchen")
                button->click();
    });
}

// sendEvent() delivers directly and returns only when the handler is done, which the timing
// depends on. The held buttons are the left one for a press and none for a release.
void press(QWidget* target, QEvent::Type type)
{
    const QPointF centre = QRectF(target->rect()).center();
    QMouseEvent event(type, centre, target->mapToGlobal(centre), Qt::LeftButton,
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

Run measure(PictureItem* group, QGraphicsView* view)
{
    Run run;
    QElapsedTimer clock;
    pressSearchWhenShown(clock, run);
    clock.start();
    press(group, QEvent::MouseButtonPress);
    // If the dialog was ready at 30 ms and the press returned at 90 ms, the page took 60 ms.
    run.page = clock.nsecsElapsed() / 1e6 - run.dialog;
    const qint64 painted = clock.nsecsElapsed();
    // repaint() paints at once, whereas update() would only queue the work and leave nothing to
    // time. The view draws on its viewport, so that is the widget to repaint.
    view->viewport()->repaint();
    run.paint = (clock.nsecsElapsed() - painted) / 1e6;
    // Ends the click outside the measured times, so that the next run starts with the button up.
    press(group, QEvent::MouseButtonRelease);
    return run;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Counts edit buttons, taking one for each tile.
int tilesShown(QGraphicsScene* scene)
{
    int tiles = 0;
    for (QGraphicsItem* item : scene->items())
        if (auto* picture = qgraphicsitem_cast<Picture*>(item); picture && picture->kind() == EditButton)
            ++tiles;
    return tiles;
}

QString format(double ms)
{
    return QString::number(ms, 'f', 1);
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GeneratedCollection::Workspace work;
    if (!work.ready())
        return 1;
    // A real picture file is passed here, because this benchmark presses the group's picture.
    GeneratedCollection::fillBenchmarkSeries("./Data/Pictures/AuxFolder/group.jpg");

    auto window = std::make_unique<ApplWindow>();
    window->show();
    auto* group = window->findChild<PictureItem*>();
    QGraphicsView* view = ColorSetting::instance()->graphicsView;
    if (!group || !view) {
        out << "error: no group picture in the main window\n";
        return 1;
    }
    // Handles what showing the window left in the queue, which would otherwise be counted in the
    // first run.
    QApplication::processEvents();

    QList<Run> runs;
    for (int i = 0; i < Runs; ++i) {
        runs.append(measure(group, view));
        QApplication::processEvents();
    }
    const int tiles = tilesShown(ColorSetting::instance()->navigator->current());

    out << QString("collection: %1 entries, %2 copies of %3 x %4; page 1: %5 tiles\n")
               .arg(GeneratedCollection::BenchmarkEntries)
               .arg(GeneratedCollection::BenchmarkEntries * GeneratedCollection::BenchmarkCopiesPerEntry)
               .arg(GeneratedCollection::BenchmarkCopySize.width())
               .arg(GeneratedCollection::BenchmarkCopySize.height())
               .arg(tiles);
    QList<double> dialogs, pages, paints, totals;
    for (int i = 0; i < runs.size(); ++i) {
        const Run& run = runs.at(i);
        // The four-text arg() replaces its markers in a single pass, after the run number has been
        // filled in.
        out << QString("run %1: dialog %2 ms, page %3 ms, paint %4 ms, total %5 ms\n")
                   .arg(i + 1)
                   .arg(format(run.dialog), format(run.page), format(run.paint), format(run.total()));
        dialogs.append(run.dialog);
        pages.append(run.page);
        paints.append(run.paint);
        totals.append(run.total());
    }
    // Each median is taken on its own, so the three stages need not add up to the median total.
    out << QString("median of %1 runs: dialog %2 ms, page %3 ms, paint %4 ms, press to finished page 1 %5 ms\n")
               .arg(runs.size())
               .arg(format(median(dialogs)), format(median(pages)), format(median(paints)), format(median(totals)));
    window.reset();
    // Succeeds only with 40 tiles on page 1, so that fast times from an incomplete page do not
    // pass.
    return tiles == 40 ? 0 : 1;
}
