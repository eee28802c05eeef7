/*
 * Drives the picture dialog as a user would, from choosing a photo to the stored copy, and checks
 * the widgets, the copy on disk and the rows in the database. The helpers at the top write sound
 * or damaged photos into the test's working directory, and choose() presses the button while a
 * ModalAnswerer deals with the file dialog. Choosing prepares a picture and pressing "Bild
 * speichern" writes it, so tests check the state between the two steps as well as after them.
 * Answers must be queued before the click that opens a modal window.
 */
#include "support/ExifWriter.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"

#include "pictures/FolderPhotos.h"
#include "pictures/ImageFile.h"
#include "pictures/PictureCopies.h"
#include "storage/ColorSetting.h"
#include "ui/dialogs/LocPictureForm.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlRecord>

#include <memory>
#include <sys/stat.h>

using FormControls::button;

namespace {

// Relative on purpose: the form builds its copy paths in the same form, so results can be compared
// as plain strings.
const QString Folder001 = "./Data/Pictures/Folder001";
// Two titles tell the two moments of failure apart: the first belongs to a file refused at the
// choice, the second to a copy that could not be written on saving.
const QString RefusedTitle = "Bild-Fehler";
const QString WriteFailedTitle = "Datei-Fehler";

// Absolute, because the form shows and stores the source path as the file dialog returns it and
// the tests compare the full string.
QString photoPath(const QString& name)
{
    return QDir::currentPath() + "/photos/" + name;
}

QString writePhoto(const QString& name, int width, int height, const char* format = "JPEG")
{
    const QString path = photoPath(name);
    TestSupport::writeImage(path, width, height, format);
    return path;
}

// Returns the path so that calls can be nested. The file closes when it goes out of scope, which
// puts the bytes on disk before the caller opens it.
QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The JPEG with an APP1 Exif segment holding payload, right after its
// start marker.
QByteArray withExif(const QByteArray& jpeg, const QByteArray& payload)
{
    // The length is given because the text holds NUL bytes; without it the array would end after
    // "Exif" and lose the two zeros that belong to the identifier.
    const QByteArray exif = QByteArray("Exif\0\0", 6) + payload;
    QByteArray segment("\xFF\xE1");
    // The segment length is big-endian and counts its own two bytes but not the marker. The
    // orientation payload has 26 bytes, with the identifier 32, so the field holds 34, written as
    // 0x00 0x22. A payload may have at most 65527 bytes, or the length no longer fits.
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF));
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// A complete small JPEG in the Exif segment, as cameras embed their
// thumbnail: its end marker comes before the main image's data.
QByteArray withThumbnail(const QByteArray& jpeg)
{
    // Leaves thumb.jpg behind in the photos folder as a side effect.
    return withExif(jpeg, TestSupport::readFile(writePhoto("thumb.jpg", 160, 120)));
}

// Exif data as a camera writes it for a photo taken turned: a big-endian
// TIFF header and one directory whose single entry is the orientation (a
// SHORT, 6 for "turn 90 degrees clockwise to view").
QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    // The last four bytes are the offset of the directory, 8, which is just behind this header.
    // The explicit lengths here and below are needed for the embedded NUL bytes.
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    // The number of entries in the directory.
    tiff.append("\0\x01", 2);
    // Tag 0x0112 (orientation), type 3 (SHORT) and a count of 1.
    tiff.append("\x01\x12\0\x03\0\0\0\x01", 8);
    // A value shorter than four bytes sits at the front of the value field, so the SHORT comes
    // first and two bytes of padding follow. With the bytes the other way round a reader would see
    // 0 as the orientation.
    tiff.append('\0').append(char(orientation)).append(QByteArray(2, '\0'));
    // The offset of a next directory; zero ends the list.
    tiff.append(QByteArray(4, '\0'));
    return withExif(jpeg, tiff);
}

// A photo, red in its stored top left quarter and blue elsewhere, with an
// Exif orientation; 1 means stored upright.
QString writeTurnedPhoto(const QSize& stored, int orientation)
{
    // The one red quarter makes the picture asymmetric in both directions, so that its place in
    // the copy shows which turn was applied.
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary and ends with this statement. It has to be finished before the
    // image is saved.
    QPainter(&image).fillRect(QRect(QPoint(0, 0), stored / 2), Qt::red);
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    // An empty path reports the failure, because QVERIFY cannot be used in a function that returns
    // a value.
    if (!image.save(&jpeg, "JPEG"))
        return QString();
    return writeBytes(photoPath("turned.jpg"), withOrientation(jpeg.data(), orientation));
}

// A PNG of a photo's size that costs little on disk and in memory: one bit
// per pixel, which the toolkit counts at 32 like any PNG it decodes.
QString writeLargePng(const QString& name, const QSize& size)
{
    QImage image(size, QImage::Format_Mono);
    image.fill(0);
    const QString path = photoPath(name);
    // Saving an image creates no folders, so the photos folder must be there first.
    QDir().mkpath(QFileInfo(path).path());
    return image.save(path, "PNG") ? path : QString();
}

// A colour progressive JPEG of the given size with every component at full
// resolution, as image editors write them: the frame header of a small one
// rewritten, the decoder filling in the missing data.
QString writeFullColourProgressive(const QString& name, const QSize& size)
{
    // The 16 x 16 image keeps the file small; the large size stands in the rewritten header alone.
    // An empty result means that the JPEG could not be made.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QByteArray jpeg = TestSupport::claimingProgressiveJpeg(image, size, { 0x11, 0x11, 0x11 });
    return jpeg.isEmpty() ? QString() : writeBytes(photoPath(name), jpeg);
}

// Thresholds instead of an exact colour, since JPEG compression shifts the values a little.
bool isRed(const QColor& colour)
{
    return colour.red() > 200 && colour.blue() < 60;
}

QLineEdit* copyPathField(QWidget* form)
{
    return FormDriver::buddyOf<QLineEdit>(form, "Aktueller Pfad:");
}

// Found by elimination: the first line edit that is not the copy's field. This works as long as
// the form has two of them; a third would make the result depend on the order of the children.
QLineEdit* sourcePathField(QWidget* form)
{
    for (QLineEdit* field : form->findChildren<QLineEdit*>())
        if (field != copyPathField(form))
            return field;
    return nullptr;
}

