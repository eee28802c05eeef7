#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

// Times --import-csv --apply of a list of N lines (--lines N) into an empty
// folder against --export-csv of the collection that list makes, each the
// median of R runs (--runs R) of the real program, and gives their ratio;
// exits with 1 when it is above 5.
namespace {

const int DefaultLines = 40000;
const int DefaultRuns = 5;
const double MostRatio = 5.0;

QTextStream out(stdout);

int option(const QStringList& arguments, const QString& name, int fallback)
{
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Groups, series, places and comments as a photographer's list has them.
QByteArray list(int lines)
{
    QByteArray text
        = "\xEF\xBB\xBF\"Gruppe\",\"Baureihe\",\"Nummer\",\"Ort\",\"Datum\",\"Kommentar\",\"Fotos\",\"Originale\"\r\n";
    for (int i = 0; i < lines; ++i)
        text += QString("\"Gruppe %1\",\"BR %2\",\"%3 %4\",\"Ort %5\",\"%6\",\"Kommentar %7\",0,\"\"\r\n")
                    .arg(i % 6)
                    .arg(i % 48)
                    .arg(100 + i % 48)
                    .arg(i, 3, 10, QChar('0'))
                    .arg(i % 300)
                    .arg(QDate(1995, 1, 1).addDays(i % 9000).toString(Qt::ISODate))
                    .arg(i % 17)
                    .toUtf8();
    return text;
}

// Milliseconds of one run of the program in folder; -1 when it failed.
qint64 timed(const QStringList& arguments, const QString& folder)
{
    QProcess program;
    program.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    program.start(RAVO_APP, arguments);
    if (!program.waitForFinished(600000) || program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        out << "failed: " << arguments.join(' ') << '\n' << program.readAllStandardError() << Qt::endl;
        return -1;
    }
    return timer.elapsed();
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = option(app.arguments(), "--lines", DefaultLines);
    const int runs = option(app.arguments(), "--runs", DefaultRuns);
    QTemporaryDir work;
    const QDir dir(work.path());
    QFile file(dir.filePath("liste.csv"));
    if (!file.open(QIODevice::WriteOnly) || file.write(list(lines)) < 0)
        return 1;
    file.close();
    dir.mkpath("quelle");
    if (timed({ "--import-csv", file.fileName(), "--apply" }, dir.filePath("quelle")) < 0)
        return 1;
    QList<qint64> exports;
    QList<qint64> imports;
    for (int run = 0; run < runs; ++run) {
        const QString target = dir.filePath(QString("neu-%1").arg(run));
        dir.mkpath(target);
        exports << timed({ "--export-csv", dir.filePath("export.csv") }, dir.filePath("quelle"));
        imports << timed({ "--import-csv", dir.filePath("export.csv"), "--apply" }, target);
        if (exports.last() < 0 || imports.last() < 0)
            return 1;
    }
    const qint64 exportMs = median(exports);
    const qint64 importMs = median(imports);
    const double ratio = double(importMs) / double(exportMs);
    out << lines << " lines, median of " << runs << " runs: --export-csv " << exportMs << " ms, --import-csv --apply "
        << importMs << " ms, ratio " << QString::number(ratio, 'f', 2) << Qt::endl;
    return ratio <= MostRatio ? 0 : 1;
}
