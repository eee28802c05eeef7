#pragma once

#include <QImage>
#include <QPair>
#include <QSize>
#include <QString>

class QDateTime;

// The program's own copy of a photo: at most 750 x 500 pixels, a JPEG in a
// folder below ./Data/Pictures, named by the moment it was made. The import
// and the repair of a lost copy make it by these same rules.
namespace CopyImage {

// Longest side to maxSide (never enlarging), then height to maxHeight.
QPair<double, double> fitSize(double width, double height, int maxSide, int maxHeight);

// The copy's size for a source of this size: the fitted bounds, then the
// toolkit's aspect-keeping fit into them, which works in integers (4000 x
// 3000 gives 666 x 500).
QSize sizeFor(const QSize& source);

// The copy of the file at sourcePath, ready to write; null when the file
// cannot be read as an image.
QImage fromOriginal(const QString& sourcePath);

// Year to millisecond, each without padding: 7 March 2011, 09:05:03.045
// gives 20113795345.
QString timeStamp(const QDateTime& moment);
// "./Data/Pictures/<folder>/<stamp>.jpg", with a suffix when that exists.
QString freeCopyPath(const QString& folder, const QString& stamp);

// Writes image as a new JPEG at path (an existing file is never replaced);
// data and name are on disk when it answers true. A failed write leaves no
// file behind.
bool write(const QImage& image, const QString& path);

// Writes to a temporary file beside path, then renames it over path, so
// that path holds the whole copy or what it held before.
bool replace(const QImage& image, const QString& path);

}
