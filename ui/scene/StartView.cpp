/*
 * Draws the start view into a scene: data box, entry texts, statistics and one large photo. Both
 * showSinglePicture() versions lead to drawStartView(), one with an image already loaded, the
 * other with a future that may still be running. Texts are placed at provisional positions and
 * moved once the photo's width is known. addStatistics() can also be called by itself.
 */
#include "ui/scene/StartView.h"

#include "storage/ColorSetting.h"
#include "storage/EntryRows.h"
#include "storage/LocDataManager.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/scene/Picture.h"
#include "ui/scene/ScreenRatio.h"
#include "ui/scene/TextItem.h"
#include "ui/scene/TileBuilder.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QVariant>

#include <functional>

namespace {

// The items that add() puts into the scene, lowest first.
QList<QGraphicsItem*> itemsAddedBy(QGraphicsScene* scene, const std::function<void()>& add)
{
    // New items are found by comparing the scene before and after add(), so add() need not report
    // what it creates.
    const QList<QGraphicsItem*> before = scene->items(Qt::AscendingOrder);
    add();
    QList<QGraphicsItem*> added = scene->items(Qt::AscendingOrder);
    added.removeIf([&before](QGraphicsItem* item) { return before.contains(item); });
    return added;
}

// The texts are laid out first, as for a photo of no width, so that a photo
// still decoding is waited for only then. The photo stands centred on
// x = 550; box and texts begin at its left edge, and the box lies below the
// texts as if it had come first.
void drawStartView(QGraphicsScene* scene, const QSqlRecord& entry, const QSqlRecord& picture,
    const QFuture<QImage>& image, std::optional<int> entryPictures)
{
    const Entry shown = Entry::fromRecord(entry);
    const PictureRow photoRow = PictureRow::fromRecord(picture);
    const QList<QGraphicsItem*> texts = itemsAddedBy(scene, [&] {
        // The texts start 8 to the right of the box, whose left edge is at 550 before the shift.
        const QPoint p(558, 70);
        TileBuilder::addEntryTexts(scene, p, LocDataManager::instance()->getModelName(shown.seriesId), shown.number,
            shown.id, shown.place, shown.date());
        TextItem::addText(shown.comment, scene, p.x(), p.y() + 60, ColorSetting::instance()->fontAt(4), 395, false);
        StartView::addStatistics(scene, QPoint(970, 42), entryPictures);
    });

    // Blocks until the decode has finished.
    const QImage photoImage = image.result();
    // Half the photo's width as a negative shift, in device independent units: 1200 pixels at
    // ratio 2 are 600 wide, so h is -300, box and photo start at 250 and the photo ends at 850.
    const int h = -(qRound(photoImage.deviceIndependentSize().width()) / 2);
    for (QGraphicsItem* text : texts)
        text->moveBy(h, 0);
    QGraphicsRectItem* box = TileBuilder::addBox(scene, 550 + h, 40, 400, 180);
    // The list is ordered lowest first, so a box beneath its first text lies beneath them all.
    box->stackBefore(texts.first());

    auto* photo = new Picture(QPixmap::fromImage(photoImage), photoRow.copyPath, photoRow.originalPath);
    // The box ends at 40 + 180 = 220, which leaves a gap of 20 above the photo.
    photo->setPos(550 + h, 240);
    scene->addItem(photo);
}

}

namespace StartView {

void showSinglePicture(QGraphicsScene* scene, const QSqlRecord& entry, const QSqlRecord& picture)
{
    // The picture is loaded here, before anything is drawn, and wrapped as a finished future, so
    // the wait in drawStartView() ends at once. Without a count, addStatistics() asks the database
    // layer itself.
    drawStartView(scene, entry, picture,
        QtFuture::makeReadyFuture(LocPictureForm::loadPicture(picture, ScreenRatio::current())), std::nullopt);
}

void showSinglePicture(QGraphicsScene* scene, const QSqlRecord& entry, const QSqlRecord& picture,
    const QFuture<QImage>& image, int entryPictures)
{
    drawStartView(scene, entry, picture, image, entryPictures);
}

void addStatistics(QGraphicsScene* scene, const QPoint& position, std::optional<int> entryPictures)
{
    LocDataManager* data = LocDataManager::instance();
    ColorSetting* settings = ColorSetting::instance();
    const int series = data->countLocModels(0);
    const int groups = data->countLocGroups();
    // Tests whether a count was given, not its value, so a given 0 is shown as 0.
    const int pictures = entryPictures ? *entryPictures : data->countLocPictures();
    const int entries = data->countLocseen();

    TextItem::addText(
        QObject::tr("Aktueller Bestand:"), scene, position.x(), position.y(), settings->fontAt(2), 0, false);
    TextItem::addText(QObject::tr("%1 Baureihen in %2 Gruppen").arg(series).arg(groups), scene, position.x(),
        position.y() + 18, settings->fontAt(3), 0, false);
    TextItem::addText(QObject::tr("%1 Bilder in %2 Einträgen").arg(pictures).arg(entries), scene, position.x(),
        position.y() + 36, settings->fontAt(3), 0, false);
}

}
