#include "storage/ImageFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstring>

namespace ImageFile {

static void applyLimits()
{
    QImageReader::setAllocationLimit(AllocationLimitMB);
}

QSize size(const QString& path)
{
    applyLimits();
    QImageReader reader(path);
    if (!reader.canRead())
        return QSize();
    return reader.size();
}

QImage read(const QString& path, const QSize& scaledSize)
{
    applyLimits();
    QImageReader reader(path);
    if (!reader.canRead())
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
    applyLimits();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return QImage();
    // Mapped, so that the end-marker check and the decoder share one read
    // of the file.
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return QImage();
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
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

}
