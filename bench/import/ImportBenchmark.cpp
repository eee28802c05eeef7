/*
 * Times the import's picture preparation against a plain decode and two command line tools, then
 * imports a few very large photos and reports their memory peaks. run() writes the test photo
 * first, since every pipeline reads that file, then has measure() collect the times and compares
 * medians. The copy's likeness to the plain one is a separate test, so speed cannot be bought with
 * quality. The exit status is 0 only when every limit is met and every large photo was imported;
 * the peaks are printed but not judged.
 */
#include "BenchSupport.h"
#include "support/TestSupport.h"
#include "ui/dialogs/LocPictureForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QSize PhotoSize(4000, 3000);
const int PhotoQuality = 90;
const int DefaultRounds = 15;
// The import may take at most 0.65 of the plain decode's time and 1.2 times that of djpeg, median
// against median.
const double PlainRatioLimit = 0.65;
const double DjpegRatioLimit = 1.2;
const double PsnrLimit = 40.0;
// Decoded in full at four bytes a pixel, this one needs 320,000,000 bytes and the JPEG below
// 201,283,584.
const QSize LargePng(10000, 8000);
const QSize LargeJpeg(8688, 5792);

}

// Friend of LocPictureForm, so that it times the very preparation the
// dialog runs when the user chooses a file.
class ImportBenchmark {
public:
    explicit ImportBenchmark(int rounds);
    int run();

private:
    // One way of making the small copy. once answers whether it worked, and millis holds the times
    // of successful rounds only, so it stays empty for a tool that is not installed.
    struct Pipeline {
        QString name;
        std::function<bool()> once;
        std::vector<double> millis;
    };

    QImage photo(const QSize& size) const;
    void writePhoto() const;
    QString writeLargePng() const;
    QString writeLargeJpeg() const;
    QString writeFullColourJpeg() const;
    static qint64 statusKB(const char* field);
    static double peakMB(const std::function<bool()>& work, bool* done);
    bool measureLarge(QTextStream& out) const;
    QImage plainCopy() const;
    QImage importCopy() const;
    static bool runTool(const QString& tool, const QStringList& arguments);
    static double median(std::vector<double> values);
    static double psnr(const QImage& a, const QImage& b);
    void measure(std::vector<Pipeline>& pipelines) const;

    int m_rounds;
    // Must stay declared before m_photo, whose initialiser asks it for a path. Its destructor
    // removes the files.
    QTemporaryDir m_dir;
    QString m_photo;
    QSize m_copyBounds;
};

ImportBenchmark::ImportBenchmark(int rounds)
    : m_rounds(rounds)
    , m_photo(m_dir.filePath("photo.jpg"))
{
    // 4000 x 3000 fitted into 750 x 500 is 666.67 x 500, rounded to 667 x 500.
    const auto fitted = LocPictureForm::fitSize(PhotoSize.width(), PhotoSize.height(), 750, 500);
    m_copyBounds = QSize(qRound(fitted.first), qRound(fitted.second));
}

QImage ImportBenchmark::photo(const QSize& size) const
{
    // The reference is the normal photo's width, so the larger pictures get larger shapes rather
    // than more empty space.
    return BenchSupport::photographic(size, PhotoSize.width());
}

void ImportBenchmark::writePhoto() const
{
    photo(PhotoSize).save(m_photo, "JPEG", PhotoQuality);
}

// zlib's fastest level: the file is large either way, and its size does
// not change what the decode holds.
QString ImportBenchmark::writeLargePng() const
{
    const QString path = m_dir.filePath("large.png");
    QImageWriter writer(path, "PNG");
    writer.setQuality(80);
    return writer.write(photo(LargePng)) ? path : QString();
}

// As the toolkit writes a progressive JPEG: colour at half resolution.
QString ImportBenchmark::writeLargeJpeg() const
{
    const QString path = m_dir.filePath("large-progressive.jpg");
    QImageWriter writer(path, "JPEG");
    // A progressive file spreads each block over several scans, so the decoder has to keep the
    // coefficients of the whole picture until the last one.
    writer.setProgressiveScanWrite(true);
    writer.setQuality(PhotoQuality);
    return writer.write(photo(LargeJpeg)) ? path : QString();
}

