#include "pictures/CameraDate.h"

#include <QFile>
#include <QFileInfo>

// Exiv2 0.27 hands its images out in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

const char* const DateKeys[] = { "Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime" };

// The XMP parser that readMetadata() may start is not safe to start from
// several threads at once; afterwards it is. Exiv2's warnings about odd
// maker notes are of no use to the user.
void prepareExiv2()
{
    static const bool prepared = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return Exiv2::XmpParser::initialize();
    }();
    Q_UNUSED(prepared);
}

QDateTime exifMoment(const std::string& text)
{
    return QDateTime::fromString(QString::fromStdString(text).trimmed(), "yyyy:MM:dd HH:mm:ss");
}

QDateTime firstValidTag(const Exiv2::ExifData& exif)
{
    for (const char* key : DateKeys) {
        const auto found = exif.findKey(Exiv2::ExifKey(key));
        if (found == exif.end())
            continue;
        const QDateTime moment = exifMoment(found->toString());
        if (moment.isValid())
            return moment;
    }
    return QDateTime();
}

}

namespace CameraDate {

QDateTime recorded(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QDateTime();
    prepareExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        return firstValidTag(image->exifData());
    } catch (const Exiv2::AnyError&) {
        // A file Exiv2 cannot parse has no camera date; its decode decides
        // whether it is a photo at all.
        return QDateTime();
    }
}

QDateTime taken(const QString& path)
{
    const QDateTime moment = recorded(path);
    return moment.isValid() ? moment : QFileInfo(path).lastModified();
}

}

#pragma GCC diagnostic pop
