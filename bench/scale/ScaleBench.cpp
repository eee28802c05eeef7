#include "GeneratedCollection.h"
#include "OlderCollection.h"
#include "ScaleCollection.h"
#include "SceneTimes.h"

#include "app/Startup.h"
#include "storage/Database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>

#include <unistd.h>

// Collections of 400, 4,000 and 40,000 entries: start-up against a bare
// window under an X server, the scenes of one page and peak memory, each
// size's scenes in a process of its own; then every figure at 40,000 as a
// ratio to 400.
namespace {

const QList<int> Sizes = { 400, 4000, 40000 };
const int DistinctPhotos = 32;
const int StartupRuns = 15;
const char* ScenesOption = "--scenes";
// Only the start-ups of each size, without the scenes: a quick loop while
// start-up work is measured. A folder named after it keeps the collections
// (made there once) for a profiler's runs.
const char* StartupOnlyOption = "--startup-only";

QTextStream out(stdout);

struct Results {
    QStringList names;
    // Per size, the figures in the order of names.
    QList<QList<double>> bySize;
};

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// An X server of our own when there is none, as a user's desktop has one.
class XServer {
public:
    bool start(QProcessEnvironment& environment)
    {
        if (environment.contains("DISPLAY"))
            return true;
        m_server.setProgram("Xvfb");
        m_server.setArguments({ "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp" });
        m_server.start();
        if (!m_server.waitForStarted(5000) || !m_server.waitForReadyRead(10000))
            return false;
        environment.insert("DISPLAY", ":" + QString::fromLatin1(m_server.readLine()).trimmed());
        return true;
    }
    ~XServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

private:
    QProcess m_server;
};

// One start of program in directory, process start to exit, in ms.
double startOnce(const QString& program, const QString& directory, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

// Medians of the bare window, the program on an empty directory, on the
// collection and on the collection as an older version left it (its first
// start), interleaved so that a slow spell hits all four alike; the first
// round warms the caches and is not counted. A bare window starts before
// each start of the program: a start that follows the program's own run
// straight away was measured 5 to 15 % slower, so the one that came second
// in a round paid for the first.
bool timeStartups(const QString& collection, const QProcessEnvironment& environment, QList<double>& medians)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString bare = bin + "/startup-bare-window";
    const QString program = bin + "/startup-ravo-window";
    enum Figure { Bare, EmptyDirectory, Collection, OlderFile };
    const QList<std::pair<QString, Figure>> round = { { bare, Bare }, { program, EmptyDirectory }, { bare, Bare },
        { program, Collection }, { bare, Bare }, { program, OlderFile } };
    const OlderCollection older(collection);
    if (!older.make())
        return false;
    QList<QList<double>> times(4);
    for (int run = 0; run <= StartupRuns; ++run)
        for (const auto& [path, figure] : round) {
            QTemporaryDir fresh;
            QString directory = fresh.path();
            if (figure == Collection)
                directory = collection;
            if (figure == OlderFile) {
                if (!older.restore())
                    return false;
                ::sync();
                directory = older.folder();
            }
            const double ms = startOnce(path, directory, environment);
            if (ms < 0)
                return false;
            if (run > 0)
                times[figure].append(ms);
        }
    for (const QList<double>& each : times)
        medians.append(medianOf(each));
    return true;
}

bool measureScenes(const QString& collection, Results& results, QList<double>& figures)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(collection);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { ScenesOption });
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return false;
    QStringList names;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        names.append(line.section('\t', 0, 0));
        figures.append(line.section('\t', 1).toDouble());
    }
    results.names = names;
    return !figures.isEmpty();
}

QStringList writePhotos(const QString& directory)
{
    QStringList paths;
    const QList<QByteArray> photos = GeneratedCollection::photographs(DistinctPhotos, QSize(750, 500), 460);
    for (int k = 0; k < photos.size(); ++k) {
        paths.append(QString("%1/photo%2.jpg").arg(directory).arg(k));
        GeneratedCollection::writeFile(paths.last(), photos.at(k));
    }
    return paths;
}

QString cell(double value)
{
    return QString("%1").arg(value, 10, 'f', value >= 1000 ? 0 : 1);
}

