/*
 * Works in two steps: browsing decodes a photo, shows it and keeps a scaled copy in memory, and
 * saving writes that copy to disk and then inserts its row. Between the steps the state lives in
 * m_image, m_auxPath, the copy's width and height and the two path fields, which insertRow() reads
 * back. Saving closes the dialog whether it worked or not, so a caller has to ask isSaved() before
 * using pictureId() or auxPath(). Scaling, naming and writing are delegated to PictureCopies.
 */
#include "ui/dialogs/LocPictureForm.h"

#include "pictures/CameraDate.h"
#include "pictures/FolderPhotos.h"
#include "pictures/ImageFile.h"
#include "pictures/PictureCopies.h"
#include "pictures/RuntimeFiles.h"
#include "storage/ColorSetting.h"
#include "storage/EntryRows.h"
#include "storage/ImportedPhotos.h"
#include "storage/PictureStore.h"
#include "ui/dialogs/EnterKeyGuard.h"
#include "ui/dialogs/FormKit.h"
#include "ui/dialogs/PicturePreview.h"

#include <QDateTime>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Bounds handed to the fitting rule as longest side and height: the first pair for the preview in
// this dialog, the second for pictures that loadPicture() returns.
const int PreviewSide = 390;
const int PreviewHeight = 260;
const int LoaderSide = 750;
const int LoaderHeight = 600;

QSize pixelSize(const QPair<double, double>& size)
{
    // The fitting rule yields fractions, while an image needs whole pixels; the conversion is left
    // to ImageFile.
    return ImageFile::pixelSize(size.first, size.second);
}

}

LocPictureForm::LocPictureForm(int entryId, QWidget* parent)
    : QDialog(parent)
    , hasWidgets(true)
    , m_entryId(entryId)
{
    createWidgets();
    layOut();
    connect(m_browseButton, &QPushButton::clicked, this, &LocPictureForm::browsePictures);
    connect(m_saveButton, &QPushButton::clicked, this, &LocPictureForm::addLocPicture);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    clearInputVariables();
    // Nothing is prepared yet. browsePictures() enables saving once a copy path is set.
    m_saveButton->setEnabled(false);
    EnterKeyGuard::install(this);
    setMinimumSize(600, 600);
    setMaximumSize(620, 620);
    setWindowIcon(RuntimeFiles().icon("Lok.ico"));
    setWindowTitle(tr("Edit Ravo-Bild"));
}

// The widget pointers stay null here, so only calls that do not touch them, such as
// removeLocPicture(), may be made on such an object.
LocPictureForm::LocPictureForm()
    : QDialog(nullptr)
    , hasWidgets(false)
{
}

LocPictureForm::~LocPictureForm()
{
    if (!hasWidgets)
        return;
    // Buttons go before their button box. The box is their parent, so deleting it first would
    // destroy them and leave these pointers dangling. A deleted child takes itself out of its
    // parent, so the dialog does not delete it again.
    delete m_copyPathLabel;
    delete m_copyPathField;
    delete m_sourcePathField;
    delete m_saveButton;
    delete m_closeButton;
    delete m_browseButton;
    delete m_buttonBox;
    m_previewScene->clear();
    // The scene was created without a parent, so nothing else deletes it.
    delete m_previewScene;
    delete m_previewView;
    qDebug() << " Dtor LocPictureForm";
}

void LocPictureForm::createWidgets()
{
    m_browseButton = new QPushButton(tr("Bild auswählen"));
    m_saveButton = new QPushButton(tr("Bild speichern"));
    m_closeButton = new QPushButton(tr("Schliessen"));
    m_buttonBox = new QDialogButtonBox;
    m_buttonBox->addButton(m_saveButton, QDialogButtonBox::ActionRole);
    m_buttonBox->addButton(m_closeButton, QDialogButtonBox::AcceptRole);
    m_sourcePathField = new QLineEdit;
    // Both path fields are for display. As the user cannot type into them, insertRow() can take
    // their text as the paths importPicture() put there.
    m_sourcePathField->setEnabled(false);
    m_copyPathField = new QLineEdit;
    m_copyPathField->setEnabled(false);
    m_copyPathLabel = new QLabel(tr("Aktueller Pfad:"));
    m_copyPathLabel->setBuddy(m_copyPathField);
    m_previewScene = PicturePreview::createScene(nullptr);
    m_previewView = PicturePreview::createView(m_previewScene);
}

void LocPictureForm::layOut()
{
    auto* group = new QGroupBox(tr("Bild zuweisen"));
    group->setFont(FormKit::groupBoxFont());
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_browseButton, 0, 0);
    grid->addWidget(m_sourcePathField, 0, 1, 1, 2);
    grid->addWidget(m_copyPathLabel, 1, 0);
    grid->addWidget(m_copyPathField, 1, 1, 1, 2);
    grid->setRowMinimumHeight(2, 10);
    grid->setRowStretch(2, 1);
    grid->addWidget(m_buttonBox, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    auto* box = new QVBoxLayout(this);
    box->addWidget(group);
    box->addWidget(m_previewView);
}

