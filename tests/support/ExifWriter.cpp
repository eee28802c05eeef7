/*
 * Opens the photo with Exiv2, sets the tags in memory and writes them back, turning a library
 * exception into a warning and false.
 */
#include "support/ExifWriter.h"

#include <QFile>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace ExifWriter {

bool write(const QString& path, const QList<QPair<QString, QString>>& tags)
{
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Loads the existing metadata first, so that writing back keeps the tags not named here.
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        for (const auto& tag : tags)
            exif[tag.first.toStdString()] = tag.second.toStdString();
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError& error) {
        qWarning("Exif not written to %s: %s", qPrintable(path), error.what());
        return false;
    }
}

}

#pragma GCC diagnostic pop
