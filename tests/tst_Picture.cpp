/*
 * Exercises Picture and TextItem in a real QGraphicsScene: the image, size and bounds they get,
 * where they take hits, what they paint and what a double click does. Painting is checked by
 * rendering the scene into an image and reading single pixels, while clicks pass through a shown
 * SceneView. For the length of a test, file URLs are redirected to openFile(), so m_openedUrls
 * tells what would have been opened. Message boxes are answered by a ModalAnswerer that must be
 * armed before the click, and debug output is caught by a message handler installed around it.
 */
#include "storage/ColorSetting.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/scene/Picture.h"
#include "ui/scene/TextItem.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Compared as a whole string, so the blanks at both ends count.
const QString DebugLine = " -> TextItem::mouseDoubleClickEvent ";

// Kept at file level because a Qt message handler is a plain function and cannot carry state of
// its own.
QStringList debugLines;
QtMessageHandler previousHandler = nullptr;

// Passes other kinds of message on to the handler that was active before, so warnings still reach
// the test output.
void collectDebugLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        debugLines.append(message);
    else
        previousHandler(type, context, message);
}

// A view on scene that shows its top-left 600 x 400 pixels unscaled.
class SceneView : public QGraphicsView {
public:
    explicit SceneView(QGraphicsScene* scene)
        : QGraphicsView(scene)
    {
        // A fixed scene rectangle of the same size as the viewport keeps scene and viewport points
        // equal. A frame, scroll bars or a rectangle computed from the items would shift them.
        setSceneRect(0, 0, 600, 400);
        setFrameStyle(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        resize(600, 400);
        show();
    }

    void doubleClick(const QPointF& scenePoint)
    {
        // A graphics view receives mouse events through its viewport, so the click goes there, in
        // viewport coordinates.
        QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, mapFromScene(scenePoint));
    }
};

// Source and target rectangle are the same, so pixel (x, y) of the image is the scene point (x,
// y). Grey marks what no item has painted.
QImage render(QGraphicsScene& scene, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return image;
}

