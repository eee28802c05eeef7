/*
 * Makes or reuses a collection on disk, then starts two sibling executables again and again as
 * child processes and compares how long they take. main builds the collection, lists three cases
 * and lets timeOne run each once per round; medianMs and report turn the gathered times into
 * figures. The collection is shared by all runs of its case, so timeOne undoes the folders a start
 * adds before the next one begins.
 */
#include "storage/Database.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include <unistd.h>

// Times whole start-ups, process start to exit, of the program and of a
// bare Qt window beside it; prints medians and the program's ratios.
namespace {

// 40 * 500 makes 20000 copies, which at four to an entry gives 5000 entries, spread over 10 * 5 =
// 50 series.
const int Folders = 40;
const int CopiesPerFolder = 500;
const int PicturesPerEntry = 4;
const int Groups = 10;
const int SeriesPerGroup = 5;

QTextStream out(stdout);

QByteArray jpegBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 60));
    painter.fillRect(image.rect(), gradient);
    // The painter must be finished before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The copies are hard links of one real 750 x 500 JPEG: the folder store
// counts directory entries, the start picture decodes one real copy.
bool makeCopies(const QString& root, const QString& original, QStringList& copies)
{
    for (int folder = 1; folder <= Folders; ++folder) {
        const QString dir = QString("Data/Pictures/Folder%1").arg(folder, 3, 10, QChar('0'));
        QDir(root).mkpath(dir);
        for (int i = 0; i < CopiesPerFolder; ++i) {
            const QString copy = QString("%1/%2.jpg").arg(dir).arg(i);
            // link() fails on a name that exists, so the folders must not hold copies from an
            // earlier attempt.
            if (::link(QFile::encodeName(original).constData(), QFile::encodeName(root + "/" + copy).constData()) != 0)
                return false;
            // The list keeps the path relative to the collection, the form that goes into the
            // database; the programs run with the collection as working directory.
            copies.append("./" + copy);
        }
    }
    return true;
}

bool run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

// Groups with their pictures, series, and one entry per four copies.
bool fillDatabase(const QString& root, const QStringList& copies, const QString& groupPicture)
{
    // The connection is removed by makeCollection, once this function has returned and its handle
    // is gone.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
    db.setDatabaseName(root + "/" + Database::FilePath);
    if (!db.open())
        return false;
    bool ok = true;
    {
        // The query lives in a block of its own so that it is gone before the database is closed.
        QSqlQuery query(db);
        for (const QStringList& group : { Database::createStatements(), Database::defaultSettingsStatements() })
            for (const QString& sql : group)
                ok = ok && query.exec(sql);
        // One transaction for some 25000 rows: without it SQLite would commit every insert by
        // itself, which is far slower.
        db.transaction();
        for (int group = 1; group <= Groups; ++group) {
            const QString path = QString("./Data/Pictures/AuxFolder/group%1.jpg").arg(group);
            // A real copy, not a link; QFile::copy does not overwrite, so the target must not
            // exist yet.
            ok = ok && QFile::copy(groupPicture, root + "/" + path);
            ok = ok
                && run(query, "INSERT INTO locomotive (name, pictPath) VALUES (?, ?)",
                    { QString("Gruppe %1").arg(group), path });
            for (int series = 1; series <= SeriesPerGroup; ++series)
                ok = ok
                    && run(query, "INSERT INTO loc_model (modelname, locid) VALUES (?, ?)",
                        { QString("BR %1%2").arg(group).arg(series), group });
        }
        const QDate first(2000, 1, 1);
        for (int i = 0; i < copies.size(); ++i) {
            // Copies 0 to 3 belong to entry 1 and copies 4 to 7 to entry 2. The row is inserted at
            // the first copy of each four, and the pictures refer to it by this computed number,
            // which relies on ids counting up from 1 in a fresh table.
            const int entry = i / PicturesPerEntry + 1;
            if (i % PicturesPerEntry == 0)
                ok = ok
                    && run(query,
                        "INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, startdate, locseendate) "
                        "VALUES (?, ?, ?, ?, ?, ?)",
                        { QString::number(100000 + entry), entry % (Groups * SeriesPerGroup) + 1, "Basel", "Bench",
                            first, first.addDays(entry) });
            ok = ok
                && run(query,
                    "INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
                    "VALUES (?, ?, 500, 750, ?)",
                    { copies.at(i), "/home/user/Bilder/" + QFileInfo(copies.at(i)).fileName(), entry });
        }
        // The commit comes first so that an earlier failure does not skip it.
        ok = db.commit() && ok;
    }
    db.close();
    return ok;
}

bool makeCollection(const QString& root)
{
    // Lies in the root itself, so it shares a file system with the copies, as hard links require,
    // and stays out of the Data folder.
    const QString original = root + "/original.jpg";
    if (!writeFile(original, jpegBytes(750, 500)) || !QDir(root).mkpath("Data/Pictures/AuxFolder"))
        return false;
    QStringList copies;
    if (!makeCopies(root, original, copies))
        return false;
    const bool filled = fillDatabase(root, copies, original);
    QSqlDatabase::removeDatabase("fixture");
    // Removing the original only drops one name; the copies keep the image data alive.
    return filled && QFile::remove(original);
}

