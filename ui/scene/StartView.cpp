#include "ui/scene/StartView.h"

#include "storage/ColorSetting.h"
#include "storage/EntryRows.h"
#include "storage/LocDataManager.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/scene/Picture.h"
#include "ui/scene/TextItem.h"
#include "ui/scene/TileBuilder.h"

#include <QGraphicsScene>
#include <QVariant>

namespace {

void drawStartView(QGraphicsScene* scene, const QSqlRecord& entry, const QSqlRecord& picture, const QImage& image,
    std::optional<int> entryPictures)
{
    const Entry shown = Entry::fromRecord(entry);
    const PictureRow photoRow = PictureRow::fromRecord(picture);
    // The photo stands centred on x = 550; box and texts begin at its left edge.
    const int h = -(image.width() / 2);

    TileBuilder::addBox(scene, 550 + h, 40, 400, 180);
    const QPoint p(558 + h, 70);
    TileBuilder::addEntryTexts(scene, p, LocDataManager::instance()->getModelName(shown.seriesId), shown.number,
        shown.id, shown.place, shown.date());
    TextItem::addText(shown.comment, scene, p.x(), p.y() + 60, ColorSetting::instance()->fontAt(4), 395, false);

    StartView::addStatistics(scene, QPoint(970 + h, 42), entryPictures);

    auto* photo = new Picture(QPixmap::fromImage(image), photoRow.copyPath, photoRow.originalPath);
    photo->setPos(550 + h, 240);
    scene->addItem(photo);
}

}

namespace StartView {

void showSinglePicture(QGraphicsScene* scene, const QSqlRecord& entry, const QSqlRecord& picture)
{
    drawStartView(scene, entry, picture, LocPictureForm::loadPicture(picture), std::nullopt);
}

void showSinglePicture(
    QGraphicsScene* scene, const QSqlRecord& entry, const QSqlRecord& picture, const QImage& image, int entryPictures)
{
    drawStartView(scene, entry, picture, image, entryPictures);
}

void addStatistics(QGraphicsScene* scene, const QPoint& position, std::optional<int> entryPictures)
{
    LocDataManager* data = LocDataManager::instance();
    ColorSetting* settings = ColorSetting::instance();
    const int series = data->countLocModels(0);
    const int groups = data->countLocGroups();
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
