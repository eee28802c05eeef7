#include "ui/scene/TilePicture.h"

#include "pictures/BackgroundWork.h"
#include "pictures/DevicePixels.h"
#include "pictures/ImageFile.h"
#include "pictures/PictureCopies.h"
#include "ui/scene/Picture.h"
#include "ui/scene/ScreenRatio.h"

#include <QFuture>
#include <QGraphicsScene>
#include <QPixmap>

#include <atomic>

namespace {

const double ColumnWidth = 300.0;
// A portrait photo stays just inside the 200 pixel band of the tile.
const double PortraitBound = 199.98;
const double HeightLimit = 200.0;
const int ShownHeight = 200;
const int EvenColumnX = 415;
const int OddColumnX = 440;

bool parallelDecoding = true;

std::atomic<qint64> heldPixels { 0 };
std::atomic<qint64> heldPeak { 0 };

// Counts the pixels a decode may hold as held while it runs.
class HeldPixels {
public:
    explicit HeldPixels(qint64 pixels)
        : m_pixels(pixels)
    {
        const qint64 now = heldPixels += m_pixels;
        qint64 peak = heldPeak;
        while (now > peak && !heldPeak.compare_exchange_weak(peak, now)) { }
    }
    ~HeldPixels() { heldPixels -= m_pixels; }

    HeldPixels(const HeldPixels&) = delete;
    HeldPixels& operator=(const HeldPixels&) = delete;

private:
    qint64 m_pixels;
};

struct KeySlot {
    int slot;
    int arrowKind;
};

// Pictures 0 and 1, 2 and 3, 4 and 5 share a key; the right arrow of a pair
// leads to the next pair, the left arrow to the previous one.
KeySlot keySlot(int index, int count)
{
    switch (index) {
    case 0:
        return { 0, -1 };
    case 1:
        return { 0, RightArrow };
    case 2:
        return { 2, LeftArrow };
    case 3:
        return { 2, count >= 5 ? RightArrow : -1 };
    case 4:
        return { 4, LeftArrow };
    case 5:
        return { 4, -1 };
    default:
        return { index, -1 };
    }
}

// A JPEG is decoded at k/8 of its size. Only a k that divides both sides
// exactly gives the decoder's own pixels; any other k makes the reader
// resample them smoothly by a pixel, which visibly softens sharp edges.
QSize exactReduction(const QSize& source, const QSize& shown)
{
    for (int eighths = 1; eighths < 8; ++eighths) {
        if ((source.width() * eighths) % 8 != 0 || (source.height() * eighths) % 8 != 0)
            continue;
        const QSize reduced(source.width() * eighths / 8, source.height() * eighths / 8);
        if (reduced.width() >= shown.width() && reduced.height() >= shown.height())
            return reduced;
    }
    return source;
}

}

TilePicture::TilePicture(int entryId, int index, int count, const QString& copyPath, const QString& sourcePath)
    : m_entryId(entryId)
    , m_index(index)
    , m_count(count)
    , m_key(PictureKey::allPictures())
    , m_copyPath(copyPath)
    , m_sourcePath(sourcePath)
    , m_deviceRatio(ScreenRatio::current())
{
    const QSize size = ImageFile::size(copyPath);
    if (size.isValid()) {
        m_width = size.width();
        m_height = size.height();
    }
}

TilePicture::~TilePicture()
{
    delete m_arrow;
}

QList<TilePicture*> TilePicture::makeTilePictures(const QList<QSqlRecord>& pictureRecords, int top, int entryId)
{
    return makeTilePictures(PictureRow::fromRecords(pictureRecords), top, entryId);
}

QList<TilePicture*> TilePicture::makeTilePictures(const QList<PictureRow>& rows, int top, int entryId)
{
    QList<TilePicture*> pictures;
    bool portrait = false;
    const int count = int(rows.size());
    for (int k = 0; k < count; ++k) {
        const PictureRow& row = rows.at(k);
        if (!ImageFile::isImageFile(row.copyPath))
            continue;
        if (!portrait)
            portrait = row.width < row.height;
        pictures.append(new TilePicture(entryId, k, count, row.copyPath, row.originalPath));
    }
    for (TilePicture* picture : pictures) {
        picture->layOut(top, portrait);
        picture->assignKey(top);
    }
    return pictures;
}

QSizeF TilePicture::fitInto(double width, double height, double bound)
{
    // Unlike a stored copy, a photo smaller than its column keeps its size
    // even where it is higher than the limit.
    if (width < bound && height < bound)
        return QSizeF(qRound(width), qRound(height));
    const auto fitted = PictureCopies::fitSize(width, height, bound, HeightLimit);
    return QSizeF(fitted.first, fitted.second);
}

