#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Writes Exif tags into an existing photo, as a camera would have, with
// the library the program reads them with.
namespace ExifWriter {

// Each pair is a key ("Exif.Photo.DateTimeOriginal") and its text.
bool write(const QString& path, const QList<QPair<QString, QString>>& tags);

}
