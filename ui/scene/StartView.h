#pragma once

#include <QImage>
#include <QPoint>
#include <QSqlRecord>

class QGraphicsScene;

// What the main window shows before the first listing: one picture of an
// entry, large, with the entry's data and the statistics of the stock.
namespace StartView {

void showSinglePicture(QGraphicsScene* scene, const QSqlRecord& entry, const QSqlRecord& picture);
// The same, with the picture's image as LocPictureForm::loadPicture() gives it.
void showSinglePicture(QGraphicsScene* scene, const QSqlRecord& entry, const QSqlRecord& picture, const QImage& image);
void addStatistics(QGraphicsScene* scene, const QPoint& position);

}
