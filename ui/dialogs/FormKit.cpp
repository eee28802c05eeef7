/*
 * Stateless helpers for the forms: a shared font, the set-up of row tables, message boxes, text
 * cutting and the loading of a picture file into a preview scene.
 */
#include "ui/dialogs/FormKit.h"

#include "pictures/ImageFile.h"
#include "ui/dialogs/PicturePreview.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QMessageBox>

namespace FormKit {

namespace {

// Free functions have no QObject::tr, so the context is named here; it must match the one in the
// translation files.
QString tr(const char* text)
{
    return QCoreApplication::translate("FormKit", text);
}

}

QFont groupBoxFont()
{
    return QFont("Helvetica [Cronyx]", 9, QFont::Normal, false);
}

void setUpRowTable(QAbstractItemView* view)
{
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the form's next control; the arrows choose the row.
    view->setTabKeyNavigation(false);
}

void tellNoRowChosen(QWidget* parent)
{
    QMessageBox::information(parent, tr("File-Info"),
        tr("Die Bild-Datei konnte nicht gefunden\n-> klicken Sie auf einen Verzeichnis-Eintrag!"), QMessageBox::Ok);
}

void tellDriverError(QWidget* parent, const QString& title, const QString& driverText)
{
    QMessageBox::information(parent, title, driverText, QMessageBox::Ok);
}

QString cutToLength(const QString& text, int maximum)
{
    if (text.size() <= maximum)
        return text;
    // With maximum 3 and a surrogate pair in units 2 and 3, unit 2 is a high surrogate, so only 2
    // units are kept. maximum must be at least 1, as maximum - 1 is used as an index.
    const int length = text.at(maximum - 1).isHighSurrogate() ? maximum - 1 : maximum;
    return text.left(length);
}

void tellPictureMissing(QWidget* parent)
{
    QMessageBox::information(parent, tr("File-Info"), tr("Die Datei konnte nicht gefunden werden!"), QMessageBox::Ok);
}

void showPicture(QWidget* parent, QGraphicsScene* preview, const QString& path)
{
    // clear() deletes the items itself.
    preview->clear();
    // The scene is already empty here, so a missing file does not leave the former picture
    // standing beside the message.
    if (!ImageFile::isImageFile(path)) {
        tellPictureMissing(parent);
        return;
    }
    const QImage image = ImageFile::read(path);
    if (!image.isNull())
        PicturePreview::showFitted(preview, image);
}

}
