#include "storage/ImageFile.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/LocGroupForm.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/dialogs/LocseenForm.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureItem.h"
#include "ui/scene/PictureScrollList.h"
#include "ui/scene/TilePicture.h"

#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPushButton>
#include <QSqlField>
#include <QTableView>

#include <memory>

using namespace CollectionFixture;
using FormControls::clickRow;
using FormControls::table;

namespace {

// The regression set: broken and hostile files, the fuzzer's findings
// among them. Every file there must have a row in hostileFiles().
const QString HostileFolder = QString(RAVO_SOURCE_DIR) + "/tests/data/hostile/";
const QStringList NotImages = { "make_hostile.py", "README.md" };
// Whatever the files claim, the process never comes near gigabytes.
const qint64 PeakResidentLimitKB = 600 * 1024;
const QString CopyFolder = "./Data/Pictures/Folder001/";
// The size of a null image or pixmap.
const QSize Nothing(0, 0);

// What each file is: the size in its header (invalid when even that
// cannot be read) and whether the picture decodes at all.
struct HostileFile {
    const char* tag;
    const char* file;
    QSize header;
    bool readable;
};

const HostileFile HostileFiles[] = {
    { "zero bytes", "empty.jpg", QSize(), false },
    { "BMP named .png", "bitmap-named.png", QSize(), false },
    { "truncated JPEG", "truncated.jpg", QSize(640, 480), false },
    { "IHDR larger than the data", "lying-header.png", QSize(4000, 3000), false },
    { "IHDR with a bad CRC", "lying-header-bad-crc.png", QSize(), false },
    { "1 x 30000", "tall-1x30000.png", QSize(1, 30000), true },
    { "30000 x 30000", "huge-30000x30000.png", QSize(30000, 30000), false },
    { "fuzz: progressive 63280 x 14880", "fuzz-oom-progressive-63280x14880.jpg", QSize(63280, 14880), false },
    { "fuzz: progressive 65328 x 15103", "fuzz-oom-progressive-65328x15103.jpg", QSize(65328, 15103), false },
    { "fuzz: progressive 4144 x 65488", "fuzz-timeout-progressive-4144x65488.jpg", QSize(4144, 65488), false },
};

void hostileFiles()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("header");
    QTest::addColumn<bool>("readable");
    for (const HostileFile& hostile : HostileFiles)
        QTest::newRow(hostile.tag) << QString(hostile.file) << hostile.header << hostile.readable;
}

QString hostile(const QString& file)
{
    return HostileFolder + file;
}

// The hostile file at a place below the working directory, as the
// program finds its copies and button images.
QString placed(const QString& file, const QString& target)
{
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    if (!QFile::copy(hostile(file), target))
        qWarning() << "cannot copy" << file << "to" << target;
    return target;
}

// Each test's own peak: writing 5 to clear_refs restarts VmHWM.
void restartPeakResident()
{
    QFile clearRefs("/proc/self/clear_refs");
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        qWarning() << "cannot restart the peak resident size";
}

qint64 peakResidentKB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

QList<QGraphicsPixmapItem*> pixmapItems(const QList<QGraphicsItem*>& items)
{
    QList<QGraphicsPixmapItem*> pixmaps;
    for (QGraphicsItem* item : items) {
        if (auto* pixmap = qgraphicsitem_cast<QGraphicsPixmapItem*>(item))
            pixmaps.append(pixmap);
    }
    return pixmaps;
}

QList<QGraphicsPixmapItem*> previewPixmaps(QWidget* form)
{
    return pixmapItems(form->findChild<QGraphicsView*>()->scene()->items());
}

// Only a picture that shows something counts: an item may hold a null pixmap.
QList<QSize> shownSizes(const QList<QGraphicsPixmapItem*>& items)
{
    QList<QSize> sizes;
    for (QGraphicsPixmapItem* item : items) {
        if (!item->pixmap().isNull())
            sizes.append(item->pixmap().size());
    }
    return sizes;
}

QSize fitted(const QSize& source, int side, int height)
{
    const auto size = LocPictureForm::fitSize(source.width(), source.height(), side, height);
    return ImageFile::pixelSize(size.first, size.second);
}