// With 40 folders the store finds the copies over capacity and adds two
// folders at each start; they go again so that every run sees the same.
void removeAddedFolders(const QString& root)
{
    QDir pictures(root + "/Data/Pictures");
    // "Folder041" without its first six letters gives 41, which is above 40, so it goes. rmdir
    // removes only empty directories, so a folder with pictures in it would stay.
    for (const QString& name : pictures.entryList({ "Folder*" }, QDir::Dirs))
        if (name.mid(6).toInt() > Folders)
            pictures.rmdir(name);
}

// One program in one setting, with a time added for each round. directory counts only when
// freshDirectory is false.
struct Case {
    QString name;
    QString program;
    bool freshDirectory;
    QString directory;
    QList<qint64> micros;
};

// Runs the program once and answers the microseconds from start to exit, or -1 if it did not
// start, ran over 60 seconds or gave a non-zero exit code.
qint64 timeOne(Case& subject, const QProcessEnvironment& environment)
{
    // Made for each call and deleted on return, so a case with a fresh directory never sees files
    // from its earlier runs.
    QTemporaryDir fresh;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(subject.freshDirectory ? fresh.path() : subject.directory);
    // Discarded output needs no reading here and does not mix with the figures.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(subject.program, {});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        out << subject.name << ": run failed, exit code " << process.exitCode() << Qt::endl;
        return -1;
    }
    // Read before the clean-up, which must not count as start-up time.
    const qint64 micros = clock.nsecsElapsed() / 1000;
    if (!subject.freshDirectory)
        removeAddedFolders(subject.directory);
    return micros;
}

// Takes the list by value, so the sort leaves the caller's order alone. It needs at least one
// time. For an even count the two middle ones are averaged: 1000, 2000, 3000 and 4000 give 2500
// microseconds, or 2.5 ms.
double medianMs(QList<qint64> micros)
{
    std::sort(micros.begin(), micros.end());
    const int n = int(micros.size());
    const double middle = n % 2 ? micros.at(n / 2) : (micros.at(n / 2 - 1) + micros.at(n / 2)) / 2.0;
    return middle / 1000.0;
}

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const bool screen = environment.contains("DISPLAY") || environment.contains("WAYLAND_DISPLAY");
    // A platform chosen outside wins, then a display if there is one; only without either do the
    // windows go offscreen.
    if (!environment.contains("QT_QPA_PLATFORM") && !screen)
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

void report(double target, const Case& subject, const Case& floor)
{
    // The unrounded ratio is compared: 1.504 prints as 1.50 and still misses a target of 1.5.
    const double ratio = medianMs(subject.micros) / medianMs(floor.micros);
    out << QString("%1 / %2: %3 (target <= %4) %5")
               .arg(subject.name, floor.name)
               .arg(ratio, 0, 'f', 2)
               .arg(target, 0, 'f', 1)
               .arg(ratio <= target ? "met" : "MISSED")
        << Qt::endl;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument is the number of rounds. atoi gives 0 for text that is no number, which
    // becomes 1, so medianMs always has a time to work on.
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 31;
    const QString bin = QCoreApplication::applicationDirPath();

    // A directory named on the command line keeps the collection, for a
    // profiler's runs; it is made there only once.
    QTemporaryDir temporary;
    // Made absolute because it also becomes the child's working directory and part of the paths
    // written here.
    const QString collection = argc > 2 ? QDir(argv[2]).absolutePath() : temporary.path();
    // Only the database file is looked for. To have a collection made anew, clear the whole
    // directory, since leftover copies would make the linking fail.
    if (!QFile::exists(collection + "/" + Database::FilePath)) {
        out << "making " << Folders * CopiesPerFolder << " copies in " << Folders << " folders ..." << Qt::endl;
        if (!QDir().mkpath(collection) || !makeCollection(collection)) {
            out << "could not make the collection in " << collection << Qt::endl;
            return 1;
        }
    }

    // The order is used below: the reports take index 0 as the floor and compare 1 and 2 with it.
    QList<Case> cases = { { "floor (bare window)", bin + "/startup-bare-window", true, QString(), {} },
        { "program, empty directory", bin + "/startup-ravo-window", true, QString(), {} },
        { "program, 20000 copies", bin + "/startup-ravo-window", false, collection, {} } };
    const QProcessEnvironment environment = childEnvironment();
    out << "platform: " << environment.value("QT_QPA_PLATFORM", "default") << ", runs per case: " << runs << Qt::endl;
    // Interleaved, so that a slow spell of the machine hits every case alike.
    for (int run = 0; run < runs; ++run)
        for (Case& subject : cases) {
            const qint64 micros = timeOne(subject, environment);
            // One failed run ends the bench, so no median is taken over rounds of unequal number.
            if (micros < 0)
                return 1;
            subject.micros.append(micros);
        }

    for (const Case& subject : cases)
        out << QString("%1: median %2 ms").arg(subject.name, -26).arg(medianMs(subject.micros), 0, 'f', 1) << Qt::endl;
    // The targets only affect the printed word; a missed one leaves the exit code at 0.
    report(1.5, cases.at(1), cases.at(0));
    report(2.0, cases.at(2), cases.at(0));
    return 0;
}
