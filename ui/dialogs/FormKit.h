#pragma once

#include <QFont>
#include <QString>

class QAbstractItemView;
class QGraphicsScene;
class QWidget;

// What the forms share: their look, their row tables and their boxes.
namespace FormKit {

// The font of the titled frames around a form's controls.
QFont groupBoxFont();

// Single selection, whole rows, no editing.
void setUpRowTable(QAbstractItemView* view);

// "File-Info": an action on a row was asked for while no row is chosen.
void tellNoRowChosen(QWidget* parent);

// An information box with the statement kind as its title ("DB-Insert",
// "DB-Update", "DB-Delete") and the driver's text, OK.
void tellDriverError(QWidget* parent, const QString& title, const QString& driverText);

// At most maximum UTF-16 units; a character outside the BMP that straddles
// the limit is dropped whole rather than leaving half a surrogate pair.
QString cutToLength(const QString& text, int maximum);

// "File-Info": the picture file at a row's path is not there.
void tellPictureMissing(QWidget* parent);

// Clears the preview scene and shows the picture at path fitted into it.
// Only a file that cannot be opened is told ("File-Info"); one that opens
// but does not decode leaves the preview empty.
void showPicture(QWidget* parent, QGraphicsScene* preview, const QString& path);

}