QPushButton* button(QWidget* form, const QString& text)
{
    for (QPushButton* candidate : form->findChildren<QPushButton*>()) {
        if (QString(candidate->text()).remove('&') == text)
            return candidate;
    }
    return nullptr;
}

QSqlRecord pictureRecord(const QString& copy)
{
    QSqlRecord record;
    QSqlField field("pictAuxPath", QMetaType(QMetaType::QString));
    field.setValue(copy);
    record.append(field);
    return record;
}

}

class tst_HostileImages : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyFileHasARow();
    void imageFile_data();
    void imageFile();
    void allocationBounds_data();
    void allocationBounds();
    void shippedWindowIcon();
    void windowIcon_data();
    void windowIcon();
    void buttonImage_data();
    void buttonImage();
    void tilePicture_data();
    void tilePicture();
    void groupIcon_data();
    void groupIcon();
    void pictureFormChoice_data();
    void pictureFormChoice();
    void sceneLoader_data();
    void sceneLoader();
    void entryFormPreview_data();
    void entryFormPreview();
    void groupFormPreview_data();
    void groupFormPreview();

private:
    std::unique_ptr<TempWorkDir> m_workDir;
    DialogPrompt m_prompt;
};

void tst_HostileImages::init()
{
    restartPeakResident();
    m_workDir = std::make_unique<TempWorkDir>();
    UserPrompt::install(&m_prompt);
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
}

void tst_HostileImages::cleanup()
{
    TestSupport::closeDatabase();
    m_workDir.reset();
    const qint64 peak = peakResidentKB();
    QVERIFY2(peak > 0 && peak < PeakResidentLimitKB, qPrintable(QString("peak resident %1 kB").arg(peak)));
}

// A finding dropped into the folder without a row would be read by nothing.
void tst_HostileImages::everyFileHasARow()
{
    QStringList files = QDir(HostileFolder).entryList(QDir::Files, QDir::Name);
    for (const QString& notImage : NotImages)
        files.removeAll(notImage);
    QStringList rows;
    for (const HostileFile& hostile : HostileFiles)
        rows.append(hostile.file);
    rows.sort();
    QCOMPARE(files, rows);
}

void tst_HostileImages::imageFile_data()
{
    hostileFiles();
}

// Path and device give the same answers; a readable file (a PNG, which
// comes unreduced) decodes at its header's size, scaled when asked;
// everything else is null.
void tst_HostileImages::imageFile()
{
    QFETCH(QString, file);
    QFETCH(QSize, header);
    QFETCH(bool, readable);
    const QString path = hostile(file);
    QFile device(path);
    QVERIFY(device.open(QIODevice::ReadOnly));

    QCOMPARE(ImageFile::size(path), header);
    QCOMPARE(ImageFile::size(&device), header);
    QVERIFY(device.seek(0));
    QCOMPARE(ImageFile::read(&device).size(), readable ? header : Nothing);
    QCOMPARE(ImageFile::read(path).size(), readable ? header : Nothing);
    const QSize half = readable ? QSize((header.width() + 1) / 2, header.height() / 2) : QSize(10, 10);
    QCOMPARE(ImageFile::read(path, half).size(), readable ? half : Nothing);
    const auto smallest = [](const QSize&) { return QSize(1, 1); };
    QSize source;
    QCOMPARE(ImageFile::readReduced(path, smallest, &source).size(), readable ? header : Nothing);
    QVERIFY(device.seek(0));
    QCOMPARE(ImageFile::readReduced(&device, smallest).size(), readable ? header : Nothing);
    if (readable)
        QCOMPARE(source, header);
    else
        QVERIFY(ImageFile::icon(path).isNull());
}