QList<QGraphicsItem*> previewItems(QWidget* form)
{
    return form->findChild<QGraphicsView*>()->scene()->items();
}

// A folder that does not exist gives an empty list too, so an empty result says that no copy was
// written, not that the folder is there.
QStringList copiesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}

int pictureRows()
{
    return TestSupport::scalar("SELECT COUNT(*) FROM loc_picture").toInt();
}

// Answers the file dialog with path. The dialog's selectFile() leaves the
// name field alone while that field has the focus, which it has once the
// dialog is active, so the focus goes first.
std::function<void(QWidget*)> pickFile(const QString& path)
{
    // The path is captured by value because the function runs later, when the dialog is open. A
    // failing QVERIFY2 in here leaves the lambda, not the test that queued it.
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(dialog, modal->metaObject()->className());
        if (QWidget* focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(path);
        // QFileDialog declares accept() as protected while QDialog has it public. The cast gets
        // past that, and the virtual call still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    };
}

// Presses "Bild auswählen" and lets the answerer handle the file dialog
// and whatever box follows it.
bool choose(LocPictureForm& form, ModalAnswerer& answerer)
{
    // The answerer must hold its answers already, as the file dialog opens as a result of the
    // click. The result is false if the button could not be pressed or an answer was left waiting.
    form.show();
    return clickButton(&form, "Bild auswählen") && answerer.waitUntilAnswered();
}

// An empty path cancels the file dialog.
bool choose(LocPictureForm& form, const QString& path)
{
    ModalAnswerer answerer;
    if (path.isEmpty())
        answerer.chooseFile(path);
    else
        answerer.act(pickFile(path));
    return choose(form, answerer);
}

// Everything the form shows of a preparation, to see that it stays.
QStringList shownState(QWidget* form)
{
    // Both paths, the save button as "1" or "0", then the size of each preview item. After
    // choosing a 4000 x 3000 photo the list ends with "1" and "347x260". Two photos of the same
    // shape give the same preview size, but their paths still tell them apart.
    QStringList state { sourcePathField(form)->text(), copyPathField(form)->text(),
        QString::number(button(form, "Bild speichern")->isEnabled()) };
    for (QGraphicsItem* item : previewItems(form)) {
        const auto* pixmap = qgraphicsitem_cast<QGraphicsPixmapItem*>(item);
        state << QString("%1x%2").arg(pixmap->pixmap().width()).arg(pixmap->pixmap().height());
    }
    return state;
}

}

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the test
// of the same name, and init() and cleanup() run around each row, so rows share no files and no
// database content.
class tst_LocPictureForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fitSize_data();
    void fitSize();
    void timeStamp_data();
    void timeStamp();
    void freeCopyPath();
    void freshForm();
    void startDirectory_data();
    void startDirectory();
    void importAndSave();
    void savedPhotoKeepsCameraDateAndContent();
    void storedCopySizes_data();
    void storedCopySizes();
    void turnedPhotoStandsUpright_data();
    void turnedPhotoStandsUpright();
    void acceptedJpegForms_data();
    void acceptedJpegForms();
    void refusedFile_data();
    void refusedFile();
    void largePhoto_data();
    void largePhoto();
    void refusedNonFile_data();
    void refusedNonFile();
    void cancelAndClose();
    void enterKeepsPreparedPicture();
    void secondChoice();
    void groupPicture();
    void failedWrite_data();
    void failedWrite();
    void failedInsert();
    void removeLocPicture_data();
    void removeLocPicture();
    void loadPicture_data();
    void loadPicture();

private:
    // Held by pointer so that each row gets a new directory and cleanup() decides when the old one
    // goes.
    std::unique_ptr<TempWorkDir> m_workDir;
};

void tst_LocPictureForm::init()
{
    // The directory comes first, since the tests and the form work with paths relative to the
    // current directory.
    m_workDir = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
}

void tst_LocPictureForm::cleanup()
{
    // The reverse of init(): the database is closed while the working directory still exists.
    TestSupport::closeDatabase();
    m_workDir.reset();
}

void tst_LocPictureForm::fitSize_data()
{
    // Three pairs of bounds are covered: 390 x 260 for the preview, 750 x 500 for the stored copy
    // and 750 x 600 for loading. The expected sizes follow from one factor for both sides, the
    // smallest of 1, maxSide / width and maxHeight / height.
    QTest::addColumn<QSizeF>("source");
    QTest::addColumn<int>("maxSide");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<QSizeF>("fitted");

    // The factors are 390 / 4000 = 0.0975 and 260 / 3000 = 0.0867. The smaller one wins, so the
    // height fills its bound and the width becomes 346.6667.
    QTest::newRow("preview landscape") << QSizeF(4000, 3000) << 390 << 260 << QSizeF(346.6667, 260);
    QTest::newRow("preview portrait") << QSizeF(3000, 4000) << 390 << 260 << QSizeF(195, 260);
    QTest::newRow("preview square") << QSizeF(500, 500) << 390 << 260 << QSizeF(260, 260);
    // Smaller than both bounds, so the factor stays at 1 and the picture is not enlarged.
    QTest::newRow("preview small") << QSizeF(300, 200) << 390 << 260 << QSizeF(300, 200);
    QTest::newRow("copy landscape") << QSizeF(4000, 3000) << 750 << 500 << QSizeF(666.6667, 500);
    QTest::newRow("copy portrait") << QSizeF(3000, 4000) << 750 << 500 << QSizeF(375, 500);
    QTest::newRow("copy wide") << QSizeF(800, 400) << 750 << 500 << QSizeF(750, 375);
    QTest::newRow("copy never enlarged") << QSizeF(640, 480) << 750 << 500 << QSizeF(640, 480);
    QTest::newRow("copy exactly 750 wide") << QSizeF(750, 400) << 750 << 500 << QSizeF(750, 400);
    QTest::newRow("copy 750 x 500") << QSizeF(750, 500) << 750 << 500 << QSizeF(750, 500);
    // The width is well within its bound, yet the height of 700 alone forces the factor 500 / 700,
    // which turns 400 into 285.7143.
    QTest::newRow("copy small but too high") << QSizeF(400, 700) << 750 << 500 << QSizeF(285.7143, 500);
    // With the higher bound of 600 the width decides for the same photo: 750 / 4000 gives a height
    // of 562.5.
    QTest::newRow("loader landscape") << QSizeF(4000, 3000) << 750 << 600 << QSizeF(750, 562.5);
    QTest::newRow("loader tall") << QSizeF(750, 700) << 750 << 600 << QSizeF(642.8571, 600);
    // A stored copy passes the loader's bounds unchanged, so it is not scaled a second time.
    QTest::newRow("loader copy size") << QSizeF(666, 500) << 750 << 600 << QSizeF(666, 500);
}

