#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

// A photo found directly in a folder, with what the photo day import shows
// and compares of it.
struct FolderPhoto {
    // Canonical, every link followed.
    QString path;
    QDateTime taken;
    QByteArray hash;
    // Fitted into PreviewSize; null when the file does not decode.
    QImage preview;
};

// The JPEG and PNG photos of one folder, not of its subfolders, told
// apart by their first bytes; read on all cores.
namespace FolderPhotos {

inline constexpr int PreviewWidth = 160;
inline constexpr int PreviewHeight = 120;

// Sorted by the camera's date, the name settling ties.
QList<FolderPhoto> read(const QString& folder);
// The SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray contentHash(const QString& path);

}