void tst_HostileImages::allocationBounds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("8192 x 8192 pixels: at the limit") << "pixels-8192x8192.png" << QSize(8192, 8192);
    QTest::newRow("8192 x 8193 pixels: one row over") << "pixels-8192x8193.png" << Nothing;
    QTest::newRow("JPEG source 16384 x 16384") << "source-16384x16384.jpg" << QSize(2048, 2048);
    QTest::newRow("JPEG source 16384 x 16385") << "source-16384x16385.jpg" << Nothing;
    QTest::newRow("progressive, coefficients at the limit") << "coefficients-16384x8192.jpg" << QSize(2048, 1024);
    QTest::newRow("progressive, one block row over") << "coefficients-16384x8193.jpg" << Nothing;
    QTest::newRow("32 scans") << "scans-32.jpg" << QSize(2, 2);
    QTest::newRow("33 scans") << "scans-33.jpg" << Nothing;
}

// Each bound on both sides: the file at the bound decodes (JPEGs at the
// smallest reduction), one step over it is refused.
void tst_HostileImages::allocationBounds()
{
    QFETCH(QString, file);
    QFETCH(QSize, decoded);
    const auto smallest = [](const QSize&) { return QSize(1, 1); };
    QCOMPARE(ImageFile::readReduced(hostile("bounds/" + file), smallest).size(), decoded);
}

// The icon the dialogs load is the one the toolkit would make of the file.
void tst_HostileImages::shippedWindowIcon()
{
    const QIcon icon = ImageFile::icon("./Lok.ico");
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QIcon("./Lok.ico").availableSizes());
    LocPictureForm form(-1, nullptr);
    QCOMPARE(form.windowIcon().availableSizes(), icon.availableSizes());
}

void tst_HostileImages::windowIcon_data()
{
    hostileFiles();
}

void tst_HostileImages::windowIcon()
{
    QFETCH(QString, file);
    QFETCH(bool, readable);
    placed(file, "./Lok.ico");
    LocPictureForm form(-1, nullptr);
    QCOMPARE(form.windowIcon().isNull(), !readable);
}

void tst_HostileImages::buttonImage_data()
{
    hostileFiles();
}

// An unreadable button image gives a null pixmap that cannot be pressed.
void tst_HostileImages::buttonImage()
{
    QFETCH(QString, file);
    QFETCH(bool, readable);
    placed(file, "./images/Bearbeiten-Button.png");
    const Picture edit(EditButton);
    QCOMPARE(edit.picture().size(), readable ? QSize(25, 25) : Nothing);
    QCOMPARE(edit.boundingRect().height(), readable ? 25.0 : 0.0);
}

void tst_HostileImages::tilePicture_data()
{
    hostileFiles();
}

// A copy that opens but does not decode takes its place as 0 x 0 and shows
// nothing; a readable one is shown within its column.
void tst_HostileImages::tilePicture()
{
    QFETCH(QString, file);
    QFETCH(QSize, header);
    QFETCH(bool, readable);
    const int entry = addEntry(addSeries("218", addGroup("Diesel")), "218 001", "Hamm", "", QDate(2001, 1, 1));
    addPicture(entry, placed(file, CopyFolder + file));
    QList<QSqlRecord> records;
    LocDataManager::instance()->getPicturesOfLocseen(entry, records);
    QGraphicsScene scene;
    const QList<TilePicture*> tiles = TilePicture::makeTilePictures(records, 80, entry);
    QCOMPARE(tiles.size(), 1);
    QCOMPARE(tiles.first()->place(&scene, entry), 200);

    const QSize expected = readable
        ? ImageFile::pixelSize(tiles.first()->scaledSize().width(), tiles.first()->scaledSize().height())
        : Nothing;
    QCOMPARE(QSize(tiles.first()->width(), tiles.first()->height()), readable ? header : Nothing);
    QCOMPARE(tiles.first()->scaledImage().size(), expected);
    const QList<QGraphicsItem*> items = scene.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(qgraphicsitem_cast<Picture*>(items.first())->picture().size(), expected);
    qDeleteAll(tiles);
}

void tst_HostileImages::groupIcon_data()
{
    hostileFiles();
}

void tst_HostileImages::groupIcon()
{
    QFETCH(QString, file);
    QFETCH(bool, readable);
    addGroup("Dampf", placed(file, "./Data/Pictures/AuxFolder/" + file));
    PictureScrollList list(nullptr);
    const QList<PictureItem*> buttons = list.findChildren<PictureItem*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->icon().isNull(), !readable);
    if (readable)
        QCOMPARE(buttons.first()->icon().availableSizes(), QList<QSize>({ QSize(1, 120) }));
}

