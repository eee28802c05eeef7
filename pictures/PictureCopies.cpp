#include "pictures/PictureCopies.h"

#include "pictures/DevicePixels.h"
#include "pictures/DurableFile.h"
#include "pictures/ImageFile.h"
#include "pictures/PicturesRoot.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <unistd.h>

namespace {

const char* CopyFolder = "./Data/Pictures/%1/";
const char* GroupFolder = "AuxFolder";
const char* NumberedFolderPrefix = "Folder";
const int CopySide = 750;
const int CopyHeight = 500;

bool isPictureFolder(const QString& name)
{
    return name == GroupFolder || name.startsWith(NumberedFolderPrefix);
}

bool writeJpeg(const QImage& image, QFileDevice& file)
{
    QImageWriter writer(&file, "JPEG");
    return writer.write(image) && file.flush() && ::fsync(file.handle()) == 0;
}

}

QPair<double, double> PictureCopies::fitSize(double width, double height, double maxSide, double maxHeight)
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

QImage PictureCopies::fitted(const QImage& image, double maxSide, double maxHeight, double deviceRatio)
{
    const auto size = fitSize(image.width(), image.height(), maxSide, maxHeight);
    return DevicePixels::scaledFor(image, ImageFile::pixelSize(size.first, size.second), deviceRatio);
}

// Computed from the source size, so that a reduced decode yields exactly
// the same copy size as a full one.
QSize PictureCopies::sizeFor(const QSize& source)
{
    const auto bounds = fitSize(source.width(), source.height(), CopySide, CopyHeight);
    return source.scaled(ImageFile::pixelSize(bounds.first, bounds.second), Qt::KeepAspectRatio)
        .expandedTo(QSize(1, 1));
}

QImage PictureCopies::fromOriginal(const QString& sourcePath)
{
    QSize source;
    const QImage decoded = ImageFile::readPhoto(sourcePath, sizeFor, &source);
    if (decoded.isNull())
        return decoded;
    return decoded.scaled(sizeFor(source), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QString PictureCopies::timeStamp(const QDateTime& moment)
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
QString PictureCopies::freeCopyPath(const QString& folder, const QString& stamp)
{
    return freeCopyPath(folder, stamp, {});
}

QString PictureCopies::freeCopyPath(const QString& folder, const QString& stamp, const QSet<QString>& reserved)
{
    const QString base = QString(CopyFolder).arg(folder) + stamp;
    QString path = base + ".jpg";
    for (int number = 2; QFileInfo::exists(path) || reserved.contains(path); ++number)
        path = QString("%1_%2.jpg").arg(base, QString::number(number));
    return path;
}

bool PictureCopies::write(const QImage& image, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    if (writeJpeg(image, file) && DurableFile::syncFolder(QFileInfo(path).path()))
        return true;
    // By path: QFile::remove() gives up when closing failed, as it does on a
    // full disk, and would leave the broken copy behind.
    file.close();
    removeCopy(path);
    return false;
}

bool PictureCopies::replace(const QImage& image, const QString& path)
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

bool PictureCopies::isCopy(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    // canonicalFilePath() follows every link, in the name and in its folders.
    const QFileInfo target(file.canonicalFilePath());
    if (target.filePath().isEmpty() || !target.isFile())
        return false;
    const QString root = PicturesRoot::resolved();
    const QFileInfo folder(target.absolutePath());
    return !root.isEmpty() && folder.absolutePath() == root && isPictureFolder(folder.fileName());
}

bool PictureCopies::removeCopy(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink())
        return false;
    if (!isCopy(path)) {
        qDebug() << "not a picture copy, left in place:" << path;
        return false;
    }
    // A link is removed as a name, never the copy it points at: that copy
    // may be another row's.
    return QFile::remove(path);
}