void TilePicture::layOut(int top, bool portrait)
{
    m_top = top;
    m_portraitLayout = portrait;
    const double bound = m_height > m_width ? PortraitBound : ColumnWidth;
    m_scaledSize = fitInto(m_width, m_height, bound);
    m_shownHeight = ShownHeight;

    const int column = m_index % 2;
    const double sw = m_scaledSize.width();
    const double sh = m_scaledSize.height();
    double offsetX = ColumnWidth * column;
    double offsetY = 0;
    if (sh > sw || sw < ColumnWidth)
        offsetX += int(ColumnWidth - sw) / 2;
    else if (m_portraitLayout || sh < HeightLimit)
        offsetY = (ColumnWidth * 0.6666 - sh) * 0.5;
    m_x = qRound(offsetX) + (column == 0 ? EvenColumnX : OddColumnX);
    m_y = qRound(offsetY) + top;
}

void TilePicture::assignKey(int top)
{
    if (m_count <= 2)
        return;
    const KeySlot slot = keySlot(m_index, m_count);
    m_key = PictureKey::pair(top, slot.slot);
    if (slot.arrowKind < 0)
        return;
    m_arrow = new Picture(slot.arrowKind);
    m_arrow->setKey(m_key);
}

int TilePicture::arrowKind() const
{
    return m_arrow ? m_arrow->kind() : -1;
}

// Decodes just enough of the copy for the shown size and scales the rest
// with the fast transformation, so that no full-size image is ever held; a
// copy that turns out unreadable takes its place as an empty 0 x 0 picture.
void TilePicture::decode()
{
    const HeldPixels held(decodeCost());
    m_decoded = true;
    if (m_width == 0 && m_height == 0)
        return;
    const QSize shown = ImageFile::pixelSize(m_scaledSize.width(), m_scaledSize.height());
    const DevicePixels::Target kept = DevicePixels::target(shown, QSize(m_width, m_height), m_deviceRatio);
    const QImage decoded = ImageFile::readReduced(
        m_copyPath, [&kept](const QSize& source) { return exactReduction(source, kept.pixels); });
    if (decoded.isNull()) {
        m_width = 0;
        m_height = 0;
        layOut(m_top, m_portraitLayout);
        return;
    }
    m_scaledImage = decoded.scaled(kept.pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_scaledImage.setDevicePixelRatio(kept.ratio);
}

// The first picture is decoded here while the pool decodes the others:
// the GUI thread would only wait otherwise.
void TilePicture::decodeTogether(const QList<TilePicture*>& pictures)
{
    QList<TilePicture*> pending;
    for (TilePicture* picture : pictures)
        if (!picture->m_decoded)
            pending.append(picture);
    if (pending.isEmpty())
        return;
    if (!parallelDecoding) {
        for (TilePicture* picture : pending)
            picture->decode();
        return;
    }
    QList<QFuture<void>> others;
    for (int k = 1; k < pending.size(); ++k)
        others.append(
            BackgroundWork::run(BackgroundWork::Priority::Awaited, [picture = pending.at(k)] { picture->decode(); }));
    pending.first()->decode();
    for (QFuture<void>& other : others)
        other.waitForFinished();
}

QList<QFuture<void>> TilePicture::startDecoding(const QList<TilePicture*>& pictures)
{
    QList<QFuture<void>> decodes;
    for (TilePicture* picture : pictures) {
        if (picture->m_decoded)
            continue;
        if (parallelDecoding)
            decodes.append(BackgroundWork::run(BackgroundWork::Priority::Awaited, [picture] { picture->decode(); }));
        else
            picture->decode();
    }
    return decodes;
}

void TilePicture::setParallelDecoding(bool parallel)
{
    parallelDecoding = parallel;
}

qint64 TilePicture::decodeCost() const
{
    return m_decoded ? 0 : qint64(m_width) * m_height;
}

qint64 TilePicture::heldPixelsPeak()
{
    return heldPeak;
}

void TilePicture::resetHeldPixelsPeak()
{
    heldPeak = 0;
}

int TilePicture::place(QGraphicsScene* scene, int entryId)
{
    if (!m_decoded)
        decode();
    Picture* photo = new Picture(QPixmap::fromImage(m_scaledImage), m_copyPath, m_sourcePath);
    photo->setKey(m_key);
    photo->setPos(m_x, m_y);
    scene->addItem(photo);
    if (m_arrow) {
        Picture* arrow = new Picture(m_arrow->kind());
        arrow->setKey(m_arrow->pictureKey());
        arrow->setId(entryId);
        const double sw = m_scaledSize.width();
        const double sh = m_scaledSize.height();
        const int arrowX = m_index % 2 == 0 ? m_x - 25 : m_x + int(sw + 5.0);
        arrow->setPos(arrowX, int(0.5 * sh - 50.0 + m_y));
        scene->addItem(arrow);
    }
    return m_shownHeight;
}
