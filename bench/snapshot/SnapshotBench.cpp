/*
 * Fills a workspace with a large collection, changes it before each run and times the snapshot
 * that follows. Only writeIfChanged() lies within the clock; making the change does not count. The
 * sorted times give median and maximum, and the exit code is 0 only if the median keeps the limit
 * and snapshot files are there.
 */
#include "bench/page/GeneratedCollection.h"

#include "care/SessionSnapshot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

// Times what a changed session adds to the exit: the online backup of the
// database into ./Data/Sicherung and the pruning to the ten newest, on a
// collection of 40,000 entries with two picture rows each (the picture
// files do not matter to it).
namespace {

const int Entries = 40000;
const int SeriesCount = 80;
// More than the ten snapshots kept, so that the later runs include the pruning.
const int Runs = 15;

QTextStream out(stdout);

bool fill()
{
    if (!GeneratedCollection::begin())
        return false;
    const int group = GeneratedCollection::addGroup("Elektro", "./Data/Pictures/AuxFolder/gruppe.jpg");
    for (int s = 0; s < SeriesCount; ++s) {
        const int series = GeneratedCollection::addSeries(QString("BR %1").arg(100 + s), group);
        for (int e = 0; e < Entries / SeriesCount; ++e) {
            // Each series gets 40000 / 80 = 500 entries; with e % 300 the numbers 000 to 199 occur
            // twice and 200 to 299 once.
            const int entry
                = GeneratedCollection::addEntry(series, QString("%1 %2").arg(100 + s).arg(e % 300, 3, 10, QChar('0')),
                    "Köln Hbf", "Sichtung mit einem Kommentar mittlerer Länge",
                    QString("2011-03-%1").arg(1 + e % 28, 2, 10, QChar('0')));
            for (int p = 0; p < 2; ++p)
                GeneratedCollection::addPicture(entry, QString("./Data/Pictures/Folder001/%1-%2.jpg").arg(entry).arg(p),
                    QSize(750, 500), QString("/home/foto/Archiv/2011/IMG_%1_%2.JPG").arg(entry).arg(p));
        }
    }
    return GeneratedCollection::commit();
}

}

int main(int argc, char** argv)
{
    // Must be set before QApplication is made, which picks the platform; a value from the caller
    // wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GeneratedCollection::Workspace workspace;
    if (!workspace.ready() || !fill()) {
        out << "error: no collection\n";
        return 1;
    }
    QList<double> times;
    for (int run = 0; run < Runs; ++run) {
        // Made before the group is added, so that the change falls within the session it watches.
        SessionSnapshot snapshot;
        GeneratedCollection::addGroup(QString("Lauf %1").arg(run), QString());
        QElapsedTimer clock;
        clock.start();
        snapshot.writeIfChanged();
        times << clock.nsecsElapsed() / 1e6;
        out << QString("run %1: %2 ms\n").arg(run + 1).arg(times.last(), 0, 'f', 1);
    }
    const QStringList kept = QDir(SessionSnapshot::folder()).entryList(QDir::Files);
    // Once sorted, index 7 of the 15 times is the median and the last is the maximum.
    std::sort(times.begin(), times.end());
    out << QString("database %1 MB, %2 snapshots kept\n")
               .arg(QFileInfo("./Data/ravobas.dat").size() / 1e6, 0, 'f', 1)
               .arg(kept.size());
    out << QString("median %1 ms, max %2 ms (limit 100 ms)\n")
               .arg(times.at(times.size() / 2), 0, 'f', 1)
               .arg(times.last(), 0, 'f', 1);
    // A run that wrote nothing would look fast, so at least one file must be there as well.
    return times.at(times.size() / 2) <= 100 && !kept.isEmpty() ? 0 : 1;
}