void LocPictureForm::setFolder(const QString& folder)
{
    // Has to be called before the first photo is chosen. importPicture() fills an empty folder
    // with the store's current one and then keeps it for later choices.
    m_folder = folder;
}

bool LocPictureForm::isSaved() const
{
    return m_saved;
}

int LocPictureForm::pictureId() const
{
    // Stays 0 until a row has been inserted.
    return m_pictureId;
}

const QDate* LocPictureForm::fileDate() const
{
    // Null until a photo has been prepared. The date belongs to the form: a further choice
    // replaces it and the form's end destroys it, so copy the value rather than keep the pointer.
    return m_fileDate.get();
}

QString LocPictureForm::auxPath() const
{
    // Set when a photo is chosen, before the file exists. It names a written copy once isSaved()
    // is true.
    return m_auxPath;
}

void LocPictureForm::clearInputVariables()
{
    m_copyPathField->clear();
    m_sourcePathField->clear();
}

void LocPictureForm::browsePictures()
{
    const QString fileName
        = QFileDialog::getOpenFileName(this, tr("Open File"), startDirectory(), tr("Images (*.png *.jpg)"));
    if (!fileName.isEmpty())
        importPicture(fileName);
    // A cancelled second choice keeps the earlier preparation ready to save.
    m_saveButton->setEnabled(!m_copyPathField->text().isEmpty());
}

void LocPictureForm::importPicture(const QString& fileName)
{
    // Everything that can be refused is settled before a member changes, so an unreadable second
    // choice leaves the earlier photo, its date and its path ready to save.
    PreparedPicture picture = preparePicture(fileName);
    if (picture.copy.isNull()) {
        tellRefused(fileName, picture.sourceSize);
        return;
    }
    m_fileDate = std::make_unique<QDate>(CameraDate::taken(fileName).date());
    m_sourcePathField->setText(fileName);
    showPicture(picture.preview, picture.previewPos);
    m_image = std::move(picture.copy);
    // Without a folder from setFolder() the store's current one is used.
    if (m_folder.isEmpty())
        m_folder = ColorSetting::instance()->folderStore().currentFolder();
    m_auxPath = freeCopyPath(m_folder, timeStamp(QDateTime::currentDateTime()));
    // The row records the size of the copy, not of the photo. It is read from m_image because
    // picture.copy has been moved from.
    pictHeight = m_image.height();
    pictWidth = m_image.width();
    m_copyPathField->setText(m_auxPath);
}

void LocPictureForm::tellRefused(const QString& fileName, const QSize& sourceSize)
{
    // The size in the header decides which reason is told. The file name is inserted last because
    // arg() fills the lowest marker left: a name containing "%2" would otherwise swallow the
    // height.
    const QString text = ImageFile::isTooLargePhoto(sourceSize)
        ? tr("Das Bild ist mit %1 × %2 Pixeln zu gross (höchstens 100 Megapixel).\n%3")
              .arg(sourceSize.width())
              .arg(sourceSize.height())
              .arg(fileName)
        : tr("Die Datei kann nicht als Bild gelesen werden:\n%1").arg(fileName);
    QMessageBox::information(this, tr("Bild-Fehler"), text, QMessageBox::Ok);
}

