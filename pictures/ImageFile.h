#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QIODevice;

// Every image the program reads from disk goes through here, so that a
// hostile or broken file meets one set of limits. Photos and buttons are
// PNG or JPEG; whatever else the toolkit could decode is refused. Each
// function takes a path or an open device. A path must name a regular
// file: a named pipe, a device or a folder is refused at once, without
// waiting. Files are read with ordinary reads, so a disk that cannot
// deliver a block makes the file unreadable instead of ending the process.
// A photo whose Exif orientation says to turn it comes upright, and every
// size below is that of the upright picture.
namespace ImageFile {

// Upper bound for one decoded image of every read but readPhoto(), in
// megabytes, counted at the file's depth and at least 32 bits per pixel,
// since scaling converts to that: 8192 x 8192 pixels, a PNG photo of a
// 64-megapixel camera. JPEG photos are decoded reduced, so a larger
// camera's JPEG still fits. A JPEG is also
// refused when libjpeg itself would need more than this for its
// coefficients, or more than 32 scans or 16384 x 16384 pixels of work.
inline constexpr int AllocationLimitMB = 256;

// The largest photo readPhoto() takes, whatever its format and depth. A
// PNG cannot be decoded reduced: one this large takes 400 MB decoded, 800
// MB at 16 bits per channel.
inline constexpr qint64 MaxPhotoPixels = 100'000'000;

// The size stored in the file's header, without decoding; invalid when the
// file cannot be read as an image.
QSize size(const QString& path);
QSize size(QIODevice* device);

// Decodes the file; with a valid scaledSize the decoder scales while it
// reads (for JPEG in the DCT domain), which is much cheaper than a full
// decode. Null when the file cannot be read, exceeds the limits above, or is
// a JPEG cut off before its end marker (libjpeg would only warn and fill
// the missing part with grey).
QImage read(const QString& path, const QSize& scaledSize = QSize());
QImage read(QIODevice* device, const QSize& scaledSize = QSize());

// Opens and decodes the file once. A JPEG is decoded at the smallest of
// libjpeg's M/8 reductions that still covers leastSizeFor(size in the
// header), so the caller scales the rest itself; other formats come at
// full size. Null when read() would give null. sourceSize, when given,
// receives the size in the header.
QImage readReduced(
    const QString& path, const std::function<QSize(const QSize&)>& leastSizeFor, QSize* sourceSize = nullptr);
QImage readReduced(
    QIODevice* device, const std::function<QSize(const QSize&)>& leastSizeFor, QSize* sourceSize = nullptr);

// A photo the user chooses for the collection, decoded as readReduced()
// does but within MaxPhotoPixels instead of the bounds above. sourceSize,
// when given, receives the size in the header whenever the header can be
// read, also for a photo refused as too large.
QImage readPhoto(
    const QString& path, const std::function<QSize(const QSize&)>& leastSizeFor, QSize* sourceSize = nullptr);

// True for a size beyond what readPhoto() takes.
bool isTooLargePhoto(const QSize& size);

// A window icon with every size an ICO (or PNG) file holds; null when the
// file cannot be read.
QIcon icon(const QString& path);
QIcon icon(QIODevice* device);

// "jpeg" or "png" as the file's first bytes announce it, for a regular file
// that opens for reading; empty for anything else.
QByteArray photoFormat(const QString& path);

// True for a regular file that opens for reading.
bool isImageFile(const QString& path);

// For tests: runs with the path between the size check of a file and the
// reading of its bytes, where a file may shrink under the reader.
void setBeforeReadHook(const std::function<void(const QString& path)>& hook);

// A fitted size in whole pixels, at least one each way, so that a sliver
// of a picture still shows instead of scaling to a null image.
QSize pixelSize(double width, double height);

}
