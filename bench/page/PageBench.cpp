/*
 * Measures how fast a page of tiles is built, with onlyOnce off and on, in a freshly generated
 * collection. Each round builds the page, asks the scene which entries it shows, and decodes all
 * their copies as the floor for that page. The program then starts itself again at a scale factor
 * of 2 on the same folder and reads one number from the child's output. Both processes create the
 * ApplWindow before they fetch the scene. The targets are only printed; the exit status does not
 * depend on them.
 */
#include "GeneratedCollection.h"

#include "app/Startup.h"
#include "storage/ColorSetting.h"
#include "storage/Database.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <memory>

// Times building a page of tiles against plain decoding of every copy that
// the page's entries hold, and reports the process's peak memory.
namespace {

const int Rounds = 5;
// The child run at a scale factor of 2 gets the parent's collection folder.
const char* const ScaleTwoArgument = "--scale-2-in";

QTextStream out(stdout);

// Counts an entry as shown by its edit button, so each tile must have exactly one. The ids come in
// the scene's stacking order, not in page order.
QList<int> shownEntries(QGraphicsScene* scene)
{
    QList<int> ids;
    for (QGraphicsItem* item : scene->items())
        if (auto* picture = qgraphicsitem_cast<Picture*>(item); picture && picture->kind() == EditButton)
            ids.append(picture->id());
    return ids;
}

QStringList copiesOf(const QList<int>& entries)
{
    QStringList paths;
    QSqlQuery query;
    query.prepare("SELECT pictAuxPath FROM loc_picture WHERE locpictureid = ?");
    for (int entry : entries) {
        // exec() resets the bind position, so the single placeholder is bound afresh for each
        // entry without preparing again.
        query.addBindValue(entry);
        query.exec();
        while (query.next())
            paths.append(query.value(0).toString());
    }
    return paths;
}

// Takes a copy, so sorting leaves the caller's list alone. The list must not be empty; five values
// give the third smallest.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double buildPage(PictureScene* scene, bool onlyOnce)
{
    scene->setQuery(EntryQuery(1, onlyOnce, false, "Datum"));
    scene->setStartIndex(1);
    QElapsedTimer timer;
    timer.start();
    scene->showEntries(false);
    return timer.nsecsElapsed() / 1e6;
}

double decodeAll(const QStringList& paths)
{
    QElapsedTimer timer;
    timer.start();
    qint64 pixels = 0;
    for (const QString& path : paths) {
        QImageReader reader(path);
        // Sums the decoded bytes; an unreadable copy yields a null image and adds 0, so a total of
        // 0 means that nothing was decoded.
        pixels += reader.read().sizeInBytes();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (pixels == 0)
        out << "warning: no copy could be decoded\n";
    return ms;
}

QString peakMemory()
{
    // Linux only: VmHWM is the highest resident memory so far. Where the file is absent, the read
    // gives nothing and the result is "unknown".
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6)).simplified();
    return "unknown";
}

void report(const char* what, int tiles, double page, double floor, int copies)
{
    // arg() fills the lowest number left, so the calls follow the numbers and copies comes before
    // floor.
    out << QString("%1 (%2 tiles): %3 ms, floor (plain read of its %4 copies) %5 ms, ratio %6\n")
               .arg(what)
               .arg(tiles)
               .arg(page, 0, 'f', 1)
               .arg(copies)
               .arg(floor, 0, 'f', 1)
               .arg(page / floor, 0, 'f', 3);
}

// The median time of page 1, "immer", in the shown window's scene.
double medianPage()
{
    PictureScene* scene = ColorSetting::instance()->navigator->current();
    QList<double> pages;
    for (int round = 0; round < Rounds; ++round)
        pages.append(buildPage(scene, false));
    return median(pages);
}

// The same page in a process at a scale factor of 2 on the same
// collection: the factor is fixed when the application starts.
double pageAtScaleTwo(const QString& collection)
{
    QProcess child;
    // Includes the platform that main() may have put into the environment, so the child runs on
    // the same one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", "2");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), { ScaleTwoArgument, collection });
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}

int scaleTwoChild(const QString& collection)
{
    Startup::setPluginPath();
    QDir::setCurrent(collection);
    // Refuses to measure at another ratio; the parent sees the exit code 1 and reports a failed
    // run.
    if (qApp->devicePixelRatio() != 2 || !Database::openDatabase())
        return 1;
    DialogPrompt prompt;
    UserPrompt::install(&prompt);
    auto window = std::make_unique<ApplWindow>();
    out << medianPage() << "\n";
    return 0;
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ScaleTwoArgument) == 0)
        return scaleTwoChild(QString::fromLocal8Bit(argv[2]));
    GeneratedCollection::Workspace work;
    if (!work.ready())
        return 1;
    QElapsedTimer generation;
    generation.start();
    GeneratedCollection::fillBenchmarkSeries(QString());
    out << QString("collection: %1 entries, %2 copies of %3 x %4, generated in %5 s\n")
               .arg(GeneratedCollection::BenchmarkEntries)
               .arg(GeneratedCollection::BenchmarkEntries * GeneratedCollection::BenchmarkCopiesPerEntry)
               .arg(GeneratedCollection::BenchmarkCopySize.width())
               .arg(GeneratedCollection::BenchmarkCopySize.height())
               .arg(generation.elapsed() / 1000.0, 0, 'f', 1);

    auto window = std::make_unique<ApplWindow>();
    PictureScene* scene = ColorSetting::instance()->navigator->current();
    for (bool onlyOnce : { false, true }) {
        QList<double> pages;
        QList<double> floors;
        QStringList copies;
        int tiles = 0;
        for (int round = 0; round < Rounds; ++round) {
            pages.append(buildPage(scene, onlyOnce));
            const QList<int> entries = shownEntries(scene);
            tiles = int(entries.size());
            copies = copiesOf(entries);
            floors.append(decodeAll(copies));
        }
        report(onlyOnce ? "\"nur einmal\" page 1" : "page 1", tiles, median(pages), median(floors), int(copies.size()));
    }
    // Taken before the child starts and covering this process alone, generation and decoding
    // included.
    out << "peak memory (VmHWM): " << peakMemory() << "\n";
    // Built again with onlyOnce off, as in the child, so that the two figures compare the same
    // page.
    const double scaleOne = medianPage();
    const double scaleTwo = pageAtScaleTwo(work.path());
    if (scaleTwo < 0)
        out << "page 1 at scale factor 2: the run failed\n";
    else
        out << QString("page 1 at scale factor 2: %1 ms against %2 ms at 1, ratio %3\n")
                   .arg(scaleTwo, 0, 'f', 1)
                   .arg(scaleOne, 0, 'f', 1)
                   .arg(scaleTwo / scaleOne, 0, 'f', 3);
    out << "targets: page 1 ratio <= 0.35, peak memory < 150 MB, scale 2 / scale 1 <= 2.5\n";
    window.reset();
    return 0;
}