// Image editors keep the colour at full resolution, which the toolkit's
// writer cannot: a small progressive JPEG whose frame header claims the
// large size with every component at full resolution. libjpeg allocates
// and clears its whole coefficient buffer from the header, whatever the
// data, so the peak is that of such a photo but for its file's bytes.
QString ImportBenchmark::writeFullColourJpeg() const
{
    // 0x11 means a sampling factor of 1 in both directions, once for each of the three components.
    // With two bytes a coefficient, 8688 x 5792 x 3 makes a buffer of 301,925,376 bytes, twice
    // that of a file with its colour halved.
    const QByteArray jpeg = TestSupport::claimingProgressiveJpeg(photo(QSize(64, 48)), LargeJpeg, { 0x11, 0x11, 0x11 });
    const QString path = m_dir.filePath("large-full-colour.jpg");
    QFile file(path);
    // The path is handed out only if every byte was written; otherwise it is empty, as with the
    // other writers.
    return !jpeg.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size() ? path : QString();
}

qint64 ImportBenchmark::statusKB(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The resident size's peak while work runs, above the size before it:
// writing 5 to clear_refs restarts the kernel's high-water mark.
double ImportBenchmark::peakMB(const std::function<bool()>& work, bool* done)
{
    QFile clearRefs("/proc/self/clear_refs");
    // Without this reset the high-water mark could stem from earlier work, so the work is not even
    // started when it fails; *done then keeps the caller's value.
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        return NAN;
    // QFile buffers the write, so the kernel gets the 5 only on closing, which therefore has to
    // come before the work.
    clearRefs.close();
    const qint64 before = statusKB("VmRSS:");
    *done = work();
    // Both figures are in kB: a mark of 512000 over 204800 before gives 300.0 MB.
    return (statusKB("VmHWM:") - before) / 1024.0;
}

// One import each of the photos that a full decode would make large; the
// sources are written first and freed before the import is measured.
// True when every one was imported.
bool ImportBenchmark::measureLarge(QTextStream& out) const
{
    bool allImported = true;
    const std::vector<std::pair<QString, QString>> photos { { "PNG 10000 x 8000", writeLargePng() },
        { "progressive JPEG 8688 x 5792, colour halved", writeLargeJpeg() },
        { "progressive JPEG 8688 x 5792, full colour", writeFullColourJpeg() } };
    for (const auto& [name, path] : photos) {
        bool done = false;
        QElapsedTimer timer;
        timer.start();
        // Kept as a statement of its own, because done is filled through the pointer and must be
        // set before the output below reads it.
        const double peak = peakMB([&path] { return !LocPictureForm::preparePicture(path).copy.isNull(); }, &done);
        out << QString("large import %1 (%2 bytes): %3, %4 ms, peak %5 MB above the resident size before\n")
                   .arg(name, -44)
                   .arg(QFileInfo(path).size())
                   .arg(done ? "imported" : "REFUSED")
                   .arg(timer.elapsed())
                   .arg(peak, 0, 'f', 1);
        // done already holds the result here, so one refused photo does not keep the next from
        // being tried.
        allImported = allImported && done;
    }
    return allImported;
}

QImage ImportBenchmark::plainCopy() const
{
    QImageReader reader(m_photo);
    // Keeping the proportions within 667 x 500 gives 666 x 500, as 500 x 4000 / 3000 is cut to a
    // whole number. run() therefore takes the size from the finished copy, not from m_copyBounds.
    return reader.read().scaled(m_copyBounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage ImportBenchmark::importCopy() const
{
    return LocPictureForm::preparePicture(m_photo).copy;
}

bool ImportBenchmark::runTool(const QString& tool, const QStringList& arguments)
{
    const pid_t pid = BenchSupport::spawn(tool, arguments);
    // The id is tested first, because waitpid() with 0 would wait for any child of the process
    // group.
    return pid > 0 && BenchSupport::succeeded(pid);
}

double ImportBenchmark::median(std::vector<double> values)
{
    return BenchSupport::median(std::move(values));
}

// Peak signal-to-noise ratio in decibels over red, green and blue; higher means more alike. If
// every channel is off by 2, the mean square is 4 and the result 42.1 dB; off by 3 it is 38.6,
// below the limit of 40.
double ImportBenchmark::psnr(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    // Copies of different sizes cannot be compared pixel by pixel; 0 makes them miss the limit.
    if (left.size() != right.size())
        return 0;
    double squares = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            // The shifts pick blue, green and red out of the pixel; the top byte is left out.
            for (int shift : { 0, 8, 16 }) {
                const int d = int((l[x] >> shift) & 0xFF) - int((r[x] >> shift) & 0xFF);
                squares += d * d;
            }
        }
    }
    const double mse = squares / (3.0 * left.width() * left.height());
    // Identical copies would divide by zero, so they get infinity, which passes any lower limit.
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

// Rounds interleave the pipelines, so that a busy moment of the machine
// falls on all of them alike; one warm-up run each is not counted.
void ImportBenchmark::measure(std::vector<Pipeline>& pipelines) const
{
    for (Pipeline& pipeline : pipelines)
        pipeline.once();
    for (int round = 0; round < m_rounds; ++round) {
        for (Pipeline& pipeline : pipelines) {
            QElapsedTimer timer;
            timer.start();
            // A failed round leaves no time behind, since a tool that gives up early would look
            // fast.
            if (pipeline.once())
                pipeline.millis.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
}

int ImportBenchmark::run()
{
    QTextStream out(stdout);
    writePhoto();
    // The result is a full path, as spawn() needs, or empty when the tool is not installed; its
    // pipeline then fails every round.
    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    const QString vips = QStandardPaths::findExecutable("vipsthumbnail");
    const QString thumbnail = m_dir.filePath("thumbnail.ppm");
    const QSize plainSize = plainCopy().size();
    const QString vipsSize = QString("%1x%2").arg(plainSize.width()).arg(plainSize.height());

    // The order matters: the ratios below pick the import, the plain decode and djpeg by their
    // index.
    std::vector<Pipeline> pipelines {
        { "plain decode + smooth scale", [this] { return !plainCopy().isNull(); }, {} },
        { "import (LocPictureForm)", [this] { return !importCopy().isNull(); }, {} },
        { "djpeg -scale 1/4",
            [&] {
                // A quarter of 4000 x 3000 is 1000 x 750, still larger than the copy; an eighth,
                // 500 x 375, would be too small. Output to /dev/null keeps the disk out of the
                // time.
                return runTool(djpeg, { "-scale", "1/4", "-outfile", "/dev/null", m_photo });
            },
            {} },
        { "vipsthumbnail " + vipsSize,
            [&] {
                return runTool(vips, { m_photo, "-s", vipsSize, "-o", thumbnail });
            },
            {} },
    };
    measure(pipelines);

    // Both copies are made again outside the timing, for the comparison of quality and size.
    const QImage plain = plainCopy();
    const QImage copy = importCopy();
    out << QString("photo %1 x %2, %3 bytes, JPEG quality %4; %5 rounds\n")
               .arg(PhotoSize.width())
               .arg(PhotoSize.height())
               .arg(QFileInfo(m_photo).size())
               .arg(PhotoQuality)
               .arg(m_rounds);
    for (const Pipeline& pipeline : pipelines) {
        if (pipeline.millis.empty())
            out << QString("%1 did not run (tool missing?)\n").arg(pipeline.name, -32);
        else
            out << QString("%1 median %2 ms\n").arg(pipeline.name, -32).arg(median(pipeline.millis), 8, 'f', 2);
    }
    const double importMs = median(pipelines[1].millis);
    const double plainRatio = importMs / median(pipelines[0].millis);
    // Without djpeg its median is NAN and so is this ratio, which fails its limit: the benchmark
    // cannot pass unless the tool is there.
    const double djpegRatio = importMs / median(pipelines[2].millis);
    const double quality = psnr(copy, plain);
    out << QString("import / plain  %1 (at most %2)\n").arg(plainRatio, 0, 'f', 3).arg(PlainRatioLimit);
    out << QString("import / djpeg  %1 (at most %2)\n").arg(djpegRatio, 0, 'f', 3).arg(DjpegRatioLimit);
    // The size from vipsthumbnail is shown for comparison only; no limit depends on that tool.
    out << QString("copy %1 x %2 (plain %3 x %4), vipsthumbnail %5 x %6\n")
               .arg(copy.width())
               .arg(copy.height())
               .arg(plain.width())
               .arg(plain.height())
               .arg(QImageReader(thumbnail).size().width())
               .arg(QImageReader(thumbnail).size().height());
    out << QString("PSNR copy against plain  %1 dB (at least %2)\n").arg(quality, 0, 'f', 2).arg(PsnrLimit);
    const bool largeImported = measureLarge(out);
    out.flush();
    const bool met = plainRatio <= PlainRatioLimit && djpegRatio <= DjpegRatioLimit && quality >= PsnrLimit
        && copy.size() == plain.size() && largeImported;
    return met ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least one round is run: "0" or a word that is no number gives 1.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : DefaultRounds;
    return ImportBenchmark(rounds).run();
}