void tst_LocPictureForm::fitSize()
{
    QFETCH(QSizeF, source);
    QFETCH(int, maxSide);
    QFETCH(int, maxHeight);
    QFETCH(QSizeF, fitted);

    const auto result = LocPictureForm::fitSize(source.width(), source.height(), maxSide, maxHeight);
    // The result keeps its fractions and the expected values are rounded to four places, hence the
    // tolerance.
    QVERIFY2(qAbs(result.first - fitted.width()) < 1e-3 && qAbs(result.second - fitted.height()) < 1e-3,
        qPrintable(QString("got %1 x %2").arg(result.first).arg(result.second)));
}

void tst_LocPictureForm::timeStamp_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("stamp");

    // The parts are joined without leading zeros: 2011, 3, 7, 9, 5, 3 and 45 milliseconds. A stamp
    // is therefore not unique: 11 January and 1 November 2012 both begin with 2012111.
    // freeCopyPath() has to cope with a name that is taken.
    QTest::newRow("March morning") << QDateTime(QDate(2011, 3, 7), QTime(9, 5, 3, 45)) << "20113795345";
    QTest::newRow("January afternoon") << QDateTime(QDate(2012, 1, 5), QTime(14, 7, 9, 3)) << "20121514793";
    // Hour, minute, second and millisecond are each written as a single 0.
    QTest::newRow("midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << "2024110000";
    QTest::newRow("year's end") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)) << "20231231235959999";
}

void tst_LocPictureForm::timeStamp()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, stamp);

    QCOMPARE(LocPictureForm::timeStamp(moment), stamp);
}

void tst_LocPictureForm::freeCopyPath()
{
    const QString first = Folder001 + "/20121514793.jpg";
    QCOMPARE(LocPictureForm::freeCopyPath("Folder001", "20121514793"), first);

    // An empty file is enough, as it is the name that counts. The temporary QFile closes again at
    // the end of the statement.
    QVERIFY(QFile(first).open(QIODevice::WriteOnly));
    QCOMPARE(LocPictureForm::freeCopyPath("Folder001", "20121514793"), Folder001 + "/20121514793_2.jpg");

    // Numbering starts at _2 and moves on while names are taken, so the plain name counts as the
    // first.
    QVERIFY(QFile(Folder001 + "/20121514793_2.jpg").open(QIODevice::WriteOnly));
    QCOMPARE(LocPictureForm::freeCopyPath("Folder001", "20121514793"), Folder001 + "/20121514793_3.jpg");
}

void tst_LocPictureForm::freshForm()
{
    // On the heap so that the test can destroy the form itself and watch its destructor at the
    // end.
    auto form = std::make_unique<LocPictureForm>(3, nullptr);

    QCOMPARE(form->windowTitle(), QString("Edit Ravo-Bild"));
    QVERIFY(!form->windowIcon().isNull());
    QCOMPARE(form->minimumSize(), QSize(600, 600));
    QCOMPARE(form->maximumSize(), QSize(620, 620));
    auto* group = form->findChild<QGroupBox*>();
    QCOMPARE(group->title(), QString("Bild zuweisen"));
    QCOMPARE(group->font().family(), QString("Helvetica [Cronyx]"));
    QCOMPARE(group->font().pointSize(), 9);
    // With ActionRole the save button does not make the button box emit accepted(). "Schliessen"
    // has AcceptRole, which is why cancelAndClose() finds the result Accepted.
    QCOMPARE(FormControls::roleOf(form.get(), "Bild speichern"), QDialogButtonBox::ActionRole);
    QCOMPARE(FormControls::roleOf(form.get(), "Schliessen"), QDialogButtonBox::AcceptRole);

    QVERIFY(!button(form.get(), "Bild speichern")->isEnabled());
    QVERIFY(button(form.get(), "Bild auswählen")->isEnabled());
    for (QLineEdit* field : { copyPathField(form.get()), sourcePathField(form.get()) }) {
        QVERIFY(field);
        QVERIFY(!field->isEnabled());
        QVERIFY(field->text().isEmpty());
    }
    const QGraphicsScene* scene = form->findChild<QGraphicsView*>()->scene();
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 420, 420));
    QCOMPARE(scene->backgroundBrush().color(), QColor(Qt::lightGray));
    // Until a save succeeds the getters report nothing: false, 0 and an empty date.
    QVERIFY(!form->isSaved());
    QCOMPARE(form->pictureId(), 0);
    QVERIFY(!form->fileDate());

    // Must be set before the reset. Qt Test fails the test if the announced message does not come,
    // so this also proves that the destructor ran.
    QTest::ignoreMessage(QtDebugMsg, " Dtor LocPictureForm");
    form.reset();
}

void tst_LocPictureForm::startDirectory_data()
{
    QTest::addColumn<bool>("picturesFolder");

    QTest::newRow("pictures folder exists") << true;
    QTest::newRow("no pictures folder") << false;
}

void tst_LocPictureForm::startDirectory()
{
    QFETCH(bool, picturesFolder);
    const QString home = QDir::currentPath() + "/home";
    QDir().mkpath(home);
    if (picturesFolder)
        QDir().mkpath(home + "/Pictures");
    // The home directory is moved into the working directory so that the result does not depend on
    // who runs the test. This has to happen before the form is made and the dialog opens.
    qputenv("HOME", home.toLocal8Bit());
    // On Linux the pictures folder can be redirected by a file in the configuration directory.
    // Pointing that to a place without such a file leaves the default, Pictures below the home
    // directory.
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());

    LocPictureForm form(-1, nullptr);
    QString shownDirectory;
    ModalAnswerer answerer;
    // The directory is read before the dialog is rejected. Capturing by reference is fine because
    // choose() returns before the variable goes out of scope.
    answerer.act([&shownDirectory](QWidget* dialog) {
        shownDirectory = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
        qobject_cast<QFileDialog*>(dialog)->reject();
    });
    QVERIFY(choose(form, answerer));
    // Reset before the comparison, since a failing QCOMPARE returns at once and would leave the
    // changed home directory to the tests that follow.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");

    QCOMPARE(shownDirectory, picturesFolder ? home + "/Pictures" : home);
}

