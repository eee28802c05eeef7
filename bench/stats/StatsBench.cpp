/*
 * Compares two collection sizes by starting its own program once for each. Without an argument
 * main() is the parent; with one it is a child that fills a workspace of that many entries, shows
 * the dialog repeatedly and prints the median. The parent parses the child's standard output as
 * one number, so a successful child must print nothing else there. The parent's exit code is 0
 * only if both the ratio and the time at the large size stay within their limits.
 */
#include "bench/page/GeneratedCollection.h"

#include "storage/ColorSetting.h"
#include "ui/dialogs/StatisticsDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>

// Times the "Statistik" dialog from its construction until it is painted,
// at 400 entries and at 40,000; each size in a process of its own, so that
// neither inherits the other's caches.
namespace {

const int Runs = 9;
const int Groups = 10;
const int SeriesPerGroup = 5;
const int NumbersPerSeries = 200;
const int Places = 300;
const int FleetNumbers = 1000;

QTextStream out(stdout);

QString dateOf(int i)
{
    // One in 30 is no date, as another program may have left it.
    if (i % 30 == 0)
        return QString();
    // Since 7919 and 9000 share no factor, the days scatter over the whole range: i = 1 gives day
    // 7919, i = 2 day 6838. The product fits an int up to i = 271181.
    return QDate(2000, 1, 1).addDays((i * 7919) % 9000).toString("yyyy-MM-dd");
}

bool fill(int entries)
{
    if (!GeneratedCollection::begin())
        return false;
    QList<int> series;
    for (int g = 0; g < Groups; ++g) {
        const int group = GeneratedCollection::addGroup(QString("Gruppe %1").arg(g), QString());
        for (int s = 0; s < SeriesPerGroup; ++s)
            series << GeneratedCollection::addSeries(QString("Re %1").arg(400 + g * 10 + s), group);
    }
    for (int i = 0; i < entries; ++i) {
        // Entries go round the 50 series. At 400 entries each series has the numbers 000 to 007
        // once; at 40,000 it has 000 to 199 four times each.
        const int entry = GeneratedCollection::addEntry(series.at(i % series.size()),
            QString("%1 %2").arg(460).arg((i / series.size()) % NumbersPerSeries, 3, 10, QChar('0')),
            QString("Ort %1").arg(i % Places), QString(""), dateOf(i));
        GeneratedCollection::addPicture(entry, QString("./Data/Pictures/Folder001/%1.jpg").arg(entry),
            QSize(750, 500), QString());
    }
    QSqlQuery query;
    query.exec("CREATE TABLE IF NOT EXISTS fleet_number (id INTEGER PRIMARY KEY AUTOINCREMENT, seriesid INTEGER NOT "
               "NULL, nummer VARCHAR(20) NOT NULL, status INTEGER NOT NULL DEFAULT 0, note VARCHAR(200), FOREIGN KEY "
               "(seriesid) REFERENCES loc_model)");
    query.prepare("INSERT INTO fleet_number (seriesid, nummer) VALUES (?, ?)");
    // These rows belong to the first series and run from 000 to 999, so at most the first 200
    // match a sighted number.
    for (int n = 0; n < FleetNumbers; ++n) {
        query.addBindValue(series.first());
        query.addBindValue(QString("460 %1").arg(n, 3, 10, QChar('0')));
        query.exec();
    }
    return GeneratedCollection::commit();
}

double showOnce()
{
    QElapsedTimer clock;
    clock.start();
    StatisticsDialog dialog;
    dialog.show();
    // Delivers the posted show and layout events, so that the repaint draws the dialog laid out.
    QCoreApplication::processEvents();
    dialog.repaint();
    return clock.nsecsElapsed() / 1e6;
}

// Sorts its own copy; values must not be empty. Of 9 values it takes index 4.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

int measure(int entries)
{
    GeneratedCollection::Workspace workspace;
    if (!workspace.ready() || !fill(entries)) {
        out << "error: no collection\n";
        return 1;
    }
    // A collection with too few entries would give a time that is too good.
    if (CollectionStatistics::read(0).sightings.size() != entries) {
        out << "error: the collection lacks entries\n";
        return 1;
    }
    // The first showing loads the chart's fonts and styles: not counted.
    showOnce();
    QList<double> times;
    for (int run = 0; run < Runs; ++run)
        times << showOnce();
    out << median(times) << '\n';
    return 0;
}

// Answers -1 if the child does not start, takes over ten minutes or exits with an error. Output
// that is no number becomes 0, so the caller rejects anything not above zero.
double childMedian(int entries)
{
    QProcess child;
    // The child's error stream goes straight to the terminal and stays out of the number read
    // below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QString::number(entries) });
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}

}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2)
        return measure(QString::fromLocal8Bit(argv[1]).toInt());
    const double small = childMedian(400);
    const double large = childMedian(40000);
    if (small <= 0 || large <= 0) {
        out << "error: a measurement failed\n";
        return 1;
    }
    out << "median of " << Runs << " showings, from construction until painted:\n"
        << "  400 entries:    " << small << " ms\n"
        << "  40,000 entries: " << large << " ms\n"
        << "  ratio:          " << large / small << " (at most 1.3)\n";
    // With 50 ms small, 60 ms large passes at 1.2 and 70 ms fails at 1.4.
    return large / small <= 1.3 && large < 150 ? 0 : 1;
}
