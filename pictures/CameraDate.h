#pragma once

#include <QDateTime>
#include <QString>

// When a photo was taken. The file's modification time changes with every
// copy from the memory card or to another disk, so the moment the camera
// wrote into the photo's Exif comes first: DateTimeOriginal, else
// DateTimeDigitized, else DateTime. Exif times carry no zone; they are
// taken as local time, as the camera's clock showed it.
namespace CameraDate {

// The first of the three tags that holds a valid date and time; invalid
// when the file has none, cannot be read or is no regular file.
QDateTime recorded(const QString& path);
// recorded(), else the file's modification time.
QDateTime taken(const QString& path);

}
