/*
 * Times PhotoDayImport on a generated day of photos and compares it with a floor, the time that
 * parallel djpeg processes need to decode the same files. run() writes the photos once, then in
 * each round takes the floor first and the import second, and judges the medians. Both timings
 * work from the path list that writeDay() fills, so it has to run before them. The exit status
 * carries the verdict, 0 for a pass.
 */
#include "BenchSupport.h"
#include "support/CollectionFixture.h"
#include "support/TestSupport.h"
#include "ui/dialogs/PhotoDayImport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <vector>

namespace {

const QSize PhotoSize(4000, 3000);
const int Photos = 200;
// Distinct photos; the rest are copies of them under other names.
const int Distinct = 8;
const int PhotosPerSighting = 6;
const int DefaultRounds = 3;
// Highest import time allowed as a multiple of the floor: with a floor of 1000 ms, 1250 ms passes
// (1.25) and 1350 ms fails (1.35).
const double FloorRatioLimit = 1.3;

}

// The write path of "Fototag importieren" on a day of 200 photos of 4000 x
// 3000, against the reduced decode of the same files by djpeg on all cores.
class PhotoDayBench {
public:
    explicit PhotoDayBench(int rounds);
    int run();

private:
    bool writeDay();
    QList<PlannedSighting> sightings(int seriesId) const;
    double timeImport(int round, int* pictures);
    double timeFloor(const QString& djpeg) const;

    int m_rounds;
    QTemporaryDir m_dir;
    QStringList m_photos;
};

PhotoDayBench::PhotoDayBench(int rounds)
    : m_rounds(rounds)
{
}

bool PhotoDayBench::writeDay()
{
    QDir(m_dir.path()).mkdir("day");
    QList<int> seeds;
    for (int seed = 0; seed < Distinct; ++seed)
        seeds.append(seed + 1);
    // blockingMapped() keeps the order of its input, so element k comes from seed k + 1 whichever
    // thread finishes first.
    const QList<QByteArray> jpegs = QtConcurrent::blockingMapped(seeds, [](int seed) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BenchSupport::photographic(PhotoSize, PhotoSize.width(), quint32(seed)).save(&buffer, "JPEG", 90);
        return bytes;
    });
    for (int i = 0; i < Photos; ++i) {
        const QString path = m_dir.filePath(QString("day/IMG_%1.jpg").arg(i, 4, 10, QChar('0')));
        TestSupport::writeFile(path, jpegs.at(i % Distinct));
        m_photos.append(path);
    }
    return true;
}

// Cuts the photo list into runs of six. mid() stops at the end of the list, so 200 photos give 33
// sightings of six and a 34th of two, numbered 460 001 to 460 034.
QList<PlannedSighting> PhotoDayBench::sightings(int seriesId) const
{
    QList<PlannedSighting> planned;
    for (int first = 0; first < m_photos.size(); first += PhotosPerSighting) {
        PlannedSighting sighting;
        sighting.name = QString::number(planned.size() + 1);
        sighting.seen = QDateTime(QDate(2024, 6, 15), QTime(9, 0));
        sighting.fields.seriesId = seriesId;
        sighting.fields.number = QString("460 %1").arg(planned.size() + 1, 3, 10, QChar('0'));
        sighting.fields.place = "Erstfeld";
        sighting.originals = m_photos.mid(first, PhotosPerSighting);
        // Made-up hashes of 32 equal bytes, the byte being the photo's index. They differ for each
        // of the 200 photos, even those with equal content; beyond 256 photos they would repeat.
        for (int i = 0; i < sighting.originals.size(); ++i)
            sighting.hashes.append(QByteArray(32, char(first + i)));
        planned.append(sighting);
    }
    return planned;
}

// Each round in a collection of its own, so that every round starts alike.
double PhotoDayBench::timeImport(int round, int* pictures)
{
    const QString work = m_dir.filePath(QString("round%1").arg(round));
    QDir().mkpath(work);
    QDir::setCurrent(work);
    TestSupport::openFreshDatabase();
    const int series = CollectionFixture::addSeries("Re 460", CollectionFixture::addGroup("Re 4/4"));
    const QList<PlannedSighting> planned = sightings(series);
    PhotoDayImport import(nullptr);
    // A failure box would wait for a user: it is printed and closed.
    QTimer failures;
    // The timer can fire while the import is held up by a message box, because a modal box runs
    // its own event loop.
    QObject::connect(&failures, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
                box->accept();
            }
    });
    failures.start(100);
    QElapsedTimer timer;
    timer.start();
    import.run(planned);
    // Read before the database is closed, so that closing stays out of the figure.
    const double millis = timer.nsecsElapsed() / 1e6;
    *pictures = import.pictures();
    TestSupport::closeDatabase();
    return millis;
}

// One djpeg per core at a time until every photo is decoded.
double PhotoDayBench::timeFloor(const QString& djpeg) const
{
    const int cores = QThread::idealThreadCount();
    QElapsedTimer timer;
    timer.start();
    std::vector<pid_t> running;
    bool allDone = true;
    for (const QString& photo : m_photos) {
        if (int(running.size()) == cores) {
            // The check stands left of && so that it is made for each process, even after an
            // earlier one failed.
            allDone = BenchSupport::succeeded(running.front()) && allDone;
            running.erase(running.begin());
        }
        running.push_back(BenchSupport::spawn(djpeg, { "-scale", "1/4", "-outfile", "/dev/null", photo }));
    }
    for (pid_t pid : running)
        allDone = BenchSupport::succeeded(pid) && allDone;
    return allDone ? timer.nsecsElapsed() / 1e6 : -1;
}

int PhotoDayBench::run()
{
    QTextStream out(stdout);
    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    if (djpeg.isEmpty() || !writeDay()) {
        out << "djpeg (libjpeg-turbo-progs) is needed\n";
        return 1;
    }
    std::vector<double> imports;
    std::vector<double> floors;
    int pictures = 0;
    for (int round = 0; round < m_rounds; ++round) {
        floors.push_back(timeFloor(djpeg));
        imports.push_back(timeImport(round, &pictures));
    }
    const double importMs = BenchSupport::median(imports);
    const double floorMs = BenchSupport::median(floors);
    const double ratio = importMs / floorMs;
    out << QString("%1 photos of %2 x %3, %4 cores, %5 rounds\n")
               .arg(Photos)
               .arg(PhotoSize.width())
               .arg(PhotoSize.height())
               .arg(QThread::idealThreadCount())
               .arg(m_rounds);
    out << QString("import (%1 pictures written): %2 ms\n").arg(pictures).arg(importMs, 0, 'f', 1);
    out << QString("djpeg -scale 1/4 on all cores: %1 ms\n").arg(floorMs, 0, 'f', 1);
    out << QString("import / floor: %1 (at most %2)\n").arg(ratio, 0, 'f', 2).arg(FloorRatioLimit);
    // The floor is tested on its own because a failed one is -1, which makes the ratio negative
    // and so below the limit.
    return pictures == Photos && floorMs > 0 && ratio <= FloorRatioLimit ? 0 : 1;
}

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks the platform plugin; a platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi() gives 0 for text that is no number, and max() lifts that to one round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : DefaultRounds;
    return PhotoDayBench(rounds).run();
}