void tst_LocPictureForm::importAndSave()
{
    const QString source = writePhoto("Lok 4000.jpg", 4000, 3000);
    QFile sourceFile(source);
    // Setting the time needs an open file, and ReadWrite keeps its content where WriteOnly would
    // empty it.
    QVERIFY(sourceFile.open(QIODevice::ReadWrite));
    QVERIFY(sourceFile.setFileTime(QDateTime(QDate(2011, 3, 7), QTime(9, 5)), QFileDevice::FileModificationTime));
    sourceFile.close();
    LocPictureForm form(7, nullptr);
    form.show();

    // The copy's name comes from the clock at the moment of the choice, so the two times enclose
    // what it can be.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(choose(form, source));
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(sourcePathField(&form)->text(), source);
    const QList<QGraphicsItem*> items = previewItems(&form);
    QCOMPARE(items.size(), 1);
    const auto* preview = qgraphicsitem_cast<QGraphicsPixmapItem*>(items.first());
    QVERIFY(preview);
    // The fitted width of 346.6667 is rounded to whole pixels here, while the position below uses
    // the exact value.
    QCOMPARE(preview->pixmap().size(), QSize(347, 260));
    // Centred in the 420 x 420 scene: (420 - 346.6667) / 2 = 36.6667 across and (420 - 260) / 2 =
    // 80 down.
    QVERIFY(qAbs(preview->pos().x() - 36.6667) < 1e-3);
    QCOMPARE(preview->pos().y(), 80.0);

    const QRegularExpressionMatch copyName
        = QRegularExpression("^\\./Data/Pictures/Folder001/(\\d+)\\.jpg$").match(copyPathField(&form)->text());
    QVERIFY2(copyName.hasMatch(), qPrintable(copyPathField(&form)->text()));
    QStringList possibleStamps;
    // A stamp without leading zeros cannot be read back into a time, so the stamps of all
    // milliseconds in between are built and searched instead.
    for (QDateTime moment = before; moment <= after; moment = moment.addMSecs(1))
        possibleStamps << LocPictureForm::timeStamp(moment);
    QVERIFY2(possibleStamps.contains(copyName.captured(1)), qPrintable(copyName.captured(1)));
    QVERIFY(button(&form, "Bild speichern")->isEnabled());
    QVERIFY2(copiesIn(Folder001).isEmpty(), "nothing is written before saving");

    QVERIFY(clickButton(&form, "Bild speichern"));

    QVERIFY(form.isSaved());
    QVERIFY(!form.isVisible());
    // Saving ends the dialog with 0, the value of Rejected. A caller has to ask isSaved() and
    // cannot go by the dialog's result.
    QCOMPARE(form.result(), 0);
    QCOMPARE(form.auxPath(), copyPathField(&form)->text());
    QVERIFY(form.fileDate());
    // The photo carries no camera date, so the file's modification time supplies the day.
    QCOMPARE(*form.fileDate(), QDate(2011, 3, 7));
    QSqlQuery row;
    QVERIFY_SQL(row,
        exec("SELECT id, pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid "
             "FROM loc_picture"));
    QVERIFY(row.next());
    QCOMPARE(row.value("id").toInt(), form.pictureId());
    QVERIFY(form.pictureId() > 0);
    QCOMPARE(row.value("pictAuxPath").toString(), form.auxPath());
    QCOMPARE(row.value("pictOrigPath").toString(), source);
    // The copy's width drops its fraction: 500 * 4000 / 3000 gives 666, whereas the preview rounds
    // up to 347.
    QCOMPARE(row.value("pictWidth").toInt(), 666);
    QCOMPARE(row.value("pictHeight").toInt(), 500);
    // The first constructor argument ends up in this column.
    QCOMPARE(row.value("locpictureid").toInt(), 7);
    QVERIFY(!row.next());
    // The file itself is measured too, so that row and copy cannot drift apart.
    QImageReader copy(form.auxPath());
    QCOMPARE(copy.format(), QByteArray("jpeg"));
    QCOMPARE(copy.size(), QSize(666, 500));
}

// A photo copied years after it was taken keeps the camera's day.
void tst_LocPictureForm::savedPhotoKeepsCameraDateAndContent()
{
    const QString source = writePhoto("Lok 1200.jpg", 1200, 900);
    QVERIFY(ExifWriter::write(source, { { "Exif.Photo.DateTimeOriginal", "2019:06:01 17:45:00" } }));
    QFile sourceFile(source);
    QVERIFY(sourceFile.open(QIODevice::ReadWrite));
    // Set after the Exif data, because writing those changes the file and with it the modification
    // time. The two dates differ by years, which shows which one the form took.
    QVERIFY(sourceFile.setFileTime(QDateTime(QDate(2011, 3, 7), QTime(9, 5)), QFileDevice::FileModificationTime));
    sourceFile.close();
    LocPictureForm form(7, nullptr);

    QVERIFY(choose(form, source));
    QVERIFY(clickButton(&form, "Bild speichern"));

    QVERIFY(form.fileDate());
    QCOMPARE(*form.fileDate(), QDate(2019, 6, 1));
    // Known by its content from now on, under any name.
    QCOMPARE(TestSupport::column("SELECT pictureid || ' ' || hash FROM imported_photo"),
        QStringList { QString("%1 %2").arg(form.pictureId()).arg(QString(FolderPhotos::contentHash(source).toHex())) });
}

void tst_LocPictureForm::storedCopySizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("stored");

    QTest::newRow("landscape photo") << QSize(4000, 3000) << QByteArray("JPEG") << QSize(666, 500);
    QTest::newRow("portrait photo") << QSize(3000, 4000) << QByteArray("JPEG") << QSize(375, 500);
    QTest::newRow("wide") << QSize(800, 400) << QByteArray("JPEG") << QSize(750, 375);
    QTest::newRow("small, unscaled") << QSize(640, 480) << QByteArray("JPEG") << QSize(640, 480);
    // The exact fit would be 750 x 499.6. In whole numbers the width for a height of 500 is 500 *
    // 2001 / 1333 = 750, which is still within the bound, so the copy gets the full height.
    QTest::newRow("odd JPEG size") << QSize(2001, 1333) << QByteArray("JPEG") << QSize(750, 500);
    QTest::newRow("large PNG") << QSize(1600, 1200) << QByteArray("PNG") << QSize(666, 500);
}