// Lets a reader that waits in opening the pipe at path go on, by opening
// and closing its writing end, until it is destroyed.
class PipeReleaser {
public:
    explicit PipeReleaser(const QString& path)
        : m_thread([this, name = QFile::encodeName(path)] {
            while (!m_stop) {
                // With O_NONBLOCK, opening a pipe for writing fails while no reader has it open.
                // Success therefore means that a reader has come, and closing at once gives it the
                // end of the file.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }
    ~PipeReleaser()
    {
        m_stop = true;
        // A std::thread that is still joinable when destroyed ends the program. The loop sees
        // m_stop after at most one pause of about 10 ms.
        m_thread.join();
    }

private:
    // Has to stay above m_thread: members are initialised in this order, and the thread reads the
    // flag as soon as it starts.
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

QPixmap filledPixmap(const QSize& size, const QColor& color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

}

class tst_Picture : public QObject {
    Q_OBJECT

public slots:
    // Not among the private slots, so QtTest does not run it as a test, yet QDesktopServices can
    // still call it by name.
    void openFile(const QUrl& url) { m_openedUrls.append(url); }

private slots:
    void init();
    void cleanup();

    void buttonImages_data();
    void buttonImages();
    void unusableButtonImage_data();
    void unusableButtonImage();
    void hitArea_data();
    void hitArea();
    void photoFrame();
    void doubleClickOnPhoto_data();
    void doubleClickOnPhoto();

    void addText_data();
    void addText();
    void textDoubleClick_data();
    void textDoubleClick();

private:
    std::unique_ptr<TempWorkDir> m_dir;
    QList<QUrl> m_openedUrls;
};

void tst_Picture::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
    // One test object serves every test and data row, so URLs from the row before have to go.
    m_openedUrls.clear();
    QDesktopServices::setUrlHandler("file", this, "openFile");
}

void tst_Picture::cleanup()
{
    // Undoes the redirection made in init(), so that it does not outlast the test.
    QDesktopServices::unsetUrlHandler("file");
    TestSupport::closeDatabase();
    m_dir.reset();
}

void tst_Picture::buttonImages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");

    QTest::newRow("edit") << int(EditButton) << "Bearbeiten-Button.png" << QSize(25, 25);
    QTest::newRow("delete") << int(DeleteButton) << "Loeschen-Button.png" << QSize(25, 25);
    QTest::newRow("left arrow") << int(LeftArrow) << "leftArrow.png" << QSize(20, 100);
    QTest::newRow("right arrow") << int(RightArrow) << "rightArrow.png" << QSize(20, 100);
    QTest::newRow("count badge") << int(CountBadge) << "lokCount.png" << QSize(38, 22);
    QTest::newRow("back") << int(BackButton) << "backArrow.png" << QSize(100, 40);
    QTest::newRow("more") << int(MoreButton) << "more.png" << QSize(100, 40);
    // 9 stands for no known button; such a kind gets the image and size of the edit button.
    QTest::newRow("unknown kind looks like edit") << 9 << "Bearbeiten-Button.png" << QSize(25, 25);
}

// Each kind shows its own file at its own size, whatever the file's proportions.
void tst_Picture::buttonImages()
{
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(QSize, size);

    const Picture shipped(kind);
    QCOMPARE(shipped.kind(), kind);
    QCOMPARE(shipped.imagePath(), "./images/" + file);
    QCOMPARE(shipped.picture().size(), size);
    // The bounds reach 4 pixels beyond the image on the left and right, but not above or below: a
    // 25 x 25 button spans x from -4 to 29 and y from 0 to 25.
    QCOMPARE(shipped.boundingRect(), QRectF(-4, 0, size.width() + 8, size.height()));
    QCOMPARE(shipped.id(), 0);
    QVERIFY(shipped.key().isEmpty());
    QVERIFY(shipped.text().isEmpty());
    QVERIFY(!(shipped.flags() & (QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable)));
    QVERIFY(shipped.acceptDrops());
    // The image of a button is found in picture(); pixmap() stays null for it.
    QVERIFY(shipped.pixmap().isNull());

    // Replaces the file by one of 61 x 47 pixels. The next Picture has to show it, so the image
    // may not be kept from the first one, and it is stretched without regard to proportions.
    const QImage odd = TestSupport::writeImage("images/" + file, 61, 47, "PNG");
    const Picture stretched(kind);
    // Images of different formats do not compare equal, so both sides are brought to RGB32 first.
    QCOMPARE(stretched.picture().toImage().convertToFormat(QImage::Format_RGB32),
        odd.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32));
}

void tst_Picture::unusableButtonImage_data()
{
    QTest::addColumn<QByteArray>("content");

    // Empty content means that the file is removed and not written again.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not an image") << QByteArray("no picture here");
}

// A button without its image is not drawn and cannot be pressed.
void tst_Picture::unusableButtonImage()
{
    QFETCH(QByteArray, content);

    QVERIFY(QFile::remove("images/more.png"));
    if (!content.isEmpty()) {
        QFile file("images/more.png");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QGraphicsScene scene;
    Picture* more = new Picture(MoreButton);
    scene.addItem(more);
    more->setPos(50, 50);
    QVERIFY(more->picture().isNull());
    QCOMPARE(more->boundingRect().height(), 0.0);
    QVERIFY(!scene.items(QPointF(50, 50)).contains(more));
    // Lies beyond the 4 pixel margin but within where the image would be, so it would be hit if
    // the button had kept its size.
    QVERIFY(!scene.items(QPointF(60, 50)).contains(more));
    const QImage drawn = render(scene, QSize(200, 150));
    QCOMPARE(drawn.pixelColor(52, 52), QColor(Qt::gray));
}

void tst_Picture::hitArea_data()
{
    QTest::addColumn<bool>("photo");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<bool>("hit");

    // A button is 25 pixels wide with 4 more on each side: -2 and 27 lie within -4 to 29, -5 does
    // not. Upwards and downwards there is no such margin.
    QTest::newRow("button, 2 px left") << false << QPointF(-2, 12) << true;
    QTest::newRow("button, 2 px right") << false << QPointF(27, 12) << true;
    QTest::newRow("button, 5 px left") << false << QPointF(-5, 12) << false;
    QTest::newRow("button, 2 px above") << false << QPointF(12, -2) << false;
    QTest::newRow("button, 2 px below") << false << QPointF(12, 27) << false;
    QTest::newRow("photo, 2 px left") << true << QPointF(-2, 100) << true;
    // The frame is painted here but takes no hits, so painted area and hit area differ.
    QTest::newRow("photo, 2 px above, on its frame") << true << QPointF(150, -2) << false;
    QTest::newRow("photo, inside") << true << QPointF(150, 100) << true;
}

void tst_Picture::hitArea()
{
    QFETCH(bool, photo);
    QFETCH(QPointF, offset);
    QFETCH(bool, hit);

    QGraphicsScene scene;
    Picture* item
        = photo ? new Picture(filledPixmap(QSize(300, 200), Qt::red), "copy.jpg", "own.jpg") : new Picture(EditButton);
    scene.addItem(item);
    const QPointF position(100, 100);
    item->setPos(position);
    QCOMPARE(scene.items(position + offset).contains(item), hit);
}

// The frame takes the frame colour of the moment the photo is made; 3 of
// its 6 pixels stand outside the photo. Buttons have no frame.
void tst_Picture::photoFrame()
{
    ColorScheme& scheme = ColorSetting::instance()->colorScheme();
    scheme.setBackgroundColor(QColor(185, 230, 255));
    QCOMPARE(scheme.frameColor(), QColor(Qt::darkBlue));
    QGraphicsScene scene;
    Picture* photo = new Picture(filledPixmap(QSize(40, 30), Qt::red), "copy.jpg", "own.jpg");
    scene.addItem(photo);
    photo->setPos(20, 20);
    Picture* button = new Picture(EditButton);
    scene.addItem(button);
    button->setPos(120, 20);
    // Changes the scheme after the photo is made and before it is drawn. The dark blue expected
    // below therefore has to come from the moment of construction.
    scheme.setBackgroundColor(Qt::black);

    // The photo covers x 20 to 59 and y 20 to 49, and three pixels of frame surround it. So x =
    // 18, y = 18 and x = 61 are frame, while x = 15 is untouched background.
    const QImage drawn = render(scene, QSize(200, 100));
    QCOMPARE(drawn.pixelColor(40, 35), QColor(Qt::red));
    QCOMPARE(drawn.pixelColor(18, 35), QColor(Qt::darkBlue));
    QCOMPARE(drawn.pixelColor(40, 18), QColor(Qt::darkBlue));
    QCOMPARE(drawn.pixelColor(61, 35), QColor(Qt::darkBlue));
    QCOMPARE(drawn.pixelColor(15, 35), QColor(Qt::gray));
    // Two pixels left of the button, inside its hit margin, where nothing is painted.
    QCOMPARE(drawn.pixelColor(118, 30), QColor(Qt::gray));
}

void tst_Picture::doubleClickOnPhoto_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("message");

    QTest::newRow("own file opens") << "own/Lok 103 in Köln.jpg"
                                    << "file" << QString();
    QTest::newRow("own file deleted") << "own/Lok 103 in Köln.jpg"
                                      << "deleted"
                                      << "Bilddatei existiert nicht mehr unter diesem Verzeichnis!";
    QTest::newRow("named pipe in its place") << "own/Lok 103 in Köln.jpg"
                                             << "pipe"
                                             << "Bilddatei existiert nicht mehr unter diesem Verzeichnis!";
    QTest::newRow("test data")
        << "mebo/Pictures/02Ravo/br103.jpg"
        << "deleted"
        << "Bilddatei stammt aus den mitgelieferten Testdaten, das Original ist nicht vorhanden!";
    // Same path as the row before except for the case of some letters, which is enough to get the
    // general message.
    QTest::newRow("test data marker is case-sensitive") << "Mebo/pictures/02ravo/br103.jpg"
                                                        << "deleted"
                                                        << "Bilddatei existiert nicht mehr unter diesem Verzeichnis!";
}

// A pipe that nothing writes into keeps an opening read waiting; the
// releaser ends such a wait, so that the opening shows instead of hanging.
void tst_Picture::doubleClickOnPhoto()
{
    QFETCH(QString, source);
    QFETCH(QString, original);
    QFETCH(QString, message);

    const QString path = QDir::current().absoluteFilePath(source);
    TestSupport::writeImage(path, 40, 30);
    // The pipe needs this step as well, because mkfifo() fails when the path already exists.
    if (original != "file")
        QVERIFY(QFile::remove(path));
    if (original == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QGraphicsScene scene;
    Picture* photo = new Picture(filledPixmap(QSize(300, 200), Qt::red), "./Data/Pictures/Folder001/1.jpg", path);
    scene.addItem(photo);
    photo->setPos(100, 100);
    SceneView view(&scene);
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    ModalAnswerer answerer;
    answerer.press("OK");
    // Built in place, since its thread holds a pointer to the object and it must not change its
    // address.
    std::optional<PipeReleaser> releaser;
    if (original == "pipe")
        releaser.emplace(path);
    // The photo spans x 100 to 400 and y 100 to 300, so this is its centre.
    view.doubleClick(QPointF(250, 200));
    // Stops and joins the helper thread before the checks, which may leave the function early.
    releaser.reset();

    if (message.isEmpty()) {
        QCOMPARE(m_openedUrls, QList<QUrl> { QUrl::fromLocalFile(path) });
        QVERIFY(answerer.seen.isEmpty());
        return;
    }
    QVERIFY(answerer.waitUntilAnswered());
    QVERIFY(m_openedUrls.isEmpty());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].className, "QMessageBox");
    QCOMPARE(answerer.seen[0].title, "Datei-Fehler");
    QCOMPARE(answerer.seen[0].text, message);
    QCOMPARE(answerer.seen[0].buttons, QStringList { "OK" });
}

