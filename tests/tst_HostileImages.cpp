#include "pictures/ImageFile.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/LocGroupForm.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/dialogs/LocseenForm.h"
#include "ui/mainwindow/ApplWindow.h"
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
#include <sys/stat.h>

using namespace CollectionFixture;
using FormControls::button;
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
    { "30000 x 1", "wide-30000x1.png", QSize(30000, 1), true },
    { "30000 x 30000", "huge-30000x30000.png", QSize(30000, 30000), false },
    { "fuzz: progressive 63280 x 14880", "fuzz-oom-progressive-63280x14880.jpg", QSize(63280, 14880), false },
    { "fuzz: progressive 65328 x 15103", "fuzz-oom-progressive-65328x15103.jpg", QSize(65328, 15103), false },
    { "fuzz: progressive 4144 x 65488", "fuzz-timeout-progressive-4144x65488.jpg", QSize(4144, 65488), false },
};

// No regular file: made where a test places them, never opened as images.
const QString NamedPipe = "(named pipe)";
const QString Folder = "(folder)";

bool isSpecial(const QString& file)
{
    return file == NamedPipe || file == Folder;
}

void hostileFiles()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("header");
    QTest::addColumn<bool>("readable");
    for (const HostileFile& hostile : HostileFiles)
        QTest::newRow(hostile.tag) << QString(hostile.file) << hostile.header << hostile.readable;
    QTest::newRow("named pipe") << NamedPipe << QSize() << false;
    QTest::newRow("folder") << Folder << QSize() << false;
}

QString hostile(const QString& file)
{
    return HostileFolder + file;
}

// The hostile file at a place below the working directory, as the
// program finds its copies and button images. Nothing ever writes into the
// named pipe: a reader that opens it waits for ever.
QString placed(const QString& file, const QString& target)
{
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    bool made = false;
    if (file == NamedPipe)
        made = ::mkfifo(QFile::encodeName(target).constData(), 0600) == 0;
    else if (file == Folder)
        made = QDir().mkpath(target);
    else
        made = QFile::copy(hostile(file), target);
    if (!made)
        qWarning() << "cannot place" << file << "at" << target;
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

// A 16 x 16 progressive grey JPEG whose frame header claims size and the
// sampling factors (horizontal << 4 | vertical). A single component is
// decoded block by block whatever its factors, so libjpeg takes any of 1
// to 4 and the picture still decodes; a claimed size decodes as well, the
// missing data filled in.
QByteArray claimingFrame(const QSize& size, int sampling)
{
    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(128);
    return TestSupport::claimingProgressiveJpeg(grey, size, { sampling });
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
    void frameBounds_data();
    void frameBounds();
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
    void shrinkingFile_data();
    void shrinkingFile();
    void oversizedFile();
    void startBesideSpecialFiles_data();
    void startBesideSpecialFiles();
    void pixelSize_data();
    void pixelSize();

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
    const QString path = isSpecial(file) ? placed(file, "./Hostile/" + file) : hostile(file);
    QCOMPARE(ImageFile::isImageFile(path), !isSpecial(file));
    if (!isSpecial(file)) {
        QFile device(path);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(ImageFile::size(&device), header);
        QVERIFY(device.seek(0));
        QCOMPARE(ImageFile::read(&device).size(), readable ? header : Nothing);
        QVERIFY(device.seek(0));
        QCOMPARE(ImageFile::readReduced(&device, [](const QSize&) { return QSize(1, 1); }).size(),
            readable ? header : Nothing);
    }

    QCOMPARE(ImageFile::size(path), header);
    QCOMPARE(ImageFile::read(path).size(), readable ? header : Nothing);
    const QSize half = readable ? QSize((header.width() + 1) / 2, (header.height() + 1) / 2) : QSize(10, 10);
    QCOMPARE(ImageFile::read(path, half).size(), readable ? half : Nothing);
    const auto smallest = [](const QSize&) { return QSize(1, 1); };
    QSize source;
    QCOMPARE(ImageFile::readReduced(path, smallest, &source).size(), readable ? header : Nothing);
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
// nothing; a readable one is shown within its column; what is no file gets
// no place, as a copy that does not open.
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
    if (isSpecial(file)) {
        QVERIFY(tiles.isEmpty());
        return;
    }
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
    QFETCH(QSize, header);
    QFETCH(bool, readable);
    addGroup("Dampf", placed(file, "./Data/Pictures/AuxFolder/" + file));
    PictureScrollList list(nullptr);
    const QList<PictureItem*> buttons = list.findChildren<PictureItem*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->icon().isNull(), !readable);
    // The readable files are slivers one pixel thin.
    const QSize sliver = header.width() < header.height() ? QSize(1, 120) : QSize(120, 1);
    if (readable)
        QCOMPARE(buttons.first()->icon().availableSizes(), QList<QSize>({ sliver }));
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
    if (file == Folder)
        QSKIP("a file dialog opens a folder instead of returning it");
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

// A copy that opens but does not decode leaves the preview empty without
// a box; what is no file is told as a missing one.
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
    ModalAnswerer answerer;
    if (isSpecial(file))
        answerer.press("OK");
    QVERIFY(clickButton(&form, "Bild zeigen"));
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.size(), isSpecial(file) ? 1 : 0);
    QCOMPARE(shownSizes(previewPixmaps(&form)), readable ? QList<QSize>({ fitted(header, 400, 400) }) : QList<QSize>());
}