void tst_HostileImages::pictureFormChoice_data()
{
    hostileFiles();
}

// Chosen in the file dialog, a hostile file is refused with "Bild-Fehler"
// or prepared as a copy within 750 x 500 and a preview within 390 x 260.
void tst_HostileImages::pictureFormChoice()
{
    QFETCH(QString, file);
    QFETCH(QSize, header);
    QFETCH(bool, readable);
    const QString chosen = QDir::current().absoluteFilePath(placed(file, "./Fotos/" + file));
    LocPictureForm form(-1, nullptr);
    form.show();
    ModalAnswerer answerer;
    answerer.chooseFile(chosen);
    if (!readable)
        answerer.press("OK");
    QVERIFY(clickButton(&form, "Bild auswählen"));
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(button(&form, "Bild speichern")->isEnabled(), readable);
    if (!readable) {
        QCOMPARE(answerer.seen.value(1).title, QString("Bild-Fehler"));
        QVERIFY(previewPixmaps(&form).isEmpty());
        return;
    }
    QCOMPARE(shownSizes(previewPixmaps(&form)), QList<QSize>({ fitted(header, 390, 260) }));
    QVERIFY(clickButton(&form, "Bild speichern"));
    QVERIFY(form.isSaved());
    const QSize copy = ImageFile::size(form.auxPath());
    QVERIFY2(copy.isValid() && copy.width() <= 750 && copy.height() <= 500, qPrintable(form.auxPath()));
}

void tst_HostileImages::sceneLoader_data()
{
    hostileFiles();
}

void tst_HostileImages::sceneLoader()
{
    QFETCH(QString, file);
    QFETCH(QSize, header);
    QFETCH(bool, readable);
    LocPictureForm loader;
    const QImage image = loader.loadPicture(pictureRecord(placed(file, CopyFolder + file)));
    QCOMPARE(image.size(), readable ? fitted(header, 750, 600) : Nothing);
}

void tst_HostileImages::entryFormPreview_data()
{
    hostileFiles();
}

// The copy opens, so no box: an unreadable one leaves the preview empty.
void tst_HostileImages::entryFormPreview()
{
    QFETCH(QString, file);
    QFETCH(QSize, header);
    QFETCH(bool, readable);
    const int entry = addEntry(addSeries("218", addGroup("Diesel")), "218 001", "Hamm", "", QDate(2001, 1, 1));
    addPicture(entry, placed(file, CopyFolder + file));
    LocseenForm form(entry, 0, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableView* pictures = form.findChild<QTableView*>();
    QTest::mouseClick(
        pictures->viewport(), Qt::LeftButton, {}, pictures->visualRect(pictures->model()->index(0, 1)).center());
    QVERIFY(clickButton(&form, "Bild zeigen"));
    QCOMPARE(shownSizes(previewPixmaps(&form)), readable ? QList<QSize>({ fitted(header, 400, 400) }) : QList<QSize>());
}

void tst_HostileImages::groupFormPreview_data()
{
    hostileFiles();
}

// The group form treats a picture it cannot decode like a missing one.
void tst_HostileImages::groupFormPreview()
{
    QFETCH(QString, file);
    QFETCH(QSize, header);
    QFETCH(bool, readable);
    addGroup("Dampf", placed(file, "./Data/Pictures/AuxFolder/" + file));
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "Dampf"));
    ModalAnswerer answerer;
    if (!readable)
        answerer.press("OK");
    QVERIFY(clickButton(&form, "Bild zeigen"));
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(shownSizes(previewPixmaps(&form)), readable ? QList<QSize>({ fitted(header, 400, 400) }) : QList<QSize>());
    if (!readable) {
        QCOMPARE(answerer.seen.value(0).title, QString("File-Info"));
        QCOMPARE(answerer.seen.value(0).text, QString("Die Datei konnte nicht gefunden werden!"));
    }
}

QTEST_MAIN(tst_HostileImages)
#include "tst_HostileImages.moc"