void tst_LocPictureForm::storedCopySizes()
{
    QFETCH(QSize, source);
    QFETCH(QByteArray, format);
    QFETCH(QSize, stored);
    LocPictureForm form(1, nullptr);

    QVERIFY(choose(
        form, writePhoto("source." + QString::fromLatin1(format.toLower()), source.width(), source.height(), format)));
    QVERIFY(clickButton(&form, "Bild speichern"));

    QVERIFY(form.isSaved());
    QCOMPARE(QImageReader(form.auxPath()).size(), stored);
    QCOMPARE(TestSupport::scalar("SELECT pictWidth FROM loc_picture").toInt(), stored.width());
    QCOMPARE(TestSupport::scalar("SELECT pictHeight FROM loc_picture").toInt(), stored.height());
}

void tst_LocPictureForm::turnedPhotoStandsUpright_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<QSize>("copy");
    QTest::addColumn<QSize>("preview");
    // Where the stored top left corner is seen once the photo is upright.
    QTest::addColumn<QPoint>("redCorner");

    // The last column names a corner by 0 or 1 for each axis: (1, 0) is top right, (0, 1) is
    // bottom left.
    QTest::newRow("upright") << QSize(4000, 3000) << 1 << QSize(4000, 3000) << QSize(666, 500) << QSize(347, 260)
                             << QPoint(0, 0);
    QTest::newRow("turned 180") << QSize(4000, 3000) << 3 << QSize(4000, 3000) << QSize(666, 500) << QSize(347, 260)
                                << QPoint(1, 1);
    // The sides are swapped before fitting, so 3000 x 4000 is what goes into the bounds. The
    // stored top left corner ends up at the top right.
    QTest::newRow("turned 90 clockwise") << QSize(4000, 3000) << 6 << QSize(3000, 4000) << QSize(375, 500)
                                         << QSize(195, 260) << QPoint(1, 0);
    QTest::newRow("turned 90 anticlockwise")
        << QSize(4000, 3000) << 8 << QSize(3000, 4000) << QSize(375, 500) << QSize(195, 260) << QPoint(0, 1);
    // Too small to be scaled, so copy and preview both keep 80 x 120 and the turn is the one
    // change.
    QTest::newRow("small, turned 90 clockwise")
        << QSize(120, 80) << 6 << QSize(80, 120) << QSize(80, 120) << QSize(80, 120) << QPoint(1, 0);
}

// A camera's portrait photo, stored sideways with an orientation, is
// previewed, copied and measured upright; the user's file stays as it is.
void tst_LocPictureForm::turnedPhotoStandsUpright()
{
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(QSize, upright);
    QFETCH(QSize, copy);
    QFETCH(QSize, preview);
    QFETCH(QPoint, redCorner);
    const QString path = writeTurnedPhoto(stored, orientation);
    QVERIFY(!path.isEmpty());
    const QByteArray original = TestSupport::readFile(path);
    QCOMPARE(ImageFile::size(path), upright);
    QSize source;
    // The callback names the size that is needed. Asking for 1 x 1 brings out the strongest
    // reduction, an eighth: 3000 x 4000 is read as 375 x 500 and 80 x 120 as 10 x 15. The reported
    // source size must be the upright one, not the reduced one.
    const QImage eighth = ImageFile::readReduced(
        path, [](const QSize&) { return QSize(1, 1); }, &source);
    QCOMPARE(source, upright);
    QCOMPARE(eighth.size(), upright / 8);
    LocPictureForm form(1, nullptr);

    QVERIFY(choose(form, path));
    const QList<QGraphicsItem*> items = previewItems(&form);
    QCOMPARE(items.size(), 1);
    QCOMPARE(qgraphicsitem_cast<QGraphicsPixmapItem*>(items.first())->pixmap().size(), preview);
    QVERIFY(clickButton(&form, "Bild speichern"));

    QVERIFY(form.isSaved());
    const QImage written(form.auxPath());
    QCOMPARE(written.size(), copy);
    QCOMPARE(TestSupport::scalar("SELECT pictWidth FROM loc_picture").toInt(), copy.width());
    QCOMPARE(TestSupport::scalar("SELECT pictHeight FROM loc_picture").toInt(), copy.height());
    for (const QPoint& corner : { QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1) }) {
        // The points lie at one eighth and seven eighths of each side, far from the colour borders
        // in the middle, where compression mixes red and blue. In a 375 x 500 copy they are 46 and
        // 327 across, 62 and 437 down.
        const QPoint inside(copy.width() / 8 + corner.x() * copy.width() * 3 / 4,
            copy.height() / 8 + corner.y() * copy.height() * 3 / 4);
        QCOMPARE(isRed(written.pixelColor(inside)), corner == redCorner);
    }
    QCOMPARE(TestSupport::readFile(path), original);
}

void tst_LocPictureForm::acceptedJpegForms_data()
{
    // Sound files that a simple test for completeness would get wrong: with a thumbnail the first
    // end marker is not the image's own, and with a trailer the file does not end with one.
    QTest::addColumn<QString>("kind");

    QTest::newRow("progressive") << "progressive";
    QTest::newRow("embedded thumbnail") << "thumbnail";
    QTest::newRow("bytes after the end marker") << "trailer";
}

void tst_LocPictureForm::acceptedJpegForms()
{
    QFETCH(QString, kind);
    QString path = photoPath("photo.jpg");
    if (kind == "progressive") {
        QImageWriter writer(path, "JPEG");
        writer.setProgressiveScanWrite(true);
        QVERIFY(writer.write(TestSupport::writeImage(photoPath("plain.jpg"), 1200, 900)));
    } else {
        const QByteArray plain = TestSupport::readFile(writePhoto("plain.jpg", 1200, 900));
        path = writeBytes(
            photoPath("photo.jpg"), kind == "thumbnail" ? withThumbnail(plain) : plain + QByteArray(500, '\x5A'));
    }
    LocPictureForm form(1, nullptr);

    QVERIFY(choose(form, path));

    QCOMPARE(sourcePathField(&form)->text(), path);
    QVERIFY(button(&form, "Bild speichern")->isEnabled());
}