// A photo far larger than the copy is decoded reduced where its format
// allows it (JPEG); a PNG is decoded whole.
LocPictureForm::PreparedPicture LocPictureForm::preparePicture(const QString& fileName)
{
    // Receives the photo's full size even when the decoded image is smaller. The sizes below are
    // therefore computed from it and not from decoded.
    QSize source;
    const QImage decoded = ImageFile::readPhoto(fileName, copySizeFor, &source);
    if (decoded.isNull()) {
        PreparedPicture refused;
        // The copy stays null, which marks the refusal; the size goes along so that tellRefused()
        // can tell a photo that is too large from an unreadable one.
        refused.sourceSize = source;
        return refused;
    }
    const auto shown = fitSize(source.width(), source.height(), PreviewSide, PreviewHeight);
    const double centre = PicturePreview::Centre;
    PreparedPicture picture;
    picture.sourceSize = source;
    // The target size is already fitted, so the aspect ratio is ignored on purpose: fitting a
    // reduced decode a second time could round to a size one pixel off. The stored copy gets
    // smooth scaling, the short-lived preview the fast one.
    picture.copy = decoded.scaled(copySizeFor(source), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
    picture.preview = decoded.scaled(pixelSize(shown), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Upper left corner that centres the preview: a shown size of 300 x 200 starts 150 left of and
    // 100 above the centre.
    picture.previewPos = QPointF(centre - shown.first / 2, centre - shown.second / 2);
    return picture;
}

// The size the copy gets from the full image: the fitted bounds, then the
// toolkit's aspect-keeping fit into them, which works in integers (4000 x
// 3000 gives 666 x 500). Computed from the source size, so that a reduced
// decode yields exactly the same copy size.
QSize LocPictureForm::copySizeFor(const QSize& source)
{
    return PictureCopies::sizeFor(source);
}

void LocPictureForm::showPicture(const QImage& preview, const QPointF& pos)
{
    // The previous preview has to go first, or both pictures would lie on top of each other in the
    // scene.
    clearPreview();
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(preview));
    item->setPos(pos);
    // The scene takes ownership of the item; clear() deletes it.
    m_previewScene->addItem(item);
}

void LocPictureForm::clearPreview()
{
    m_previewScene->clear();
}

QString LocPictureForm::timeStamp(const QDateTime& moment)
{
    return PictureCopies::timeStamp(moment);
}

QString LocPictureForm::freeCopyPath(const QString& folder, const QString& stamp)
{
    return PictureCopies::freeCopyPath(folder, stamp);
}

QString LocPictureForm::startDirectory()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The platform may name no folder or one that does not exist. The empty case needs its own
    // test, since QDir takes an empty path as the current directory, which would pass exists().
    if (!pictures.isEmpty() && QDir(pictures).exists())
        return pictures;
    return QDir::homePath();
}

WriteOutcome LocPictureForm::insertRow() const
{
    // Uses what importPicture() left in the fields and members, so it needs a prepared photo.
    PictureRow picture;
    picture.copyPath = m_copyPathField->text();
    picture.originalPath = m_sourcePathField->text();
    picture.height = pictHeight;
    picture.width = pictWidth;
    picture.entryId = m_entryId;
    return PictureStore::insertPicture(picture);
}

// The copy is on disk before the row that names it, so that no failure or
// power loss leaves a row pointing at a missing file; an orphaned copy is
// harmless.
void LocPictureForm::addLocPicture()
{
    if (!writeCopy()) {
        // The folder store is told the result on both paths: false here, and the outcome of the
        // insert below.
        ColorSetting::instance()->folderStore().pictureStored(false);
        QMessageBox::information(this, tr("Datei-Fehler"),
            tr("Die Bildkopie konnte nicht geschrieben werden:\n%1").arg(m_auxPath), QMessageBox::Ok);
        done(0);
        return;
    }
    const WriteOutcome outcome = insertRow();
    ColorSetting::instance()->folderStore().pictureStored(outcome.ok);
    if (outcome.ok) {
        m_saved = true;
        // Must be set before rememberContent(), which links the photo's hash to this id.
        m_pictureId = outcome.insertedId;
        rememberContent();
    } else {
        // Without a row nothing refers to the copy just written, so it is taken away again.
        PictureCopies::removeCopy(m_auxPath);
        FormKit::tellDriverError(this, tr("DB-Insert"), outcome.error);
    }
    // The same code is returned after success and failure; isSaved() tells them apart.
    done(0);
}

// So that the photo day import knows this photo under any other name. The
// picture is in the collection either way; a failure is only told.
void LocPictureForm::rememberContent()
{
    // The hash is taken from the file the user chose, not from the scaled copy, whose bytes
    // differ. m_saved is already true, so a failure here does not undo the picture.
    const WriteOutcome outcome
        = ImportedPhotos::remember(m_pictureId, FolderPhotos::contentHash(m_sourcePathField->text()));
    if (!outcome.ok)
        FormKit::tellDriverError(this, tr("DB-Insert"), outcome.error);
}

// NewOnly: even a file that appeared after the choice is never replaced.
// The data and its name reach the disk before the row is written.
bool LocPictureForm::writeCopy() const
{
    return PictureCopies::write(m_image, m_auxPath);
}

void LocPictureForm::removeLocPicture(int pictureId, bool keepFile)
{
    // Needs no widgets of the form, so it also works on one built with the default constructor.
    const WriteOutcome outcome = PictureStore::removePicture(pictureId, keepFile);
    if (!outcome.ok)
        FormKit::tellDriverError(this, tr("DB-Delete"), outcome.error);
}

QImage LocPictureForm::loadPicture(const QSqlRecord& record, double deviceRatio)
{
    const QImage image = ImageFile::read(PictureRow::fromRecord(record).copyPath);
    // An unreadable copy comes back as a null image without a message; the caller has to test for
    // it.
    if (image.isNull())
        return image;
    return PictureCopies::fitted(image, LoaderSide, LoaderHeight, deviceRatio);
}

QPair<double, double> LocPictureForm::fitSize(double width, double height, int maxSide, int maxHeight)
{
    return PictureCopies::fitSize(width, height, maxSide, maxHeight);
}
