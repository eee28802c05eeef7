#include "ui/scene/PictureItem.h"

#include "pictures/DevicePixels.h"
#include "pictures/ImageFile.h"
#include "storage/CatalogRows.h"
#include "storage/LocDataManager.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/ScreenRatio.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>

namespace {

const double IconImageSide = 120;

// The longer side becomes 120, small pictures included; the button then
// draws it within its icon size.
QSize iconImageSize(const QSize& imageSize)
{
    const double width = imageSize.width();
    const double height = imageSize.height();
    if (height <= width)
        return ImageFile::pixelSize(IconImageSide, height / (width / IconImageSide));
    return ImageFile::pixelSize(width / (height / IconImageSide), IconImageSide);
}

}

PictureItem::PictureItem(int groupId, const QString& picturePath, SceneNavigator* navigator)
    : QToolButton(nullptr)
    , m_groupId(groupId)
    , m_picturePath(picturePath)
    , m_navigator(navigator)
{
}

void PictureItem::loadIcon()
{
    setIconImage(iconImage(m_picturePath));
}

// Decoded only as large as the icon needs: every group's picture is read
// while the main window starts.
QImage PictureItem::iconImage(const QString& picturePath)
{
    if (picturePath.isEmpty())
        return QImage();
    QSize source;
    const double ratio = ScreenRatio::current();
    const QImage image = ImageFile::readReduced(
        picturePath, [ratio](const QSize& size) { return iconImageSize(size) * ratio; }, &source);
    if (image.isNull())
        return QImage();
    return DevicePixels::scaledFor(image, iconImageSize(source), ratio);
}

// A group without a readable picture keeps a button without icon; it
// still opens the query dialog.
void PictureItem::setIconImage(const QImage& image)
{
    if (!image.isNull())
        setIcon(QIcon(QPixmap::fromImage(image)));
}

void PictureItem::setPendingIcon(const QFuture<QImage>& icons, int index)
{
    m_pendingIcons = icons;
    m_pendingIndex = index;
}

void PictureItem::takePendingIcon()
{
    if (!iconPending())
        return;
    if (m_pendingIcons.isResultReadyAt(m_pendingIndex))
        setIconImage(m_pendingIcons.resultAt(m_pendingIndex));
    else
        loadIcon();
    m_pendingIcons = QFuture<QImage>();
    m_pendingIndex = -1;
}

void PictureItem::paintEvent(QPaintEvent* event)
{
    takePendingIcon();
    QToolButton::paintEvent(event);
}

// The tool button's own handling is skipped on purpose: the picture shows
// no pressed state and emits no clicked().
void PictureItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        openQuery();
}

// The same skip for the keys that would click the tool button.
void PictureItem::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        openQuery();
        break;
    default:
        QToolButton::keyPressEvent(event);
    }
}

void PictureItem::openQuery()
{
    QList<QSqlRecord> series;
    LocDataManager::instance()->getLocModels(m_groupId, series);
    if (series.isEmpty()) {
        QMessageBox::warning(nullptr, tr("Keine Daten"),
            tr("Es wurden noch keine Baureihen unter dieser Gruppe erfasst!"), QMessageBox::Ok);
        return;
    }
    OptionDialog dialog(series, m_groupId, nullptr);
    if (dialog.exec() != 1)
        return;
    const int seriesId = Series::fromRecord(series.at(dialog.getModelPosition() - 1)).id;
    m_navigator->showSeries(&dialog, seriesId);
}