void tst_LocPictureForm::refusedFile_data()
{
    QTest::addColumn<QString>("kind");
    // With an earlier choice the refusal must leave that picture in place and still ready to be
    // saved.
    QTest::addColumn<bool>("preparedBefore");
    QTest::addColumn<QString>("reason");

    const QString unreadable = "Die Datei kann nicht als Bild gelesen werden:";
    QTest::newRow("text named .jpg, fresh form") << "text" << false << unreadable;
    QTest::newRow("text named .jpg, after a choice") << "text" << true << unreadable;
    QTest::newRow("truncated JPEG") << "truncated" << true << unreadable;
    QTest::newRow("truncated JPEG with thumbnail") << "truncated thumbnail" << true << unreadable;
    QTest::newRow("zero bytes") << "empty" << false << unreadable;
    // 400 megapixels, four times the limit. The box names the size instead of calling the file
    // unreadable.
    QTest::newRow("20000 x 20000 PNG") << "huge" << true
                                       << "Das Bild ist mit 20000 × 20000 Pixeln zu gross (höchstens 100 Megapixel).";
}

void tst_LocPictureForm::refusedFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, preparedBefore);
    QFETCH(QString, reason);
    QString path;
    if (kind == "text") {
        path = writeBytes(photoPath("notes.jpg"), "Lok 101 in Olten, 7. Maerz\n");
    } else if (kind.startsWith("truncated")) {
        QByteArray jpeg = TestSupport::readFile(writePhoto("whole.jpg", 1200, 900));
        if (kind.endsWith("thumbnail"))
            jpeg = withThumbnail(jpeg);
        // Cuts off the last third and with it the image's own end marker. With a thumbnail the
        // kept front can still hold a complete end marker, so finding one does not prove that the
        // image is whole.
        path = writeBytes(photoPath("cut.jpg"), jpeg.left(jpeg.size() * 2 / 3));
    } else if (kind == "empty") {
        path = writeBytes(photoPath("empty.jpg"), QByteArray());
    } else {
        path = writeLargePng("huge.png", QSize(20000, 20000));
    }
    LocPictureForm form(1, nullptr);
    if (preparedBefore)
        QVERIFY(choose(form, writePhoto("good.jpg", 800, 600)));
    const QStringList before = shownState(&form);

    ModalAnswerer answerer;
    answerer.act(pickFile(path)).press("OK");
    QVERIFY(choose(form, answerer));

    // Entry 0 is the file dialog and entry 1 the box that followed it.
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.at(1).title, RefusedTitle);
    QCOMPARE(answerer.seen.at(1).text, reason + "\n" + path);
    QCOMPARE(shownState(&form), before);
    QCOMPARE(button(&form, "Bild speichern")->isEnabled(), preparedBefore);
    if (preparedBefore) {
        // Saving after the refusal must store the earlier photo, not the refused path.
        QVERIFY(clickButton(&form, "Bild speichern"));
        QCOMPARE(TestSupport::scalar("SELECT pictOrigPath FROM loc_picture").toString(), photoPath("good.jpg"));
    }
    QCOMPARE(pictureRows(), preparedBefore ? 1 : 0);
}

void tst_LocPictureForm::largePhoto_data()
{
    QTest::addColumn<bool>("png");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("refusal");

    // 80 megapixels, which at four bytes per pixel come to 320 million bytes when decoded in full.
    QTest::newRow("10000 x 8000 PNG") << true << QSize(10000, 8000) << QString();
    QTest::newRow("8688 x 5792 progressive JPEG") << false << QSize(8688, 5792) << QString();
    QTest::newRow("12000 x 10000 PNG") << true << QSize(12000, 10000)
                                       << "Das Bild ist mit 12000 × 10000 Pixeln zu gross (höchstens 100 Megapixel).";
    // 12200 * 8200 is 100,040,000, so a megapixel counts as exactly one million pixels here; with
    // 1024 * 1024 the photo would still be within the limit.
    QTest::newRow("progressive JPEG just beyond 100 megapixels")
        << false << QSize(12200, 8200) << "Das Bild ist mit 12200 × 8200 Pixeln zu gross (höchstens 100 Megapixel).";
}

// Up to 100 megapixels a photo is taken whatever the decoder would need
// for it at full size; beyond, the box names the size.
void tst_LocPictureForm::largePhoto()
{
    QFETCH(bool, png);
    QFETCH(QSize, size);
    QFETCH(QString, refusal);
    const QString path = png ? writeLargePng("large.png", size) : writeFullColourProgressive("large.jpg", size);
    QVERIFY(!path.isEmpty());
    LocPictureForm form(1, nullptr);
    form.show();
    // A box that comes is answered, also one that should not.
    ModalAnswerer answerer;
    answerer.act(pickFile(path)).press("OK");

    // Pressed directly instead of through choose(), which would also wait for the OK that an
    // accepted photo does not need.
    QVERIFY(clickButton(&form, "Bild auswählen"));

    if (!refusal.isEmpty()) {
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen.at(1).title, RefusedTitle);
        QCOMPARE(answerer.seen.at(1).text, refusal + "\n" + path);
        QCOMPARE(copyPathField(&form)->text(), QString());
        return;
    }
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(sourcePathField(&form)->text(), path);
    QVERIFY(clickButton(&form, "Bild speichern"));
    // The expected size comes from the same rule as the copy, so this checks that row, file and
    // rule agree. The numbers themselves are pinned down in storedCopySizes().
    const QSize copy = PictureCopies::sizeFor(size);
    QCOMPARE(TestSupport::scalar("SELECT pictWidth FROM loc_picture").toInt(), copy.width());
    QCOMPARE(TestSupport::scalar("SELECT pictHeight FROM loc_picture").toInt(), copy.height());
    QCOMPARE(QImageReader(form.auxPath()).size(), copy);
}

void tst_LocPictureForm::refusedNonFile_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("named pipe") << true;
    QTest::newRow("folder") << false;
}

