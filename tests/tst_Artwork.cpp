#include "support/TestSupport.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QPainter>
#include <QProcess>

// The committed icons and button images are the generator's output: a change
// to its drawing code that is not followed by a new run (or an image edited
// by hand) shows here.
class tst_Artwork : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, while init() and cleanup() enclose each of them.
    void initTestCase();
    void init();
    void cleanup();

    void generatorDrawsTheCommittedImages_data();
    void generatorDrawsTheCommittedImages();
    void generatorWritesNothingElse();
    void pngRowsAreUnfiltered();
    void twinsAreTheDrawingInFinerDetail_data();
    void twinsAreTheDrawingInFinerDetail();
    void applicationIconHasClearCorners();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

namespace {

// The macro comes from the build and names the source tree, where the committed files lie.
const QString SourceDir = RAVO_SOURCE_DIR;

// Every frame of an image file, in the file's order (an icon holds several).
QList<QImage> frames(const QString& path)
{
    // An unreadable file gives an empty list. A PNG gives one frame, since there is no next image
    // to jump to.
    QList<QImage> read;
    QImageReader reader(path);
    do {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        read.append(frame);
    } while (reader.jumpToNextImage());
    return read;
}

// Antialiased edges and text may land a few levels apart from one build of
// the toolkit or one font version to another; a moved shape, a changed
// colour or another word changes far more pixels by far more.
const int ChannelTolerance = 8;
// The share of pixels that may exceed the tolerance. An 800 x 800 image may have 1280 of them, a
// 25 x 25 button one, a 16 x 16 icon frame none.
const double StrayShare = 0.002;

// Empty when the two agree, else what differs.
QString difference(const QImage& drawnFrame, const QImage& committedFrame)
{
    // Sizes must agree before the loop, which reads both images at the same coordinates.
    if (drawnFrame.size() != committedFrame.size())
        return QString("size %1x%2, committed %3x%4")
            .arg(drawnFrame.width())
            .arg(drawnFrame.height())
            .arg(committedFrame.width())
            .arg(committedFrame.height());
    if (drawnFrame.hasAlphaChannel() != committedFrame.hasAlphaChannel())
        return "alpha channel";
    // One common format makes the channels comparable, whatever depth the files were stored in.
    const QImage drawn = drawnFrame.convertToFormat(QImage::Format_ARGB32);
    const QImage committed = committedFrame.convertToFormat(QImage::Format_ARGB32);
    int stray = 0;
    int largest = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = committed.pixel(x, y);
            // A pixel counts by its worst channel, alpha included. A distance of 8 still passes, 9
            // makes it stray.
            const int channel = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
            largest = qMax(largest, channel);
            if (channel > ChannelTolerance)
                ++stray;
        }
    }
    const int pixels = drawn.width() * drawn.height();
    if (stray <= StrayShare * pixels)
        return QString();
    return QString("%1 of %2 pixels differ by more than %3, by up to %4")
        .arg(stray)
        .arg(pixels)
        .arg(ChannelTolerance)
        .arg(largest);
}

// Flattened over white, so that an edge counts by how much of a pixel it
// covers; pixel for pixel, whatever ratio the reader gave an "@2x" file.
QImage onWhite(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(flat.rect(), image);
    return flat;
}

// The filter type in front of each row of an 8-bit RGB or RGBA PNG; empty
// when the file is none.
QList<int> rowFilters(const QString& path)
{
    // Walks through the file chunk by chunk, joins the compressed data, unpacks it and picks out
    // the first byte of each row.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return {};
    // QDataStream reads big-endian numbers by default, as PNG stores them. It shares the file's
    // position, so reads through the stream and through the file can alternate.
    QDataStream in(&file);
    quint32 width = 0;
    quint32 height = 0;
    int bytesPerPixel = 0;
    QByteArray stream;
    for (;;) {
        quint32 length = 0;
        in >> length;
        const QByteArray type = file.read(4);
        const QByteArray data = file.read(length);
        // Skips the chunk's checksum, which is not verified.
        file.read(4);
        // A file that ends inside a chunk is given up here, which also ends the loop when no IEND
        // follows.
        if (in.status() != QDataStream::Ok || type.size() != 4 || data.size() != int(length))
            return {};
        if (type == "IHDR") {
            QDataStream header(data);
            quint8 depth = 0;
            quint8 colourType = 0;
            header >> width >> height >> depth >> colourType;
            // Colour type 2 is RGB with three bytes per pixel and 6 is RGBA with four. Anything
            // else leaves 0 and is turned down after the loop.
            bytesPerPixel = depth != 8 ? 0 : colourType == 2 ? 3 : colourType == 6 ? 4 : 0;
        } else if (type == "IDAT") {
            // The IDAT chunks are pieces of one zlib stream, so they can be unpacked only after
            // joining.
            stream += data;
        } else if (type == "IEND") {
            break;
        }
    }
    // Each row is its filter byte plus the pixels. An RGBA image of 25 x 25 has 101 bytes per row
    // and 2525 in all.
    const quint32 rowBytes = 1 + width * bytesPerPixel;
    QByteArray sized;
    // qUncompress() expects the unpacked size as a big-endian 32-bit number in front of the zlib
    // data, and a PNG does not hold it there.
    QDataStream(&sized, QIODevice::WriteOnly) << quint32(rowBytes * height);
    const QByteArray rows = qUncompress(sized + stream);
    if (bytesPerPixel == 0 || rows.size() != qsizetype(rowBytes * height))
        return {};
    QList<int> filters;
    for (quint32 row = 0; row < height; ++row)
        filters.append(quint8(rows.at(row * rowBytes)));
    return filters;
}

}

