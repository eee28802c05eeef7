/*
 * Picks how many pixels to keep for a shown size, then scales the image to them and tags it with
 * that ratio.
 */
#include "pictures/DevicePixels.h"

namespace DevicePixels {

Target target(const QSize& shown, const QSize& source, qreal deviceRatio)
{
    if (deviceRatio <= 1 || shown.isEmpty())
        return { shown, 1 };
    // The scarcer side decides: a 150 x 300 source shown at 100 x 100 on a ratio of 2 gives 1.5,
    // so 150 x 150.
    const qreal sourceRatio = qMin(qreal(source.width()) / shown.width(), qreal(source.height()) / shown.height());
    const qreal ratio = qMin(deviceRatio, sourceRatio);
    if (ratio <= 1)
        return { shown, 1 };
    return { QSize(qRound(shown.width() * ratio), qRound(shown.height() * ratio)), ratio };
}

QImage scaledFor(const QImage& image, const QSize& shown, qreal deviceRatio)
{
    const Target wanted = target(shown, image.size(), deviceRatio);
    QImage scaled = image.scaled(wanted.pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    scaled.setDevicePixelRatio(wanted.ratio);
    return scaled;
}

}
