#pragma once

#include <QFuture>
#include <QImage>
#include <QPoint>
#include <QSqlRecord>

#include <optional>

class QGraphicsScene;

// What the main window shows before the first listing: one picture of an
// entry, large, with the entry's data and the statistics of the stock.
namespace StartView {

void showSinglePicture(QGraphicsScene* scene, const QSqlRecord& entry, const QSqlRecord& picture);
// The same, with the picture's image as LocPictureForm::loadPicture() gives
// it, waited for once the texts are laid out, and the count of entry
// pictures that the picture was drawn from.
void showSinglePicture(QGraphicsScene* scene, const QSqlRecord& entry, const QSqlRecord& picture,
    const QFuture<QImage>& image, int entryPictures);
// Counts the entry pictures unless the caller has just counted them.
void addStatistics(QGraphicsScene* scene, const QPoint& position, std::optional<int> entryPictures = std::nullopt);

}
