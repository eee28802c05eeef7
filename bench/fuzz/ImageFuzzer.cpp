// Feeds one input through every way the program reads an image: the
// ImageFile functions on memory, and the readers of the scene and the forms
// on a file, each followed by the scaling its caller does with the sizes
// it computes from hostile headers.

#include "pictures/ImageFile.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/scene/PictureItem.h"
#include "ui/scene/TilePicture.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

namespace {

const int TileTop = 80;
const int EntryId = 1;
// The entry and group form previews fit the longest side to 400.
const int FormPreviewBound = 400;

// The directory is made at the first call and lasts as long as the process, so each input
// overwrites the same file instead of adding another.
QString copyPath()
{
    static QTemporaryDir dir(QDir::tempPath() + "/ravo-fuzz-XXXXXX");
    return dir.filePath("copy.img");
}

// Both path fields name the same file, so a reader gets the input whichever it picks. The stored
// height and width are 0 and tell nothing about the picture.
QSqlRecord pictureRecord(const QString& path)
{
    QSqlRecord record;
    for (const char* name : { "pictAuxPath", "pictOrigPath" }) {
        QSqlField field(name, QMetaType(QMetaType::QString));
        field.setValue(path);
        record.append(field);
    }
    for (const char* name : { "pictHeight", "pictWidth" }) {
        QSqlField field(name, QMetaType(QMetaType::Int));
        field.setValue(0);
        record.append(field);
    }
    return record;
}

// A caller's result outside the bounds it promises is a finding as well.
void require(bool condition, const char* what)
{
    // qFatal() aborts the process, which the fuzzer records as a crash together with the input
    // that caused it.
    if (!condition)
        qFatal("broken promise: %s", what);
}

bool within(const QImage& image, int width, int height)
{
    // A null image measures 0 x 0 and passes, so callers that need a picture test isNull() as
    // well.
    return image.width() <= width && image.height() <= height;
}

// A fresh device over the input for each reading function.
struct Input : QBuffer {
    // The data must be set before opening, as QBuffer ignores setData() while it is open. A new
    // device also starts at position 0, wherever the previous reader stopped.
    explicit Input(const QByteArray& data)
    {
        setData(data);
        open(QIODevice::ReadOnly);
    }
};

void readMemory(const QByteArray& data)
{
    Input sizeInput(data);
    const QSize header = ImageFile::size(&sizeInput);

    Input fullInput(data);
    const QImage full = ImageFile::read(&fullInput);
    if (!full.isNull()) {
        // Extreme shapes matter here: 4000 x 1 fitted to 400 would be 0.1 high, and scaling to a
        // side of 0 gives a null image, which the check below reports.
        const auto preview = LocPictureForm::fitSize(full.width(), full.height(), FormPreviewBound, FormPreviewBound);
        const QImage shown = full.scaled(
            ImageFile::pixelSize(preview.first, preview.second), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        require(!shown.isNull() && within(shown, FormPreviewBound, FormPreviewBound), "form preview within 400 x 400");
    }

    if (header.isValid()) {
        Input scaledInput(data);
        // Adding 1 keeps both sides above zero: a 1 x 1 header asks for 1 x 1, a 300 x 200 one for
        // 101 x 67.
        const QSize wanted(header.width() / 3 + 1, header.height() / 3 + 1);
        const QImage scaled = ImageFile::read(&scaledInput, wanted);
        // Null is allowed, because a header can be readable while the data after it is broken; a
        // picture of another size is not.
        require(scaled.isNull() || scaled.size() == wanted, "scaled read at the size asked for");
    }

    // The import's copy and preview, from one reduced decode.
    QSize source;
    const auto copyBounds = [](const QSize& size) {
        const auto fitted = LocPictureForm::fitSize(size.width(), size.height(), 750, 500);
        return ImageFile::pixelSize(fitted.first, fitted.second);
    };
    Input reducedInput(data);
    const QImage reduced = ImageFile::readReduced(&reducedInput, copyBounds, &source);
    if (!reduced.isNull()) {
        // The bounds come from source, the size readReduced() reports, and not from the reduced
        // image, whose own size depends on the decode.
        const QImage copy = reduced.scaled(copyBounds(source), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
        require(!copy.isNull() && within(copy, 750, 500), "import copy within 750 x 500");
        const auto shown = LocPictureForm::fitSize(source.width(), source.height(), 390, 260);
        const QImage preview = reduced.scaled(
            ImageFile::pixelSize(shown.first, shown.second), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        require(!preview.isNull() && within(preview, 390, 260), "import preview within 390 x 260");
    }

    Input iconInput(data);
    (void)ImageFile::icon(&iconInput);
}

void readFile(const QByteArray& data)
{
    const QString path = copyPath();
    QFile file(path);
    // Truncating removes the tail of a longer earlier input, and a short write stops the run,
    // since the readers would otherwise judge different bytes than readMemory() did.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes the buffered bytes, so that the readers opening the path below see the
    // complete input.
    file.close();
    // These two plain reads are the yardstick for the checks below: the scene loader is held to
    // the full read, the group icon to the reduced one.
    const bool decodes = !ImageFile::read(path).isNull();
    const bool decodesReduced = !ImageFile::readReduced(path, [](const QSize&) { return QSize(1, 1); }).isNull();

    const QSqlRecord record = pictureRecord(path);
    QGraphicsScene scene;
    const QList<TilePicture*> tiles = TilePicture::makeTilePictures({ record, record, record }, TileTop, EntryId);
    for (TilePicture* tile : tiles) {
        tile->place(&scene, EntryId);
        require(within(tile->scaledImage(), 300, 300), "tile photo within its column");
        require(tile->width() == 0 || !tile->scaledImage().isNull(), "a decoded tile photo shows");
    }
    // The tiles are deleted while the scene still exists; it goes only at the end of the function.
    qDeleteAll(tiles);

    PictureItem groupButton(EntryId, path, nullptr);
    groupButton.loadIcon();
    // This fails in both directions: when a picture decodes but has no icon, and when an icon
    // appears although nothing decoded.
    require(groupButton.icon().isNull() != decodesReduced, "a group picture that decodes has an icon");

    LocPictureForm loader;
    const QImage loaded = loader.loadPicture(record);
    require(within(loaded, 750, 600), "scene loader within 750 x 600");
    require(loaded.isNull() != decodes, "the scene loader shows what decodes");
}

// Decoders warn at every broken input; only the harness's own fatal
// messages are worth reading.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Printing is enough, because Qt itself aborts after a fatal message once the handler returns.
    if (type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

}

// libFuzzer calls this once before the first input. The platform must be set before the
// application object exists, and the handler comes first so that it also covers the application's
// start.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The array only points at the fuzzer's bytes without copying them, so nothing may hold on to
    // it after this call returns.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    readMemory(data);
    readFile(data);
    return 0;
}