void tst_HostileImages::groupFormPreview_data()
{
    hostileFiles();
}

// As in the entry form: a picture that opens but does not decode leaves
// the preview empty without a box; what is no file is told as a missing one.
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
    if (isSpecial(file))
        answerer.press("OK");
    QVERIFY(clickButton(&form, "Bild zeigen"));
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(answerer.seen.size(), isSpecial(file) ? 1 : 0);
    QCOMPARE(shownSizes(previewPixmaps(&form)), readable ? QList<QSize>({ fitted(header, 400, 400) }) : QList<QSize>());
    if (isSpecial(file)) {
        QCOMPARE(answerer.seen.value(0).title, QString("File-Info"));
        QCOMPARE(answerer.seen.value(0).text, QString("Die Datei konnte nicht gefunden werden!"));
    }
}

void tst_HostileImages::shrinkingFile_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("keptBytes");
    for (const char* place : { "read", "reduced read", "tile picture", "group icon" }) {
        QTest::addRow("%s, cut to nothing", place) << place << 0;
        QTest::addRow("%s, cut to half", place) << place << 20000;
    }
}

// A copy that shrinks after its size was taken (another program writing
// it, a network mount dropping it) reads as unreadable, never as a crash.
void tst_HostileImages::shrinkingFile()
{
    QFETCH(QString, place);
    QFETCH(int, keptBytes);
    const QString copy = CopyFolder + "shrinking.jpg";
    TestSupport::writeImage(copy, 640, 480);
    QVERIFY(QFileInfo(copy).size() > 2 * keptBytes);
    int cuts = 0;
    ImageFile::setBeforeReadHook([&](const QString& path) {
        if (path == copy && QFile::resize(path, keptBytes))
            ++cuts;
    });
    const auto smallest = [](const QSize&) { return QSize(1, 1); };
    if (place == "read") {
        QVERIFY(ImageFile::read(copy).isNull());
    } else if (place == "reduced read") {
        QVERIFY(ImageFile::readReduced(copy, smallest).isNull());
    } else if (place == "tile picture") {
        const int entry = addEntry(addSeries("218", addGroup("Diesel")), "218 001", "Hamm", "", QDate(2001, 1, 1));
        addPicture(entry, copy);
        QList<QSqlRecord> records;
        LocDataManager::instance()->getPicturesOfLocseen(entry, records);
        QGraphicsScene scene;
        const QList<TilePicture*> tiles = TilePicture::makeTilePictures(records, 80, entry);
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles.first()->place(&scene, entry), 200);
        QCOMPARE(tiles.first()->scaledImage().size(), Nothing);
        qDeleteAll(tiles);
    } else {
        addGroup("Dampf", copy);
        PictureScrollList list(nullptr);
        QVERIFY(list.findChild<PictureItem*>()->icon().isNull());
    }
    ImageFile::setBeforeReadHook(nullptr);
    QCOMPARE(cuts, 1);
}

