#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Every image the program reads from disk goes through here, so that a
// hostile or broken file meets one set of limits.
namespace ImageFile {

// Upper bound for one decoded image, in megabytes.
inline constexpr int AllocationLimitMB = 256;

// The size stored in the file's header, without decoding; invalid when the
// file cannot be read as an image.
QSize size(const QString& path);

// Decodes the file; with a valid scaledSize the decoder scales while it
// reads (for JPEG in the DCT domain), which is much cheaper than a full
// decode. Null when the file cannot be read.
QImage read(const QString& path, const QSize& scaledSize = QSize());

}