void tst_Artwork::initTestCase()
{
    Q_INIT_RESOURCE(resources);
}

// The generator runs once per test function into a fresh folder.
void tst_Artwork::init()
{
    // QtTest calls init() before each data row too, so the image comparison starts the generator
    // anew for each of its 13 rows.
    m_work = std::make_unique<TempWorkDir>();
    QProcess generator;
    generator.start(RAVO_ARTWORK, { m_work->path() });
    // False after 60 seconds, and also when the program could not be started.
    QVERIFY(generator.waitForFinished(60000));
    QVERIFY2(generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0,
        generator.readAllStandardError().constData());
}

void tst_Artwork::cleanup()
{
    m_work.reset();
}

void tst_Artwork::generatorDrawsTheCommittedImages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("compiledIn");
    QTest::addColumn<QSize>("size");

    QTest::newRow("Lok.png") << "resources/images/Lok.png"
                             << ":/images/Lok.png" << QSize(800, 800);
    QTest::newRow("br-gruppe.png") << "resources/images/br-gruppe.png"
                                   << ":/images/br-gruppe.png" << QSize(50, 50);
    QTest::newRow("User.png") << "resources/images/User.png"
                              << ":/images/User.png" << QSize(50, 50);
    QTest::newRow("exit.png") << "resources/images/exit.png"
                              << ":/images/exit.png" << QSize(32, 32);
    QTest::newRow("nummer-suchen.png") << "resources/images/nummer-suchen.png"
                                       << ":/images/nummer-suchen.png" << QSize(32, 32);
    QTest::newRow("BGround.png") << "resources/images/BGround.png"
                                 << ":/images/BGround.png" << QSize(100, 67);
    QTest::newRow("gruppe.png") << "resources/images/gruppe.png"
                                << ":/images/gruppe.png" << QSize(300, 200);
    QTest::newRow("bestand.png") << "resources/images/bestand.png"
                                 << ":/images/bestand.png" << QSize(32, 32);
    QTest::newRow("statistics.png") << "resources/images/statistics.png"
                                    << ":/images/statistics.png" << QSize(32, 32);
    QTest::newRow("edit") << "images/Bearbeiten-Button.png"
                          << "" << QSize(25, 25);
    QTest::newRow("delete") << "images/Loeschen-Button.png"
                            << "" << QSize(25, 25);
    QTest::newRow("left arrow") << "images/leftArrow.png"
                                << "" << QSize(20, 100);
    QTest::newRow("right arrow") << "images/rightArrow.png"
                                 << "" << QSize(20, 100);
    QTest::newRow("count badge") << "images/lokCount.png"
                                 << "" << QSize(38, 22);
    QTest::newRow("back, with text") << "images/backArrow.png"
                                     << "" << QSize(100, 40);
    QTest::newRow("more, with text") << "images/more.png"
                                     << "" << QSize(100, 40);
    QTest::newRow("edit, twice the pixels") << "images/Bearbeiten-Button@2x.png"
                                            << "" << QSize(50, 50);
    QTest::newRow("delete, twice the pixels") << "images/Loeschen-Button@2x.png"
                                              << "" << QSize(50, 50);
    QTest::newRow("left arrow, twice the pixels") << "images/leftArrow@2x.png"
                                                  << "" << QSize(40, 200);
    QTest::newRow("right arrow, twice the pixels") << "images/rightArrow@2x.png"
                                                   << "" << QSize(40, 200);
    QTest::newRow("count badge, twice the pixels") << "images/lokCount@2x.png"
                                                   << "" << QSize(76, 44);
    QTest::newRow("back, twice the pixels") << "images/backArrow@2x.png"
                                            << "" << QSize(200, 80);
    QTest::newRow("more, twice the pixels") << "images/more@2x.png"
                                            << "" << QSize(200, 80);
    QTest::newRow("Lok.ico, 16 px frame first") << "Lok.ico"
                                                << "" << QSize(16, 16);
}

