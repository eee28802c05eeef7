/*
 * Lists a folder's photos, reads them in parallel on the global thread pool and sorts the results
 * once all are there. Date, hash and preview each come from a separate pass over the file. The
 * calling thread blocks until the last photo is read.
 */
#include "pictures/FolderPhotos.h"

#include "pictures/CameraDate.h"
#include "pictures/ImageFile.h"
#include "pictures/PictureCopies.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

QSize previewSizeFor(const QSize& source)
{
    const auto fitted = PictureCopies::fitSize(
        source.width(), source.height(), FolderPhotos::PreviewWidth, FolderPhotos::PreviewHeight);
    return ImageFile::pixelSize(fitted.first, fitted.second);
}

FolderPhoto readOne(const QString& path)
{
    FolderPhoto photo;
    photo.path = path;
    photo.taken = CameraDate::taken(path);
    photo.hash = FolderPhotos::contentHash(path);
    // The preview size is only a lower bound here: a JPEG of 4000 x 3000 comes back at 500 x 375,
    // one eighth, and the smooth scaling below does the rest. After a failed decode the photo
    // stays in the list without a preview.
    const QImage decoded = ImageFile::readPhoto(path, previewSizeFor);
    if (!decoded.isNull())
        photo.preview = decoded.scaled(previewSizeFor(decoded.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return photo;
}

QStringList photoPaths(const QString& folder)
{
    QStringList paths;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString path = file.canonicalFilePath();
        // The path is empty when the file has vanished since the listing.
        if (!path.isEmpty() && !ImageFile::photoFormat(path).isEmpty())
            paths.append(path);
    }
    return paths;
}

bool takenEarlier(const FolderPhoto& left, const FolderPhoto& right)
{
    if (left.taken != right.taken)
        return left.taken < right.taken;
    return left.path < right.path;
}

}

namespace FolderPhotos {

QList<FolderPhoto> read(const QString& folder)
{
    QList<FolderPhoto> photos = QtConcurrent::blockingMapped(photoPaths(folder), readOne);
    std::stable_sort(photos.begin(), photos.end(), takenEarlier);
    return photos;
}

QByteArray contentHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result();
}

}