// A name that another program turned into a pipe or a folder is refused at
// once; nothing ever writes into the pipe, so a reader would wait for ever.
// Called past the file dialog, which opens a folder instead of returning it.
void tst_LocPictureForm::refusedNonFile()
{
    QFETCH(bool, pipe);
    const QString path = photoPath("photo.jpg");
    QDir().mkpath(QFileInfo(path).path());
    // The pipe or folder takes the very name that a photo would have, so the suffix gives no hint.
    QVERIFY(pipe ? ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 : QDir().mkpath(path));
    LocPictureForm form(1, nullptr);
    form.show();
    ModalAnswerer answerer;
    answerer.press("OK");

    form.importPicture(path);

    // The box is the one modal window, as the file dialog was bypassed.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, RefusedTitle);
    QCOMPARE(copyPathField(&form)->text(), QString());
    QVERIFY(previewItems(&form).isEmpty());
}

void tst_LocPictureForm::cancelAndClose()
{
    LocPictureForm form(1, nullptr);
    QVERIFY(choose(form, QString()));
    QVERIFY(!button(&form, "Bild speichern")->isEnabled());
    QVERIFY(copyPathField(&form)->text().isEmpty());

    QVERIFY(choose(form, writePhoto("first.jpg", 800, 600)));
    const QStringList prepared = shownState(&form);
    QVERIFY(choose(form, QString()));
    // Cancelling a later choice keeps the earlier picture with its paths, preview and enabled
    // button.
    QCOMPARE(shownState(&form), prepared);
    QVERIFY(button(&form, "Bild speichern")->isEnabled());

    form.show();
    QVERIFY(clickButton(&form, "Schliessen"));
    // Closing without saving gives Accepted, while a save gives 0; the result alone says nothing
    // about whether a picture was stored.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isSaved());
    QCOMPARE(pictureRows(), 0);
    QVERIFY(copiesIn(Folder001).isEmpty());
}

// Enter where no control takes it (the preview) neither presses
// "Schliessen" nor drops the prepared picture.
void tst_LocPictureForm::enterKeepsPreparedPicture()
{
    LocPictureForm form(1, nullptr);
    QVERIFY(choose(form, writePhoto("first.jpg", 800, 600)));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* preview = form.findChild<QGraphicsView*>();
    preview->setFocus();
    // A key that the view does not use travels up to the dialog, where QDialog would press its
    // default button. Return and the keypad's Enter are different keys in Qt, so both are tried.
    QTest::keyClick(preview, Qt::Key_Return);
    QTest::keyClick(preview, Qt::Key_Enter);

    QVERIFY(form.isVisible());
    QVERIFY(button(&form, "Bild speichern")->isEnabled());
    QVERIFY(clickButton(&form, "Bild speichern"));
    QVERIFY(form.isSaved());
    QCOMPARE(pictureRows(), 1);
}

// The folder is taken at the first choice; a later change of the store's
// current folder does not move the copy.
void tst_LocPictureForm::secondChoice()
{
    PictureFolderStore& store = ColorSetting::instance()->folderStore();
    LocPictureForm form(1, nullptr);
    QVERIFY(choose(form, writePhoto("first.jpg", 800, 600)));
    const QString firstCopy = copyPathField(&form)->text();
    // A file that does not belong to the form, included in the count at the end.
    QVERIFY(QFile(Folder001 + "/foreign.jpg").open(QIODevice::WriteOnly));
    // Ten reported successes make the store choose its folder again, and the check below confirms
    // that it moved on.
    for (int i = 0; i < 10; ++i)
        store.pictureStored(true);
    QCOMPARE(store.currentFolder(), QString("Folder002"));
    // Nothing was written for the first choice, so its name is still free. Without a pause both
    // choices could fall into the same millisecond and get the same name.
    QTest::qWait(5);

    QVERIFY(choose(form, writePhoto("second.jpg", 640, 480)));
    QVERIFY(clickButton(&form, "Bild speichern"));

    QVERIFY(form.auxPath().startsWith(Folder001 + "/"));
    QVERIFY(form.auxPath() != firstCopy);
    QCOMPARE(pictureRows(), 1);
    QCOMPARE(TestSupport::scalar("SELECT pictOrigPath FROM loc_picture").toString(), photoPath("second.jpg"));
    QCOMPARE(TestSupport::scalar("SELECT pictWidth FROM loc_picture").toInt(), 640);
    // The foreign file and the second copy. The first choice was replaced before saving and left
    // no file.
    QCOMPARE(copiesIn(Folder001).size(), 2);
}

void tst_LocPictureForm::groupPicture()
{
    LocPictureForm form(-1, nullptr);
    // Has to come before the choice, since the copy's path is fixed at that moment.
    form.setFolder("AuxFolder");
    QVERIFY(choose(form, writePhoto("group.jpg", 1024, 768)));
    QVERIFY(clickButton(&form, "Bild speichern"));

    QVERIFY(form.isSaved());
    QVERIFY2(QRegularExpression("^\\./Data/Pictures/AuxFolder/\\d+\\.jpg$").match(form.auxPath()).hasMatch(),
        qPrintable(form.auxPath()));
    QVERIFY(QFileInfo::exists(form.auxPath()));
    QCOMPARE(TestSupport::scalar("SELECT locpictureid FROM loc_picture").toInt(), -1);
    QVERIFY(copiesIn(Folder001).isEmpty());
}

void tst_LocPictureForm::failedWrite_data()
{
    QTest::addColumn<bool>("folderRemoved");

    QTest::newRow("folder removed") << true;
    QTest::newRow("name taken since the choice") << false;
}

