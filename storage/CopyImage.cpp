#include "storage/CopyImage.h"

#include "storage/DurableFile.h"
#include "storage/ImageFile.h"
#include "storage/PictureCopies.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <unistd.h>

namespace {

const char* CopyFolder = "./Data/Pictures/%1/";
const int CopySide = 750;
const int CopyHeight = 500;

bool writeJpeg(const QImage& image, QFileDevice& file)
{
    QImageWriter writer(&file, "JPEG");
    return writer.write(image) && file.flush() && ::fsync(file.handle()) == 0;
}

}

namespace CopyImage {

QPair<double, double> fitSize(double width, double height, int maxSide, int maxHeight)
{
    if (width >= maxSide || height >= maxSide) {
        if (height > width) {
            width = width / (height / maxSide);
            height = maxSide;
        } else {
            height = height / (width / maxSide);
            width = maxSide;
        }
    }
    if (height > maxHeight) {
        width = width / (height / maxHeight);
        height = maxHeight;
    }
    return qMakePair(width, height);
}

// Computed from the source size, so that a reduced decode yields exactly
// the same copy size as a full one.
QSize sizeFor(const QSize& source)
{
    const auto fitted = fitSize(source.width(), source.height(), CopySide, CopyHeight);
    const QSize bounds = ImageFile::pixelSize(fitted.first, fitted.second);
    return source.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage fromOriginal(const QString& sourcePath)
{
    QSize source;
    const QImage decoded = ImageFile::readReduced(sourcePath, sizeFor, &source);
    if (decoded.isNull())
        return decoded;
    return decoded.scaled(sizeFor(source), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QString timeStamp(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString stamp;
    for (int part : { date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec() })
        stamp += QString::number(part);
    return stamp;
}

// Stamps of different moments can coincide (month 1, day 12 and month 11,
// day 2), so a suffix keeps an existing copy from being replaced.
QString freeCopyPath(const QString& folder, const QString& stamp)
{
    const QString base = QString(CopyFolder).arg(folder) + stamp;
    QString path = base + ".jpg";
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = QString("%1_%2.jpg").arg(base, QString::number(number));
    return path;
}

bool write(const QImage& image, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    if (writeJpeg(image, file) && DurableFile::syncFolder(QFileInfo(path).path()))
        return true;
    // By path: QFile::remove() gives up when closing failed, as it does on a
    // full disk, and would leave the broken copy behind.
    file.close();
    PictureCopies::removeCopy(path);
    return false;
}

bool replace(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!writeJpeg(image, file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit() && DurableFile::syncFolder(QFileInfo(path).path());
}

}