void tst_Picture::addText_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("highlight");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("textWidth");

    const QColor blue(12, 15, 118);
    QTest::newRow("scheme text colour") << QColor(Qt::black) << false << QColor(Qt::white) << 0;
    QTest::newRow("highlight on black") << QColor(Qt::black) << true << blue << 0;
    QTest::newRow("scheme text colour on white") << QColor(Qt::white) << false << blue << 0;
    QTest::newRow("wrapped") << QColor(Qt::black) << false << QColor(Qt::white) << 350;
}

void tst_Picture::addText()
{
    QFETCH(QColor, background);
    QFETCH(bool, highlight);
    QFETCH(QColor, color);
    QFETCH(int, textWidth);

    // Set before the item is made, because addText() chooses the text colour from the scheme.
    ColorSetting::instance()->colorScheme().setBackgroundColor(background);
    QFont font("Arial", 9);
    font.setItalic(true);
    // Replaces the point size of 9 given above; a QFont keeps one or the other.
    font.setPixelSize(15);
    const QString text = "Ein langer Kommentar, der in einer Kachel mehr als eine Zeile füllt, wenn er umbricht.";
    QGraphicsScene scene;
    TextItem* item = TextItem::addText(text, &scene, 38, 155, font, textWidth, highlight);

    QCOMPARE(item->scene(), &scene);
    // qgraphicsitem_cast compares type numbers, so this holds only if the item reports the type of
    // its class.
    QCOMPARE(qgraphicsitem_cast<TextItem*>(static_cast<QGraphicsItem*>(item)), item);
    QCOMPARE(item->toPlainText(), text);
    QCOMPARE(item->defaultTextColor(), color);
    QCOMPARE(item->font(), font);
    QCOMPARE(item->pos(), QPointF(38, 155));
    QCOMPARE(item->textInteractionFlags(), Qt::NoTextInteraction);
    QVERIFY(!(item->flags() & (QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable)));
    QCOMPARE(item->tag(), 0);
    if (textWidth > 0) {
        QCOMPARE(item->textWidth(), qreal(textWidth));
        QCOMPARE(item->boundingRect().width(), qreal(textWidth));
        // More than two line heights show that the text was really wrapped and not just given a
        // width.
        QVERIFY(item->boundingRect().height() > 2 * QFontMetricsF(font).height());
    } else {
        // -1 is how Qt says that no width is set; a textWidth of 0 passed to addText() thus means
        // no wrapping.
        QCOMPARE(item->textWidth(), qreal(-1));
    }
}