// The store is one success away from its next choice, which would move it
// to Folder002: a failed write must not count.
void tst_LocPictureForm::failedWrite()
{
    QFETCH(bool, folderRemoved);
    PictureFolderStore& store = ColorSetting::instance()->folderStore();
    QCOMPARE(store.currentFolder(), QString("Folder001"));
    for (int i = 0; i < 9; ++i)
        store.pictureStored(true);
    LocPictureForm form(1, nullptr);
    QVERIFY(choose(form, writePhoto("photo.jpg", 800, 600)));
    const QString copyPath = copyPathField(&form)->text();
    const QByteArray foreign("not ours");
    if (folderRemoved) {
        // The folder goes after the choice, when the form already holds a path inside it.
        QVERIFY(QDir(Folder001).removeRecursively());
    } else {
        // The name was free at the choice and is taken now. Saving must not overwrite what is
        // there, which the comparison with the foreign bytes confirms below.
        QFile taken(copyPath);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write(foreign);
    }

    ModalAnswerer answerer;
    answerer.press("OK");
    QVERIFY(clickButton(&form, "Bild speichern"));
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, WriteFailedTitle);
    QVERIFY2(answerer.seen.first().text.contains(copyPath), qPrintable(answerer.seen.first().text));
    QVERIFY(!form.isSaved());
    QCOMPARE(pictureRows(), 0);
    if (!folderRemoved)
        QCOMPARE(TestSupport::readFile(copyPath), foreign);
    // Had the failed write counted as the tenth success, the store would have moved on by now. The
    // one success reported next does move it, so the nine earlier ones were not lost either.
    QCOMPARE(store.currentFolder(), QString("Folder001"));
    store.pictureStored(true);
    QCOMPARE(store.currentFolder(), QString("Folder002"));
}

void tst_LocPictureForm::failedInsert()
{
    // Writing the copy can still work without the table but the insert cannot, which singles out
    // the failure between the two.
    TestSupport::exec("DROP TABLE loc_picture");
    LocPictureForm form(1, nullptr);
    QVERIFY(choose(form, writePhoto("photo.jpg", 800, 600)));

    ModalAnswerer answerer;
    answerer.press("OK");
    QVERIFY(clickButton(&form, "Bild speichern"));
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("DB-Insert"));
    QVERIFY2(answerer.seen.first().text.contains("loc_picture"), qPrintable(answerer.seen.first().text));
    QCOMPARE(answerer.seen.first().buttons, QStringList { "OK" });
    QVERIFY(!form.isSaved());
    // No copy may be left behind without a row that refers to it.
    QVERIFY(copiesIn(Folder001).isEmpty());
}

void tst_LocPictureForm::removeLocPicture_data()
{
    QTest::addColumn<bool>("keepFile");
    QTest::addColumn<bool>("deleteRefused");
    QTest::addColumn<bool>("missingRow");
    QTest::addColumn<bool>("rowStays");
    QTest::addColumn<bool>("fileStays");
    QTest::addColumn<QString>("boxTitle");

    QTest::newRow("row and copy") << false << false << false << false << false << QString();
    QTest::newRow("row only, copy kept") << true << false << false << false << true << QString();
    // If the row cannot be deleted the file has to stay, or the remaining row would point to
    // nothing.
    QTest::newRow("delete refused") << false << true << false << true << true << QString("DB-Delete");
    // An id without a row is no error and shows no box, but the file stays too, as no row was
    // removed.
    QTest::newRow("missing row") << false << false << true << true << true << QString();
}

void tst_LocPictureForm::removeLocPicture()
{
    QFETCH(bool, keepFile);
    QFETCH(bool, deleteRefused);
    QFETCH(bool, missingRow);
    QFETCH(bool, rowStays);
    QFETCH(bool, fileStays);
    QFETCH(QString, boxTitle);
    const QString copy = Folder001 + "/20121514793.jpg";
    TestSupport::writeImage(copy, 666, 500);
    const int id = TestSupport::exec(QString("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, "
                                             "pictWidth, locpictureid) VALUES ('%1', '/photos/a.jpg', 500, 666, 4)")
                                         .arg(copy));
    // The trigger makes SQLite abort the delete with the message "kept", which must turn up in the
    // box.
    if (deleteRefused)
        TestSupport::exec("CREATE TRIGGER keep BEFORE DELETE ON loc_picture BEGIN SELECT RAISE(ABORT, 'kept'); END");
    LocPictureForm form(4, nullptr);

    ModalAnswerer answerer;
    // Queued for the refused delete. In the other rows no box comes and the answer stays unused.
    answerer.press("OK");
    // The table holds a single row, so the next id is sure to match none.
    form.removeLocPicture(missingRow ? id + 1 : id, keepFile);

    QCOMPARE(answerer.seen.isEmpty(), boxTitle.isEmpty());
    if (!boxTitle.isEmpty()) {
        QCOMPARE(answerer.seen.first().title, boxTitle);
        QVERIFY(answerer.seen.first().text.contains("kept"));
    }
    QCOMPARE(pictureRows(), rowStays ? 1 : 0);
    QCOMPARE(QFileInfo::exists(copy), fileStays);
}

void tst_LocPictureForm::loadPicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("loaded");

    QTest::newRow("stored copy") << "jpeg" << QSize(666, 500) << QSize(666, 500);
    QTest::newRow("wider than the bound") << "jpeg" << QSize(1500, 1000) << QSize(750, 500);
    // 700 * 600 / 900 is 466.67 and is rounded to 467, unlike the stored copy's width, which drops
    // its fraction.
    QTest::newRow("higher than the bound") << "jpeg" << QSize(700, 900) << QSize(467, 600);
    // An invalid size stands for a null image: a file that is missing or cannot be read gives no
    // picture.
    QTest::newRow("missing file") << "missing" << QSize(666, 500) << QSize();
    QTest::newRow("not an image") << "text" << QSize(666, 500) << QSize();
}

void tst_LocPictureForm::loadPicture()
{
    QFETCH(QString, kind);
    QFETCH(QSize, source);
    QFETCH(QSize, loaded);
    const QString copy = Folder001 + "/2012151479.jpg";
    if (kind == "jpeg")
        TestSupport::writeImage(copy, source.width(), source.height());
    else if (kind == "text")
        writeBytes(copy, "Lok 101");
    QSqlQuery query;
    // Width and height are stored as 0, so a correct result must come from the file and not from
    // the row.
    QVERIFY_SQL(query,
        exec(QString("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, "
                     "locpictureid) VALUES ('%1', '', 0, 0, 1)")
                 .arg(copy)));
    QVERIFY_SQL(query, exec("SELECT * FROM loc_picture"));
    QVERIFY(query.next());

    const QImage image = LocPictureForm().loadPicture(query.record());

    QCOMPARE(image.isNull(), !loaded.isValid());
    if (loaded.isValid())
        QCOMPARE(image.size(), loaded);
}

// Supplies main() with an application object and runs the tests. The include below is needed
// because a class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(tst_LocPictureForm)
#include "tst_LocPictureForm.moc"
