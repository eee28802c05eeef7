#include "storage/ImageFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

#include <cstring>
#include <initializer_list>

namespace ImageFile {

namespace {

const std::initializer_list<const char*> PhotoFormats = {"png", "jpeg"};
// An icon file may also be a plain PNG.
const std::initializer_list<const char*> IconFormats = {"ico", "png"};
// Windows icons hold a handful of sizes; a file claiming thousands only
// costs decoding time.
const int MaxIconImages = 16;

// True when the reader found one of formats in the data; the allocation
// limit is in force before any decoder runs.
bool startReader(QImageReader& reader, std::initializer_list<const char*> formats)
{
    QImageReader::setAllocationLimit(AllocationLimitMB);
    if (!reader.canRead())
        return false;
    const QByteArray format = reader.format();
    for (const char* allowed : formats) {
        if (format == allowed)
            return true;
    }
    return false;
}

}

QSize size(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize();
    return size(&file);
}

QSize size(QIODevice* device)
{
    QImageReader reader(device);
    if (!startReader(reader, PhotoFormats))
        return QSize();
    return reader.size();
}

QImage read(const QString& path, const QSize& scaledSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return read(&file, scaledSize);
}

QImage read(QIODevice* device, const QSize& scaledSize)
{
    QImageReader reader(device);
    if (!startReader(reader, PhotoFormats))
        return QImage();
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    return reader.read();
}

// libjpeg scales by M/8 while decoding. Asking for the rounded-down size
// makes the toolkit's JPEG reader pick exactly this M.
static QSize jpegReduction(const QSize& source, const QSize& least)
{
    for (int eighths = 1; eighths < 8; ++eighths) {
        const QSize reduced(source.width() * eighths / 8, source.height() * eighths / 8);
        if (reduced.width() >= least.width() && reduced.height() >= least.height())
            return reduced;
    }
    return source;
}

// Segments with a length field are skipped whole; entropy-coded data after
// a start-of-scan is searched for the next marker that is neither a
// stuffed 0xFF nor a restart marker.
static bool isCompleteJpeg(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype end = data.size();
    qsizetype at = 2;
    bool inScan = false;
    while (at < end) {
        if (inScan) {
            const void* next = std::memchr(bytes + at, 0xFF, size_t(end - at));
            if (!next)
                return false;
            at = static_cast<const uchar*>(next) - bytes;
        }
        if (bytes[at] != 0xFF)
            return false;
        while (at < end && bytes[at] == 0xFF)
            ++at;
        if (at >= end)
            return false;
        const uchar marker = bytes[at++];
        if (marker == 0xD9)
            return true;
        const bool standalone = marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
        if (standalone)
            continue;
        if (at + 2 > end)
            return false;
        at += (bytes[at] << 8) | bytes[at + 1];
        inScan = marker == 0xDA;
    }
    return false;
}

QImage readReduced(const QString& path, const std::function<QSize(const QSize&)>& leastSizeFor, QSize* sourceSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return QImage();
    // Mapped, so that the end-marker check and the decoder share one read
    // of the file.
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return QImage();
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
    return readReduced(data, leastSizeFor, sourceSize);
}

QImage readReduced(const QByteArray& data, const std::function<QSize(const QSize&)>& leastSizeFor, QSize* sourceSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!startReader(reader, PhotoFormats))
        return QImage();
    const QSize source = reader.size();
    if (source.isEmpty())
        return QImage();
    if (reader.format() == "jpeg") {
        if (!isCompleteJpeg(data))
            return QImage();
        reader.setScaledSize(jpegReduction(source, leastSizeFor(source)));
    }
    if (sourceSize)
        *sourceSize = source;
    return reader.read();
}

QIcon icon(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    return icon(&file);
}

QIcon icon(QIODevice* device)
{
    QImageReader reader(device);
    QIcon result;
    if (!startReader(reader, IconFormats))
        return result;
    for (int index = 0; index < MaxIconImages; ++index) {
        const QImage image = reader.read();
        if (!image.isNull())
            result.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage())
            break;
    }
    return result;
}

}