// A file of a gigabyte that begins as a JPEG (a disk image renamed, a
// damaged copy) is refused before it is read into memory; the peak resident
// bound of cleanup() holds it.
void tst_HostileImages::oversizedFile()
{
    const QString copy = CopyFolder + "huge.jpg";
    TestSupport::writeImage(copy, 64, 48);
    QVERIFY(QFile::resize(copy, qint64(1) << 30));
    const auto smallest = [](const QSize&) { return QSize(1, 1); };
    QVERIFY(ImageFile::read(copy).isNull());
    QVERIFY(ImageFile::readReduced(copy, smallest).isNull());
}

void tst_HostileImages::startBesideSpecialFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("named pipe") << NamedPipe;
    QTest::newRow("folder") << Folder;
}

// A group picture that is no file once hung the start for ever: the main
// window comes up with the other groups' pictures.
void tst_HostileImages::startBesideSpecialFiles()
{
    QFETCH(QString, file);
    addGroup("Dampf", placed(file, "./Data/Pictures/AuxFolder/" + file));
    const QString good = "./Data/Pictures/AuxFolder/elektro.jpg";
    TestSupport::writeImage(good, 800, 600);
    addGroup("Elektro", good);
    ApplWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList shown;
    for (PictureItem* item : window.findChildren<PictureItem*>())
        shown.append(item->icon().isNull() ? "none" : "icon");
    QCOMPARE(shown, QStringList({ "none", "icon" }));
}

void tst_HostileImages::frameBounds_data()
{
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<int>("sampling");
    QTest::addColumn<bool>("decodes");
    const QSize small(16, 16);
    QTest::newRow("sampling 1 x 1") << small << 0x11 << true;
    QTest::newRow("sampling 4 x 1") << small << 0x41 << true;
    QTest::newRow("sampling 1 x 4") << small << 0x14 << true;
    QTest::newRow("sampling 4 x 4") << small << 0x44 << true;
    QTest::newRow("sampling 0 x 1") << small << 0x01 << false;
    QTest::newRow("sampling 1 x 0") << small << 0x10 << false;
    QTest::newRow("sampling 5 x 1") << small << 0x51 << false;
    QTest::newRow("sampling 1 x 5") << small << 0x15 << false;
    // libjpeg rounds each component's blocks up to whole MCUs of its
    // factors; the coefficients may take 256 MB, 2048 x 1024 blocks.
    QTest::newRow("2 x 2, whole MCUs at the limit") << QSize(16384, 8192) << 0x22 << true;
    QTest::newRow("4 x 4, rounding to MCUs goes over") << QSize(16385, 8176) << 0x44 << false;
    QTest::newRow("4 x 1, rounded up to the limit") << QSize(16353, 8192) << 0x41 << true;
    QTest::newRow("4 x 1, rounding across goes over") << QSize(16385, 8177) << 0x41 << false;
    QTest::newRow("1 x 4, rounded up to the limit") << QSize(16384, 8161) << 0x14 << true;
    QTest::newRow("1 x 4, rounding down goes over") << QSize(16392, 8161) << 0x14 << false;
}

// Each bound of the frame on both sides: the file within it decodes at
// the smallest reduction, one past it is refused.
void tst_HostileImages::frameBounds()
{
    QFETCH(QSize, claimed);
    QFETCH(int, sampling);
    QFETCH(bool, decodes);
    const QByteArray jpeg = claimingFrame(claimed, sampling);
    QVERIFY(!jpeg.isEmpty());
    const QString path = CopyFolder + "frame.jpg";
    TestSupport::writeFile(path, jpeg);
    const QImage image = ImageFile::readReduced(path, [](const QSize&) { return QSize(1, 1); });
    QCOMPARE(image.size(), decodes ? QSize(claimed.width() / 8, claimed.height() / 8) : Nothing);
}

void tst_HostileImages::pixelSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("rounded") << 347.5 << 259.49 << QSize(348, 259);
    QTest::newRow("sliver across") << 300.0 << 0.01 << QSize(300, 1);
    QTest::newRow("sliver down") << 0.01 << 199.98 << QSize(1, 200);
    QTest::newRow("nothing either way") << 0.0 << 0.0 << QSize(1, 1);
}

void tst_HostileImages::pixelSize()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QSize, pixels);
    QCOMPARE(ImageFile::pixelSize(width, height), pixels);
}

QTEST_MAIN(tst_HostileImages)
#include "tst_HostileImages.moc"
