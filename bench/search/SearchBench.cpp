#include "bench/page/GeneratedCollection.h"

#include "storage/Database.h"
#include "storage/SightedNumbers.h"
#include "ui/dialogs/NumberSearchDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTableView>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

// Times what the user waits for in "Nummer suchen" on collections of 400,
// 4,000 and 40,000 entries: each keystroke until the table is filled and
// painted, and the dialog's opening (the numbers read, the dialog shown).
namespace {

const int Rounds = 9;
const int Groups = 30;
const int SeriesPerGroup = 10;
const QList<int> Sizes = { 400, 4000, 40000 };
// Typed one key at a time; every key is one measurement.
const QString PrefixTyped = "460 01";
const QString WildcardTyped = "*228";

QTextStream out(stdout);

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// A quarter of the entries in "Re 460" (numbers "460 000-1" on), the rest
// spread over 299 other series of their own classes; each number seen one
// to four times, with up to six picture rows (no files: the search reads
// only the rows).
bool fill(int entries)
{
    QRandomGenerator random(4711);
    QList<int> series;
    for (int g = 0; g < Groups; ++g) {
        const int group = GeneratedCollection::addGroup(QString("Gruppe %1").arg(g), QString());
        for (int s = 0; s < SeriesPerGroup; ++s) {
            const int index = g * SeriesPerGroup + s;
            series.append(
                GeneratedCollection::addSeries(index == 0 ? "Re 460" : QString("BR %1").arg(100 + index), group));
        }
    }
    GeneratedCollection::begin();
    QList<int> serialOf(series.size(), 0);
    int sightingsLeft = 0;
    QString number;
    int seriesIndex = 0;
    for (int i = 0; i < entries; ++i) {
        if (sightingsLeft == 0) {
            seriesIndex = random.bounded(4) == 0 ? 0 : 1 + random.bounded(int(series.size()) - 1);
            const int serial = serialOf[seriesIndex]++;
            number = seriesIndex == 0 ? QString("460 %1-%2").arg(serial, 3, 10, QChar('0')).arg(serial % 10)
                                      : QString("%1 %2").arg(100 + seriesIndex).arg(serial, 3, 10, QChar('0'));
            sightingsLeft = 1 + random.bounded(4);
        }
        --sightingsLeft;
        const QString date = QDate(1995, 1, 1).addDays(random.bounded(10000)).toString(Qt::ISODate);
        const int entry = GeneratedCollection::addEntry(series.at(seriesIndex), number, "Erstfeld", "", date);
        for (int k = random.bounded(7); k > 0; --k)
            GeneratedCollection::addPicture(entry, "./Data/Pictures/Folder001/x.jpg", QSize(750, 500), "/x.jpg");
    }
    if (!GeneratedCollection::commit())
        return false;
    Database::addIndexes();
    return true;
}

// Each key of typed, timed from the key event until the table has painted.
QList<double> keystrokes(NumberSearchDialog& dialog, const QString& typed)
{
    auto* field = dialog.findChild<QLineEdit*>();
    auto* table = dialog.findChild<QTableView*>();
    QList<double> times;
    field->clear();
    table->viewport()->repaint();
    for (const QChar c : typed) {
        QElapsedTimer clock;
        clock.start();
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // The view lays its rows out on posted events, as the loop would run them.
        QApplication::processEvents();
        table->viewport()->repaint();
        times.append(clock.nsecsElapsed() / 1e6);
    }
    if (table->model()->rowCount() == 0)
        out << "error: nothing found for " << typed << '\n';
    return times;
}

struct Samples {
    QList<double> opens;
    QList<double> prefix;
    QList<double> wildcard;
};

// One round on the collection in the working directory.
bool measureRound(Samples& samples)
{
    QElapsedTimer clock;
    clock.start();
    QString error;
    std::optional<SightedNumbers> numbers = SightedNumbers::read(&error);
    if (!numbers) {
        out << "error: " << error << '\n';
        return false;
    }
    NumberSearchDialog dialog(std::move(*numbers));
    dialog.show();
    dialog.repaint();
    samples.opens.append(clock.nsecsElapsed() / 1e6);
    samples.prefix += keystrokes(dialog, PrefixTyped);
    samples.wildcard += keystrokes(dialog, WildcardTyped);
    return true;
}

// The default connection on the collection below dir.
bool switchTo(const QString& dir)
{
    QDir::setCurrent(dir);
    QSqlDatabase db = QSqlDatabase::database();
    db.close();
    db.setDatabaseName(Database::FilePath);
    return db.open();
}

void printRow(const QString& name, const QList<double>& values)
{
    out << "| " << name;
    for (double value : values)
        out << " | " << QString::number(value, 'f', 2);
    out << " | " << QString::number(values.last() / values.first(), 'f', 2) << " × |\n";
}

}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<GeneratedCollection::Workspace>> workspaces;
    for (int size : Sizes) {
        workspaces.push_back(std::make_unique<GeneratedCollection::Workspace>());
        if (!workspaces.back()->ready() || !fill(size)) {
            out << "error: the collection of " << size << " entries could not be made\n";
            return 1;
        }
    }
    // The sizes take turns round by round, so that a busy moment of the
    // machine falls on all of them alike.
    QList<Samples> samples(Sizes.size());
    for (int round = 0; round < Rounds; ++round)
        for (int i = 0; i < Sizes.size(); ++i)
            if (!switchTo(workspaces.at(i)->path()) || !measureRound(samples[i]))
                return 1;
    QSqlDatabase::database().close();
    out << "| ms (median of " << Rounds
        << " rounds) | 400 | 4,000 | 40,000 | 40,000 / 400 |\n|---|---:|---:|---:|---:|\n";
    QList<double> open, prefix, wildcard;
    for (const Samples& size : samples) {
        open.append(median(size.opens));
        prefix.append(median(size.prefix));
        wildcard.append(median(size.wildcard));
    }
    printRow(QString("one keystroke, \"%1\" typed").arg(PrefixTyped), prefix);
    printRow(QString("one keystroke, \"%1\" typed").arg(WildcardTyped), wildcard);
    printRow("opening the dialog (numbers read, shown)", open);
    return 0;
}
