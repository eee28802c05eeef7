#include "storage/ImageFile.h"

#include <QImageReader>

namespace ImageFile {

static void applyLimits()
{
    QImageReader::setAllocationLimit(AllocationLimitMB);
}

QSize size(const QString& path)
{
    applyLimits();
    QImageReader reader(path);
    if (!reader.canRead())
        return QSize();
    return reader.size();
}

QImage read(const QString& path, const QSize& scaledSize)
{
    applyLimits();
    QImageReader reader(path);
    if (!reader.canRead())
        return QImage();
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    return reader.read();
}

}
