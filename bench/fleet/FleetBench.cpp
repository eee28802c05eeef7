#include "GeneratedCollection.h"

#include "ui/dialogs/FleetDialog.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTextStream>

#include <algorithm>
#include <memory>

// Opening "Bestand" on "Re 460" with its 1,000-number fleet, until the
// table is drawn, on collections of 400, 4,000 and 40,000 entries; each
// figure also as a ratio to the one at 400, measured in the same run.
namespace {

const QList<int> Sizes = { 400, 4000, 40000 };
const int FleetSize = 1000;
const int Runs = 15;
const int OtherSeries = 299;

QTextStream out(stdout);

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A quarter of the entries in "Re 460", numbered from 1,200 numbers of
// which 1,000 are in its fleet and spelled now with a blank, now with a
// hyphen; the rest over the other series. Every other entry has a
// picture row. Answers the id of "Re 460".
int fill(int entries)
{
    QRandomGenerator random(460);
    GeneratedCollection::begin();
    const int group = GeneratedCollection::addGroup("Elektro", QString());
    const int re460 = GeneratedCollection::addSeries("Re 460", group);
    QList<int> others;
    for (int i = 0; i < OtherSeries; ++i)
        others.append(GeneratedCollection::addSeries(QString("BR %1").arg(100 + i), group));
    for (int n = 0; n < FleetSize; ++n)
        GeneratedCollection::addFleetNumber(re460, QString("460 %1").arg(n, 3, 10, QChar('0')));
    for (int i = 0; i < entries; ++i) {
        const bool big = i % 4 == 0;
        const int n = int(random.bounded(1200));
        const QString number
            = big ? QString(random.bounded(2) ? "460 %1" : "460-%1").arg(n, 3, 10, QChar('0')) : QString::number(n);
        const QString date = QDate(2000, 1, 1).addDays(random.bounded(9000)).toString(Qt::ISODate);
        const int entry
            = GeneratedCollection::addEntry(big ? re460 : others.at(i % OtherSeries), number, "Bern", "", date);
        if (i % 2 == 0)
            GeneratedCollection::addPicture(entry, "./Data/Pictures/Folder001/x.jpg", QSize(750, 500), QString());
    }
    GeneratedCollection::commit();
    return re460;
}

double openOnce(int seriesId)
{
    QElapsedTimer timer;
    timer.start();
    FleetDialog dialog(seriesId, nullptr);
    dialog.show();
    QApplication::processEvents();
    dialog.grab();
    return timer.nsecsElapsed() / 1e6;
}

double measure(int entries)
{
    const auto workspace = std::make_unique<GeneratedCollection::Workspace>();
    if (!workspace->ready())
        return -1;
    const int seriesId = fill(entries);
    openOnce(seriesId);
    QList<double> times;
    for (int run = 0; run < Runs; ++run)
        times.append(openOnce(seriesId));
    QSqlDatabase::database().close();
    return medianOf(times);
}

}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<double> medians;
    for (const int entries : Sizes) {
        medians.append(measure(entries));
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
        if (medians.last() < 0) {
            out << "cannot make the collection of " << entries << " entries\n";
            return 1;
        }
    }
    out << "Bestand on Re 460, 1,000 fleet numbers, median of " << Runs << " opens:\n";
    for (int i = 0; i < Sizes.size(); ++i)
        out << QString("%1 entries: %2 ms, %3 x the cost at 400\n")
                   .arg(Sizes.at(i), 6)
                   .arg(medians.at(i), 7, 'f', 1)
                   .arg(medians.at(i) / medians.first(), 5, 'f', 2);
    return 0;
}
