#include "pictures/ImageFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace ImageFile {

namespace {

const std::initializer_list<const char*> PhotoFormats = { "png", "jpeg" };
// An icon file may also be a plain PNG.
const std::initializer_list<const char*> IconFormats = { "ico", "png" };
// Windows icons hold a handful of sizes; a file claiming thousands only
// costs decoding time.
const int MaxIconImages = 16;
const qint64 LimitBytes = qint64(AllocationLimitMB) << 20;
// libjpeg reads every block of the source even when it scales while
// decoding, so the source's size bounds the time: 16384 x 16384, more
// than any camera gives.
const qint64 MaxJpegSourcePixels = qint64(16384) * 16384;
// The whole file is read into memory before it is decoded. No PNG or JPEG
// photo of a camera or scanner comes near this; a larger file named as one
// is refused before it is read.
const qint64 MaxFileBytes = qint64(2) * AllocationLimitMB * 1024 * 1024;
// A progressive JPEG is decoded scan by scan over the whole image;
// encoders write about ten scans, a hostile file thousands of empty ones.
const int MaxJpegScans = 32;
// libjpeg keeps 64 coefficients of 2 bytes per block of a progressive or
// multi-scan image.
const int CoefficientBytesPerBlock = 128;

// What one decode may cost: the pixels of the picture in the file, the
// bytes of each image the toolkit allocates for it, and the bytes of
// libjpeg's whole-image buffer.
struct Limits {
    qint64 sourcePixels;
    qint64 decodedBytes;
    qint64 coefficientBytes;
};
const Limits ReadLimits { MaxJpegSourcePixels, LimitBytes, LimitBytes };
// A chosen photo at 16 bits per channel if its file has them, and the
// coefficients of three components at full resolution, which covers the
// sampling of every camera and image editor.
const Limits PhotoLimits { MaxPhotoPixels, MaxPhotoPixels * 8, MaxPhotoPixels / 64 * 3 * CoefficientBytesPerBlock };

// True when the reader found one of formats in the data; the toolkit's
// allocation limit, the largest any read allows, is in force before any
// decoder runs. Each read checks its own limits before it decodes.
bool startReader(QImageReader& reader, std::initializer_list<const char*> formats)
{
    // The limit is one value for the whole process and tiles are decoded on
    // several threads: set once, before the first decoder runs.
    static const bool limited
        = (QImageReader::setAllocationLimit(int((PhotoLimits.decodedBytes + (1 << 20) - 1) >> 20)), true);
    Q_UNUSED(limited);
    if (!reader.canRead())
        return false;
    const QByteArray format = reader.format();
    for (const char* allowed : formats) {
        if (format == allowed)
            return true;
    }
    return false;
}

// The photo format that the first bytes announce, as the toolkit's own
// readers recognise it: PNG's signature or JPEG's start-of-image marker;
// empty for anything else. A reader told the format does not ask every
// image plugin whether it knows the data, which would load each one.
QByteArray photoFormat(QIODevice* device)
{
    const QByteArray head = device->peek(8);
    if (head == QByteArray("\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (head.startsWith("\xFF\xD8"))
        return "jpeg";
    return QByteArray();
}

// Reads only the format photoFormat() finds; for none, it reads nothing.
void readAsPhoto(QImageReader& reader, QIODevice* device)
{
    reader.setDevice(device);
    reader.setFormat(photoFormat(device));
    reader.setAutoDetectImageFormat(false);
}

// A camera stores a portrait photo sideways and says in its Exif orientation
// how to turn it; every size this file hands out is of the upright picture.
bool turnsSideways(QImageReader& reader)
{
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

QSize uprightSize(QImageReader& reader)
{
    const QSize stored = reader.size();
    return turnsSideways(reader) ? stored.transposed() : stored;
}

// The depth the toolkit decodes the file at, and at least 32 bits per
// pixel, to which scaling converts.
int decodedBits(QImageReader& reader)
{
    return qMax(32, int(QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel()));
}

bool fitsLimit(const QSize& size, int bitsPerPixel, const Limits& limits)
{
    return qint64(size.width()) * size.height() * bitsPerPixel / 8 <= limits.decodedBytes;
}

// What the markers of a JPEG tell about its decoding, found by walking
// them as libjpeg does: segments with a length field are skipped whole;
// entropy-coded data after a start-of-scan is searched for the next marker
// that is neither a stuffed 0xFF nor a restart marker.
struct JpegLayout {
    bool complete = false;
    bool progressive = false;
    int scans = 0;
    qint64 pixels = 0;
    qint64 blocks = 0;
};

bool isFrameMarker(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The frame header at segment (its length field first); blocks rounded up
// to whole MCUs, as libjpeg allocates them. False for sampling factors
// libjpeg refuses.
bool readFrame(const uchar* segment, qsizetype length, uchar marker, JpegLayout& layout)
{
    if (length < 8)
        return false;
    const int height = (segment[3] << 8) | segment[4];
    const int width = (segment[5] << 8) | segment[6];
    const int components = segment[7];
    if (components == 0 || length < 8 + 3 * components)
        return false;
    int maxH = 1;
    int maxV = 1;
    for (int c = 0; c < components; ++c) {
        const int h = segment[9 + 3 * c] >> 4;
        const int v = segment[9 + 3 * c] & 0x0F;
        if (h < 1 || h > 4 || v < 1 || v > 4)
            return false;
        maxH = qMax(maxH, h);
        maxV = qMax(maxV, v);
    }
    const qint64 mcusAcross = (width + 8 * maxH - 1) / (8 * maxH);
    const qint64 mcusDown = (height + 8 * maxV - 1) / (8 * maxV);
    for (int c = 0; c < components; ++c)
        layout.blocks += mcusAcross * (segment[9 + 3 * c] >> 4) * mcusDown * (segment[9 + 3 * c] & 0x0F);
    layout.pixels = qint64(width) * height;
    layout.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    return true;
}

JpegLayout jpegLayout(const QByteArray& data)
{
    JpegLayout layout;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype end = data.size();
    qsizetype at = 2;
    bool inScan = false;
    bool framed = false;
    while (at < end) {
        if (inScan) {
            const void* next = std::memchr(bytes + at, 0xFF, size_t(end - at));
            if (!next)
                return layout;
            at = static_cast<const uchar*>(next) - bytes;
        }
        if (bytes[at] != 0xFF)
            return layout;
        while (at < end && bytes[at] == 0xFF)
            ++at;
        if (at >= end)
            return layout;
        const uchar marker = bytes[at++];
        if (marker == 0xD9) {
            layout.complete = framed;
            return layout;
        }
        const bool standalone = marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
        if (standalone)
            continue;
        if (at + 2 > end)
            return layout;
        const qsizetype length = (bytes[at] << 8) | bytes[at + 1];
        if (isFrameMarker(marker) && !framed) {
            if (at + length > end || !readFrame(bytes + at, length, marker, layout))
                return layout;
            framed = true;
        }
        at += length;
        inScan = marker == 0xDA;
        layout.scans += inScan;
    }
    return layout;
}

// Refuses what would make libjpeg allocate or work without bound, and a
// JPEG cut off before its end marker, which libjpeg would only warn about
// and fill with grey.
bool isDecodableJpeg(const QByteArray& data, const Limits& limits)
{
    const JpegLayout layout = jpegLayout(data);
    if (!layout.complete || layout.scans > MaxJpegScans || layout.pixels > limits.sourcePixels)
        return false;
    const bool wholeImageBuffered = layout.progressive || layout.scans > 1;
    return !wholeImageBuffered || layout.blocks * CoefficientBytesPerBlock <= limits.coefficientBytes;
}

std::function<void(const QString&)>& beforeReadHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// Only a regular file is an image file. O_NONBLOCK keeps open() from
// waiting for a writer when the path names a named pipe; on a regular file
// it changes nothing. A resource path (":/...") is left to QFile.
bool openImageFile(const QString& path, QFile& file)
{
    if (path.startsWith(':')) {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// The file's bytes, read with ordinary reads: a block the disk cannot
// deliver is a read error here, where a memory map would end the process
// with SIGBUS. A file that shrinks while it is read is unreadable too.
bool readContents(const QString& path, QByteArray& contents)
{
    QFile file;
    if (!openImageFile(path, file))
        return false;
    const qint64 size = file.size();
    if (size > MaxFileBytes)
        return false;
    if (beforeReadHook())
        beforeReadHook()(path);
    contents = file.read(size);
    return file.error() == QFileDevice::NoError && contents.size() == size;
}

// libjpeg scales by M/8 while decoding. Asking for the rounded-down size
// makes the toolkit's JPEG reader pick exactly this M.
QSize jpegReduction(const QSize& source, const QSize& least)
{
    for (int eighths = 1; eighths < 8; ++eighths) {
        const QSize reduced(source.width() * eighths / 8, source.height() * eighths / 8);
        if (reduced.width() >= least.width() && reduced.height() >= least.height())
            return reduced;
    }
    return source;
}

// The one decode: scaleFor(isJpeg, source size) gives the size the decoder
// is asked for, or an invalid size for none.
QImage decode(const QByteArray& data, const Limits& limits, const std::function<QSize(bool, const QSize&)>& scaleFor,
    QSize* sourceSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    readAsPhoto(reader, &buffer);
    reader.setAutoTransform(true);
    if (!startReader(reader, PhotoFormats))
        return QImage();
    const bool turned = turnsSideways(reader);
    const QSize source = uprightSize(reader);
    const bool jpeg = reader.format() == "jpeg";
    if (source.isEmpty())
        return QImage();
    if (sourceSize)
        *sourceSize = source;
    if (qint64(source.width()) * source.height() > limits.sourcePixels || (jpeg && !isDecodableJpeg(data, limits)))
        return QImage();
    const QSize scaled = scaleFor(jpeg, source);
    // The toolkit scales other formats after a full decode, with an
    // allocation of its own.
    const QSize decoded = jpeg && scaled.isValid() ? scaled : source;
    const int bits = decodedBits(reader);
    if (!fitsLimit(decoded, bits, limits) || (scaled.isValid() && !fitsLimit(scaled, bits, limits)))
        return QImage();
    // The decoder scales the stored picture; it is turned afterwards.
    if (scaled.isValid())
        reader.setScaledSize(turned ? scaled.transposed() : scaled);
    return reader.read();
}

QImage readData(const QByteArray& data, const QSize& scaledSize)
{
    return decode(
        data, ReadLimits, [scaledSize](bool, const QSize&) { return scaledSize; }, nullptr);
}

QImage readReducedData(const QByteArray& data, const Limits& limits,
    const std::function<QSize(const QSize&)>& leastSizeFor, QSize* sourceSize)
{
    const auto reduction = [&leastSizeFor](bool jpeg, const QSize& source) {
        return jpeg ? jpegReduction(source, leastSizeFor(source)) : QSize();
    };
    return decode(data, limits, reduction, sourceSize);
}

}

QSize pixelSize(double width, double height)
{
    return QSize(qMax(1, qRound(width)), qMax(1, qRound(height)));
}

QSize size(const QString& path)
{
    QFile file;
    if (!openImageFile(path, file))
        return QSize();
    return size(&file);
}

QSize size(QIODevice* device)
{
    QImageReader reader;
    readAsPhoto(reader, device);
    if (!startReader(reader, PhotoFormats))
        return QSize();
    return uprightSize(reader);
}

QImage read(const QString& path, const QSize& scaledSize)
{
    QByteArray contents;
    if (!readContents(path, contents))
        return QImage();
    return readData(contents, scaledSize);
}

QImage read(QIODevice* device, const QSize& scaledSize)
{
    return readData(device->readAll(), scaledSize);
}

QImage readReduced(const QString& path, const std::function<QSize(const QSize&)>& leastSizeFor, QSize* sourceSize)
{
    QByteArray contents;
    if (!readContents(path, contents))
        return QImage();
    return readReducedData(contents, ReadLimits, leastSizeFor, sourceSize);
}

QImage readReduced(QIODevice* device, const std::function<QSize(const QSize&)>& leastSizeFor, QSize* sourceSize)
{
    return readReducedData(device->readAll(), ReadLimits, leastSizeFor, sourceSize);
}

QImage readPhoto(const QString& path, const std::function<QSize(const QSize&)>& leastSizeFor, QSize* sourceSize)
{
    QByteArray contents;
    if (!readContents(path, contents))
        return QImage();
    return readReducedData(contents, PhotoLimits, leastSizeFor, sourceSize);
}

bool isTooLargePhoto(const QSize& size)
{
    return qint64(size.width()) * size.height() > MaxPhotoPixels;
}

QIcon icon(const QString& path)
{
    QFile file;
    if (!openImageFile(path, file))
        return QIcon();
    return icon(&file);
}

QByteArray photoFormat(const QString& path)
{
    QFile file;
    return openImageFile(path, file) ? photoFormat(&file) : QByteArray();
}

bool isImageFile(const QString& path)
{
    QFile file;
    return openImageFile(path, file);
}

void setBeforeReadHook(const std::function<void(const QString& path)>& hook)
{
    beforeReadHook() = hook;
}

QIcon icon(QIODevice* device)
{
    QImageReader reader(device);
    QIcon result;
    if (!startReader(reader, IconFormats))
        return result;
    for (int index = 0; index < MaxIconImages; ++index) {
        if (!fitsLimit(reader.size(), 32, ReadLimits))
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            result.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage())
            break;
    }
    return result;
}

}