void tst_Artwork::generatorDrawsTheCommittedImages()
{
    QFETCH(QString, path);
    QFETCH(QString, compiledIn);
    QFETCH(QSize, size);

    const QList<QImage> drawn = frames(m_work->path() + "/" + path);
    QVERIFY2(!drawn.isEmpty(), qPrintable(path));
    QCOMPARE(drawn.first().size(), size);
    // The compiled-in copy is checked beside the file, so a resource that differs from the source
    // tree is noticed as well.
    QStringList committed = { SourceDir + "/" + path };
    if (!compiledIn.isEmpty())
        committed.append(compiledIn);
    for (const QString& copy : committed) {
        const QList<QImage> kept = frames(copy);
        // Equal frame counts are required first, since the loop uses one index for both lists.
        QCOMPARE(kept.size(), drawn.size());
        for (int i = 0; i < drawn.size(); ++i) {
            const QString differs = difference(drawn.at(i), kept.at(i));
            QVERIFY2(differs.isEmpty(), qPrintable(QString("%1 frame %2: %3").arg(copy).arg(i).arg(differs)));
        }
    }
}

void tst_Artwork::generatorWritesNothingElse()
{
    QStringList written;
    for (QDirIterator it(m_work->path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        written.append(QDir(m_work->path()).relativeFilePath(it.next()));
    written.sort();
    QCOMPARE(written,
        QStringList({ "Lok.ico", "images/Bearbeiten-Button.png", "images/Bearbeiten-Button@2x.png",
            "images/Loeschen-Button.png", "images/Loeschen-Button@2x.png", "images/backArrow.png",
            "images/backArrow@2x.png", "images/leftArrow.png", "images/leftArrow@2x.png", "images/lokCount.png",
            "images/lokCount@2x.png", "images/more.png", "images/more@2x.png", "images/rightArrow.png",
            "images/rightArrow@2x.png", "resources/images/BGround.png", "resources/images/Lok.png",
            "resources/images/User.png", "resources/images/bestand.png", "resources/images/br-gruppe.png",
            "resources/images/exit.png", "resources/images/fototag.png", "resources/images/gruppe.png",
            "resources/images/nummer-suchen.png", "resources/images/statistics.png" }));
}

// The window icon is decoded at every start; unfiltered rows decode in half
// the time of the filters libpng picks. Every PNG, generated and committed,
// is written that way.
void tst_Artwork::pngRowsAreUnfiltered()
{
    int checked = 0;
    // The pattern leaves out Lok.ico. Each PNG found leads to its committed counterpart at the
    // same relative path.
    for (QDirIterator it(m_work->path(), { "*.png" }, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString generated = it.next();
        const QString committed = SourceDir + "/" + QDir(m_work->path()).relativeFilePath(generated);
        for (const QString& path : { generated, committed }) {
            const QList<int> filters = rowFilters(path);
            QVERIFY2(!filters.isEmpty(), qPrintable(path));
            // Filter type 0 means that a row is stored as it is; a single other value in the list
            // fails the file.
            QVERIFY2(filters == QList<int>(filters.size(), 0), qPrintable(path));
            ++checked;
        }
    }
    // Without a PNG the loop would not run and nothing would have been checked.
    QVERIFY2(checked > 0, "the generator wrote no PNG");
}

void tst_Artwork::twinsAreTheDrawingInFinerDetail_data()
{
    QTest::addColumn<QString>("stem");
    for (const char* stem :
        { "Bearbeiten-Button", "Loeschen-Button", "leftArrow", "rightArrow", "lokCount", "backArrow", "more" })
        QTest::newRow(stem) << QString(stem);
}

// A high-density screen shows the twin in place of the image: reduced to
// the image's pixels it is the same picture (another button's is off by 25
// levels and more), yet it holds detail that the image enlarged, which would
// be off by nothing, lacks.
void tst_Artwork::twinsAreTheDrawingInFinerDetail()
{
    QFETCH(QString, stem);
    const QImage image(SourceDir + "/images/" + stem + ".png");
    const QImage twin(SourceDir + "/images/" + stem + "@2x.png");
    QCOMPARE(twin.size(), image.size() * 2);
    const double reduced = TestSupport::meanDifference(
        onWhite(twin.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), onWhite(image));
    QVERIFY2(reduced < 10, qPrintable(QString("%1 off the image").arg(reduced)));
    for (const Qt::TransformationMode mode : { Qt::FastTransformation, Qt::SmoothTransformation }) {
        const double enlarged = TestSupport::meanDifference(
            onWhite(twin), onWhite(image.scaled(twin.size(), Qt::IgnoreAspectRatio, mode)));
        QVERIFY2(enlarged > 1.5, qPrintable(QString("%1 off the enlarged image").arg(enlarged)));
    }
}

// Docks and menus draw the icon on dark panels too: outside the rounded tile
// it is clear, inside it is solid.
void tst_Artwork::applicationIconHasClearCorners()
{
    for (const QString& path : { SourceDir + "/resources/images/Lok.png", QString(":/images/Lok.png") }) {
        const QImage icon(path);
        QVERIFY2(!icon.isNull(), qPrintable(path));
        const int last = icon.width() - 1;
        for (const QPoint& corner : { QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last) })
            QVERIFY2(qAlpha(icon.pixel(corner)) == 0, qPrintable(path));
        QCOMPARE(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 255);
    }
}

QTEST_MAIN(tst_Artwork)
#include "tst_Artwork.moc"
