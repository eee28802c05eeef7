#pragma once

#include <QImage>
#include <QSize>

// The pixels an image shown at a size in logical pixels is kept at on a
// screen of a device pixel ratio: the screen's own where the source has
// them, else the source's own, never more. At a ratio of 1 the shown size.
namespace DevicePixels {

struct Target {
    QSize pixels;
    qreal ratio = 1;
};

Target target(const QSize& shown, const QSize& source, qreal deviceRatio);
// image scaled to the target for shown, carrying its ratio.
QImage scaledFor(const QImage& image, const QSize& shown, qreal deviceRatio);

}