void tst_Picture::textDoubleClick_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("lines");

    QTest::newRow("number text with a tag") << 12 << 1;
    QTest::newRow("caption without a tag") << 0 << 0;
}

// A double click on a text changes nothing; a tagged one leaves a debug line.
void tst_Picture::textDoubleClick()
{
    QFETCH(int, tag);
    QFETCH(int, lines);

    QGraphicsScene scene;
    TextItem* item = TextItem::addText("103 113-7", &scene, 100, 100, QFont("Arial", 14), 0, false);
    item->setTag(tag);
    SceneView view(&scene);
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The list outlives a data row, so lines from the row before would be counted too.
    debugLines.clear();
    previousHandler = qInstallMessageHandler(collectDebugLines);
    view.doubleClick(item->mapToScene(item->boundingRect().center()));
    // Puts the old handler back before the checks, so their own messages take the usual way.
    qInstallMessageHandler(previousHandler);

    // Counts entries equal to the expected line; other debug output during the click does not
    // matter.
    QCOMPARE(int(debugLines.count(DebugLine)), lines);
    QCOMPARE(item->toPlainText(), "103 113-7");
    QCOMPARE(item->pos(), QPointF(100, 100));
}

QTEST_MAIN(tst_Picture)
#include "tst_Picture.moc"
