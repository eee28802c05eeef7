#pragma once

#include <QImage>
#include <QPair>
#include <QSet>
#include <QSize>
#include <QString>

class QDateTime;

// The program's own JPEG copies of pictures, kept in the folders below
// ./Data/Pictures: the numbered folders of entry pictures and AuxFolder of
// group pictures. A copy is at most 750 x 500 pixels and named by the
// moment it was made; the import and the repair of a lost copy make it by
// the same rules. Every copy is written, fitted and removed here.
//
// A row may name any path (another program wrote it, a backup brought it
// back, a page was damaged), so a file is treated as a copy only when it
// really lies in one of those folders; whether a row still names it is the
// database's question (CopyReferences), asked before a copy is removed.
class PictureCopies {
public:
    // Longest side to maxSide (never enlarging), then height to maxHeight:
    // how every picture is fitted into the box it is shown or stored in.
    static QPair<double, double> fitSize(double width, double height, double maxSide, double maxHeight);
    // image scaled to fitSize() of its own size, fast rather than smooth.
    // Above a device pixel ratio of 1 the fitted size is kept at that
    // ratio's pixels, as far as the image has them.
    static QImage fitted(const QImage& image, double maxSide, double maxHeight, double deviceRatio = 1);

    // The copy's size for a source of this size: the fitted bounds, then the
    // toolkit's aspect-keeping fit into them, which works in integers (4000
    // x 3000 gives 666 x 500).
    static QSize sizeFor(const QSize& source);
    // The copy of the file at sourcePath, ready to write, from any photo
    // the picture form takes; null when the file cannot be read as one.
    static QImage fromOriginal(const QString& sourcePath);

    // Year to millisecond, each without padding: 7 March 2011, 09:05:03.045
    // gives 20113795345.
    static QString timeStamp(const QDateTime& moment);
    // "./Data/Pictures/<folder>/<stamp>.jpg", with a suffix when that exists.
    static QString freeCopyPath(const QString& folder, const QString& stamp);
    // Also passes over the paths in reserved: those chosen for copies that
    // are still being made, all in one go.
    static QString freeCopyPath(const QString& folder, const QString& stamp, const QSet<QString>& reserved);

    // Writes image as a new JPEG at path (an existing file is never
    // replaced); data and name are on disk when it answers true. A failed
    // write leaves no file behind.
    static bool write(const QImage& image, const QString& path);
    // Writes to a temporary file beside path, then renames it over path, so
    // that path holds the whole copy or what it held before.
    static bool replace(const QImage& image, const QString& path);

    // True when path, with every symbolic link followed, is a regular file
    // directly in AuxFolder or a numbered folder of ./Data/Pictures.
    static bool isCopy(const QString& path);
    // Removes the file at path when it is a copy and answers whether it went.
    // Any other file stays where it is and is named on the debug channel; a
    // path that names nothing (a copy already gone, an empty path) is
    // simply not there to remove. Only for a copy no row can name: one just
    // written whose row never came to be.
    static bool removeCopy(const QString& path);
};