void printTable(const Results& results)
{
    out << "\n" << QString("%1").arg("", -46);
    for (int size : Sizes)
        out << QString("%1").arg(size, 10);
    out << "  40000/400\n";
    for (int row = 0; row < results.names.size(); ++row) {
        out << QString("%1").arg(results.names.at(row), -46);
        for (const QList<double>& figures : results.bySize)
            out << cell(figures.at(row));
        const double first = results.bySize.first().at(row);
        out << QString("%1 x\n").arg(first > 0 ? results.bySize.last().at(row) / first : 0, 9, 'f', 2);
    }
}

void printStartupRatios(const QList<QList<double>>& startups)
{
    out << "\nstart-up / bare window (first shown window and exit, median of " << StartupRuns << "):\n";
    for (int k = 0; k < Sizes.size(); ++k) {
        const QList<double>& s = startups.at(k);
        out << QString("  %1 entries: bare %2 ms, empty directory %3 ms (%4 x), collection %5 ms (%6 x), "
                       "first start of an older file %7 ms (%8 x)\n")
                   .arg(Sizes.at(k), 5)
                   .arg(s.at(0), 0, 'f', 1)
                   .arg(s.at(1), 0, 'f', 1)
                   .arg(s.at(1) / s.at(0), 0, 'f', 2)
                   .arg(s.at(2), 0, 'f', 1)
                   .arg(s.at(2) / s.at(0), 0, 'f', 2)
                   .arg(s.at(3), 0, 'f', 1)
                   .arg(s.at(3) / s.at(0), 0, 'f', 2);
    }
}

int runScenes(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Startup::setPluginPath();
    if (!Database::openDatabase())
        return 1;
    for (const auto& figure : SceneTimes::measure())
        out << figure.first << "\t" << figure.second << "\n";
    return 0;
}

int runAll(int argc, char** argv, bool startupOnly, const QString& keptIn)
{
    QProcessEnvironment startupEnvironment = QProcessEnvironment::systemEnvironment();
    startupEnvironment.remove("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    XServer server;
    if (!server.start(startupEnvironment)) {
        out << "no X server: install Xvfb or set DISPLAY\n";
        return 1;
    }
    QTemporaryDir work;
    const QStringList photos = writePhotos(work.path());
    Results results;
    QList<QList<double>> startups;
    for (int size : Sizes) {
        const QString collection = QString("%1/c%2").arg(keptIn.isEmpty() ? work.path() : keptIn).arg(size);
        QElapsedTimer clock;
        clock.start();
        const bool made = QFile::exists(collection + "/" + Database::FilePath);
        if (!made && !ScaleCollection::make(collection, size, photos)) {
            out << "could not make the collection of " << size << " entries\n";
            return 1;
        }
        out << size << " entries made in " << clock.elapsed() << " ms" << Qt::endl;
        // What making the collection (and removing the one before) left to
        // write goes to disk first: otherwise the program's first syncs wait
        // for it, which no user's start does.
        ::sync();
        startups.append(QList<double>());
        results.bySize.append(QList<double>());
        if (!timeStartups(collection, startupEnvironment, startups.last())
            || (!startupOnly && !measureScenes(collection, results, results.bySize.last()))) {
            out << "a run failed at " << size << " entries\n";
            return 1;
        }
        if (keptIn.isEmpty()) {
            QDir(collection).removeRecursively();
            QDir(OlderCollection(collection).folder()).removeRecursively();
        }
    }
    if (startupOnly) {
        printStartupRatios(startups);
        return 0;
    }
    for (int k = 0; k < Sizes.size(); ++k)
        results.bySize[k] += { startups.at(k).at(2), startups.at(k).at(3) };
    results.names += { "start-up with the collection (ms)", "first start, file of an older version (ms)" };
    printTable(results);
    printStartupRatios(startups);
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == ScenesOption)
        return runScenes(argc, argv);
    const bool startupOnly = argc > 1 && QByteArray(argv[1]) == StartupOnlyOption;
    return runAll(argc, argv, startupOnly, startupOnly && argc > 2 ? QDir(argv[2]).absolutePath() : QString());
}
