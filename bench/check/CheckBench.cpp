/*
 * Builds one generated collection, then times two jobs on it in turn, run after run, and judges
 * the second by its ratio to the first. fill() writes the files and their rows and collects the
 * paths; floorMs() reads those paths on a thread pool, while checkMs() goes through the default
 * database connection. Both give -1 on failure, which ends the program. The workspace has to be
 * ready before fill() and to last until the final run.
 */
#include "bench/page/GeneratedCollection.h"

#include "care/CollectionCheck.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QSqlDatabase>
#include <QTextStream>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

// Times the check of a collection of N copies (--copies N) beside its
// floor: every copy's bytes read and decoded at a quarter of its size, on
// all cores. Distinct photographs are written over and over under their
// own names, so that every file is read as a file of its own.
namespace {

const int DefaultCopies = 6000;
const int DistinctPhotos = 120;
const int CopiesPerFolder = 1000;
const int CopiesPerEntry = 6;
const int DefaultRuns = 5;

QTextStream out(stdout);

// The value is the argument after the name. A name that comes last falls back as a missing one
// does, but a value that is no number becomes 0: "--copies x" gives 0 copies, which checkMs() then
// refuses.
int option(const QStringList& arguments, const QString& name, int fallback)
{
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

bool fill(int copies, QStringList& paths)
{
    const QList<QByteArray> photos = GeneratedCollection::photographs(DistinctPhotos, QSize(750, 500), 21);
    if (!GeneratedCollection::begin())
        return false;
    const int group = GeneratedCollection::addGroup("Elektro", QString());
    const int series = GeneratedCollection::addSeries("Re 460", group);
    int entry = 0;
    for (int i = 0; i < copies; ++i) {
        // Numbered from 1 with three digits: copies 0 to 999 go to Folder001, copy 1000 opens
        // Folder002. The path is relative, so it holds only for the current working directory.
        const QString folder = QString("./Data/Pictures/Folder%1").arg(i / CopiesPerFolder + 1, 3, 10, QChar('0'));
        if (i % CopiesPerFolder == 0 && !QDir().mkpath(folder))
            return false;
        // Every sixth copy opens a new entry, which the next five share: copies 0 to 5 belong to
        // "460 0", copies 6 to 11 to "460 1". The day stays within 01 to 28.
        if (i % CopiesPerEntry == 0)
            entry = GeneratedCollection::addEntry(series, QString("460 %1").arg(i / CopiesPerEntry), "Bern", "",
                QString("2011-03-%1").arg(1 + i % 28, 2, 10, QChar('0')));
        const QString path = QString("%1/%2.jpg").arg(folder).arg(i);
        if (!GeneratedCollection::writeFile(path, photos.at(i % photos.size())))
            return false;
        // The copy stands in for its own original, so that every original is there.
        GeneratedCollection::addPicture(entry, path, QSize(750, 500), QDir::current().absoluteFilePath(path));
        paths << path;
    }
    return GeneratedCollection::commit();
}

bool readQuarter(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The whole file is read before decoding, so the floor includes every byte even if the decoder
    // would skip some. bytes, buffer and reader each lean on the one before, hence their order.
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setScaledSize(reader.size() / 4);
    return !reader.read().isNull();
}

double floorMs(const QStringList& paths)
{
    QElapsedTimer clock;
    clock.start();
    const QList<bool> read = QtConcurrent::blockingMapped(paths, readQuarter);
    const double ms = clock.nsecsElapsed() / 1e6;
    // One unreadable copy voids the run, since a failed decode is quicker and would lower the
    // floor.
    return std::count(read.begin(), read.end(), false) == 0 ? ms : -1;
}

double checkMs(int copies)
{
    QElapsedTimer clock;
    clock.start();
    const CheckReport report = CollectionCheck(QSqlDatabase::database()).run();
    const double ms = clock.nsecsElapsed() / 1e6;
    // An empty collection counts as a failure too, since its time would say nothing.
    return report.clean() && copies > 0 ? ms : -1;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: of four runs, the third
    // smallest. The list must not be empty, which main() ensures by at least one run.
    return values.at(values.size() / 2);
}

}

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int copies = option(arguments, "--copies", DefaultCopies);
    const int runs = std::max(1, option(arguments, "--runs", DefaultRuns));
    GeneratedCollection::Workspace workspace;
    QStringList paths;
    if (!workspace.ready() || !fill(copies, paths)) {
        out << "error: no collection\n";
        return 1;
    }
    out << QString("%1 copies, %2 threads\n").arg(copies).arg(QThread::idealThreadCount()) << Qt::flush;
    QList<double> checks;
    QList<double> floors;
    QList<double> ratios;
    for (int run = 0; run < runs; ++run) {
        floors << floorMs(paths);
        checks << checkMs(copies);
        if (floors.last() < 0 || checks.last() < 0) {
            out << "error: a copy did not decode or the check found something\n";
            return 1;
        }
        // Each check is set against the floor of its own run, so the verdict is the median of the
        // ratios, not the ratio of the medians.
        ratios << checks.last() / floors.last();
        out << QString("run %1: check %2 ms, floor %3 ms, ratio %4\n")
                   .arg(run + 1)
                   .arg(checks.last(), 0, 'f', 0)
                   .arg(floors.last(), 0, 'f', 0)
                   .arg(ratios.last(), 0, 'f', 2)
            << Qt::flush;
    }
    out << QString("median: check %1 ms, floor %2 ms, ratio %3 (limit 1.30)\n")
               .arg(median(checks), 0, 'f', 0)
               .arg(median(floors), 0, 'f', 0)
               .arg(median(ratios), 0, 'f', 2);
    return median(ratios) <= 1.3 ? 0 : 1;
}
