/*
 * Drives the program through its own widgets, from an empty working directory to a second start,
 * and checks what it shows, stores and writes to disk. Painted photos are saved as dated JPEGs and
 * handed to the file dialogs. The dialogs are modal, so a step first queues its answers in a
 * ModalAnswerer, in the order the dialogs will open, and then makes the click that opens the first
 * one. Afterwards it reads the scene through the sorting and filtering helpers, and the database
 * through SQL. The expected counts follow from the list in sightings(), so a change there moves
 * them too.
 */
#include "app/Startup.h"
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/SceneItems.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureItem.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/TextItem.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRandomGenerator>
#include <QStyleOptionToolButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using namespace FormControls;
using namespace SceneItems;
using FormDriver::buddyOf;
using FormDriver::typeText;

namespace {

// ---- Photos: a locomotive on a landscape, with grain, so that the tour's
// collection (and the screenshots taken from it) looks like a real one.

struct Light {
    QColor skyTop;
    // Also mixed into clouds, trees, grass and window glass through blend(), so changing it shifts
    // much more than the sky. The ridges keep fixed colours.
    QColor skyHorizon;
};

const Light Day { QColor(70, 130, 200), QColor(200, 220, 235) };
const Light Evening { QColor(40, 40, 90), QColor(250, 160, 90) };
const Light Overcast { QColor(120, 125, 135), QColor(190, 190, 195) };

const QColor SbbRed(200, 30, 35);
const QColor DieselBlue(30, 80, 170);

// Filled by position, as in { 1, Day, SbbRed, true, 0.12, "460 001-5" }, so a field inserted in
// the middle would shift the values in the existing initialisers.
struct PhotoLook {
    // Starts the photo's random generator: the same seed with the same look paints the same
    // picture, and different seeds vary clouds, hills, trees and grain.
    quint32 seed;
    Light light;
    QColor livery;
    // Decides both the overhead line and the pantograph, so that neither appears without the
    // other.
    bool electric;
    // The locomotive's rear end, as a share of the photo's width.
    double position;
    QString lettering;
};

// Pixel sizes and heights of the picture. Heights count downwards from the top edge, so the
// contact wire, 440 above the rail at 800, lies at 360.
const int PhotoWidth = 1500;
const int PhotoHeight = 1000;
const int Horizon = 520;
const int RailTop = 800;
const int ContactWire = RailTop - 440;

// Mixes each channel linearly: share 0 gives a, share 1 gives b. White blended with a horizon red
// of 200 at 0.3 gives 255 - 55 * 0.3 = 238.5. The share is not clamped, so it has to stay between
// 0 and 1.
QColor blend(const QColor& a, const QColor& b, double share)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share, a.greenF() + (b.greenF() - a.greenF()) * share,
        a.blueF() + (b.blueF() - a.blueF()) * share);
}

void paintSky(QPainter& p, const Light& light, QRandomGenerator& random)
{
    QLinearGradient sky(0, 0, 0, Horizon);
    sky.setColorAt(0, light.skyTop);
    sky.setColorAt(1, light.skyHorizon);
    // Reaches 10 pixels below the horizon; the first ridge, painted afterwards, covers the strip
    // from there down to the grass.
    p.fillRect(0, 0, PhotoWidth, Horizon + 10, sky);
    const QColor cloud = blend(Qt::white, light.skyHorizon, 0.3);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        // Cloud centres stay between y 40 and 359, well above the horizon at 520.
        const QPointF centre(random.bounded(PhotoWidth), 40 + random.bounded(Horizon - 200));
        const double radius = 80 + random.bounded(160);
        QRadialGradient puff(centre, radius);
        puff.setColorAt(0, QColor(cloud.red(), cloud.green(), cloud.blue(), 150));
        // Same colour with alpha 0, so the puff fades out at its rim instead of ending in a
        // visible edge.
        puff.setColorAt(1, QColor(cloud.red(), cloud.green(), cloud.blue(), 0));
        p.setBrush(puff);
        p.drawEllipse(centre, radius, radius * 0.35);
    }
}

// Draws a hill line as a random walk with a point every 50 pixels, closed below and filled with a
// vertical gradient. Paint the farther ridge first, because a nearer one has to cover its foot.
void paintRidge(QPainter& p, QRandomGenerator& random, int base, int height, const QColor& top, const QColor& foot)
{
    QPainterPath ridge(QPointF(0, base));
    double y = base - height * 0.5;
    for (int x = 0; x <= PhotoWidth; x += 50) {
        // Each step goes up or down by at most about a third of the height: for 260 it lies
        // between -86.7 and +85.3. The clamp keeps the line within the ridge's height and at least
        // 20 above the base, so it can neither leave its band nor vanish.
        y = qBound(double(base - height), y + random.bounded(2 * height / 3) - height / 3.0, double(base - 20));
        ridge.lineTo(x, y);
    }
    // The outline is closed 40 below the base, so that the ground painted later overlaps it
    // without a gap.
    ridge.lineTo(PhotoWidth, base + 40);
    ridge.lineTo(0, base + 40);
    ridge.closeSubpath();
    QLinearGradient shade(0, base - height, 0, base);
    shade.setColorAt(0, top);
    shade.setColorAt(1, foot);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(ridge);
}

// Must run before paintGround: the crowns end at Horizon + 40 whatever their height, and the
// grass, which begins at Horizon + 30, hides their lowest 10 pixels so that they seem to stand in
// it.
void paintTrees(QPainter& p, QRandomGenerator& random, const Light& light)
{
    p.setPen(Qt::NoPen);
    for (int x = random.bounded(60); x < PhotoWidth; x += 30 + random.bounded(90)) {
        const double height = 40 + random.bounded(70);
        // The floating-point overload of bounded() gives a value from 0 up to but not including
        // 0.2, so 20 to 40 percent of the horizon colour is mixed in and the trees differ in haze.
        p.setBrush(blend(QColor(40, 70, 35), light.skyHorizon, 0.2 + random.bounded(0.2)));
        p.drawEllipse(QPointF(x, Horizon + 40 - height / 2), height * 0.35, height / 2);
    }
}

void paintGround(QPainter& p, const Light& light)
{
    QLinearGradient grass(0, Horizon, 0, PhotoHeight);
    grass.setColorAt(0, blend(QColor(92, 120, 60), light.skyHorizon, 0.25));
    grass.setColorAt(1, blend(QColor(58, 84, 34), light.skyHorizon, 0.15));
    p.setPen(Qt::NoPen);
    // Runs 10 pixels past the lower edge, where the painter clips it. With the sky and the ridges
    // above, this leaves no pixel unpainted, which matters because the image starts uninitialised.
    p.fillRect(0, Horizon + 30, PhotoWidth, PhotoHeight - Horizon, grass);
    QLinearGradient ballast(0, RailTop, 0, RailTop + 70);
    ballast.setColorAt(0, QColor(150, 140, 125));
    ballast.setColorAt(1, QColor(95, 88, 80));
    p.fillRect(0, RailTop - 4, PhotoWidth, 74, ballast);
    p.setBrush(QColor(70, 52, 40));
    // Sleepers 22 wide with gaps of 12. The first starts left of the edge, so that the track seems
    // to run on outside the picture.
    for (int x = -10; x < PhotoWidth; x += 34)
        p.drawRect(x, RailTop + 2, 22, 10);
    // The rail lies over the sleepers, and its bright upper edge over the rail, so these two fills
    // have to come last. Its upper edge at RailTop - 8 is where the wheels of paintBogies touch.
    p.fillRect(0, RailTop - 8, PhotoWidth, 9, QColor(110, 105, 100));
    p.fillRect(0, RailTop - 8, PhotoWidth, 3, QColor(200, 200, 205));
}

void paintCatenary(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 62), 3));
    p.drawLine(0, ContactWire, PhotoWidth, ContactWire);
    // Masts at 130, 590 and 1050; the next would be at 1510, outside the photo. The messenger wire
    // below spans the same 460, from x + 7 to x + 467, so a new spacing has to be changed in both
    // places.
    for (int x = 130; x < PhotoWidth; x += 460) {
        p.fillRect(x, ContactWire - 100, 14, RailTop - ContactWire + 50, QColor(80, 82, 78));
        p.setPen(QPen(QColor(70, 70, 72), 4));
        p.drawLine(x, ContactWire - 70, x + 120, ContactWire - 70);
        p.drawLine(x + 10, ContactWire - 30, x + 110, ContactWire);
        QPainterPath messenger(QPointF(x + 7, ContactWire - 70));
        // The curve does not reach its control point: halfway it hangs at ContactWire - 40, which
        // leaves it clearly above the contact wire.
        messenger.quadTo(x + 230, ContactWire - 10, x + 467, ContactWire - 70);
        p.setPen(QPen(QColor(50, 50, 52), 2));
        // Without this the open curve would be filled with the sleepers' brown brush, which is
        // still set from paintGround.
        p.setBrush(Qt::NoBrush);
        p.drawPath(messenger);
    }
}

// Two arms meeting at a knee halfway between roof and wire, and the collector bar 4 below the
// wire. The height follows from roof and ContactWire, so the bar still meets the wire if either is
// moved.
void paintPantograph(QPainter& p, double x, double roof)
{
    const QPointF knee(x + 40, (roof + ContactWire) / 2);
    p.setPen(QPen(QColor(40, 40, 40), 5));
    p.drawLine(QPointF(x - 60, roof), knee);
    p.drawLine(knee, QPointF(x - 30, ContactWire + 4));
    p.drawLine(QPointF(x - 90, ContactWire + 4), QPointF(x + 30, ContactWire + 4));
}

void paintBogies(QPainter& p, double rear, double front, double bottom)
{
    p.setPen(Qt::NoPen);
    for (double centre : { rear + 170, front - 210 }) {
        p.setBrush(QColor(35, 35, 38));
        p.drawRect(QRectF(centre - 150, bottom, 300, 45));
        for (double wheel : { centre - 80, centre + 80 }) {
            p.setBrush(QColor(25, 25, 25));
            // Centre 50 above RailTop with radius 42 puts the lowest point at RailTop - 8, exactly
            // the rail's upper edge.
            p.drawEllipse(QPointF(wheel, RailTop - 50), 42, 42);
            p.setBrush(QColor(120, 120, 120));
            p.drawEllipse(QPointF(wheel, RailTop - 50), 10, 10);
        }
    }
}

void paintLocomotive(QPainter& p, const PhotoLook& look)
{
    // The body is 860 long with a buffer of 22 at each end, so position has to lie between about
    // 0.015 and 0.41 to keep the whole locomotive in the photo. At 0.34 it runs from 510 to 1370,
    // plus the buffer.
    const double rear = look.position * PhotoWidth;
    const double front = rear + 860;
    const double top = RailTop - 330;
    const double bottom = RailTop - 95;

    // Painted from back to front: shadow, body, windows and lettering, roof, running gear. Each
    // part covers some of the one before, so the order matters.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(QPointF((rear + front) / 2, RailTop + 20), 470, 22);

    QPainterPath body(QPointF(rear, bottom));
    body.lineTo(rear, top + 40);
    body.quadTo(rear, top, rear + 40, top);
    body.lineTo(front - 150, top);
    body.quadTo(front - 60, top + 10, front - 20, top + 120);
    body.lineTo(front, bottom - 30);
    body.lineTo(front, bottom);
    body.closeSubpath();
    QLinearGradient paint(0, top, 0, bottom);
    paint.setColorAt(0, look.livery.lighter(135));
    paint.setColorAt(0.4, look.livery);
    paint.setColorAt(1, look.livery.darker(150));
    p.setBrush(paint);
    p.setPen(QPen(look.livery.darker(220), 2));
    p.drawPath(body);
    p.fillRect(QRectF(rear + 2, bottom - 48, front - rear - 4, 10), QColor(235, 235, 230));

    // The gradient is given in picture coordinates, not per shape, so the cab glass and the side
    // windows share one continuous reflection although they are drawn separately.
    QLinearGradient glass(0, top + 20, 0, top + 120);
    glass.setColorAt(0, blend(QColor(150, 175, 195), look.light.skyHorizon, 0.4));
    glass.setColorAt(1, QColor(25, 35, 45));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawPolygon(QPolygonF({ QPointF(front - 140, top + 22), QPointF(front - 78, top + 30),
        QPointF(front - 42, top + 118), QPointF(front - 140, top + 118) }));
    p.drawRect(QRectF(rear + 30, top + 30, 70, 80));
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(rear + 180 + i * 120, top + 40, 80, 60), 8, 8);

    p.setPen(QPen(look.livery.darker(200), 2));
    p.drawLine(QPointF(front - 175, top + 20), QPointF(front - 175, bottom - 55));
    p.drawLine(QPointF(rear + 130, top + 20), QPointF(rear + 130, bottom - 55));
    for (int i = 0; i < 14; ++i)
        p.drawLine(QPointF(rear + 200 + i * 28, top + 130), QPointF(rear + 200 + i * 28, top + 190));
    p.setFont(QFont("Liberation Sans", 20, QFont::Bold));
    p.setPen(QColor(245, 245, 240));
    p.drawText(QPointF(front - 310, bottom - 62), look.lettering);

    p.fillRect(QRectF(rear + 60, top - 16, front - rear - 260, 16), QColor(80, 80, 85));
    if (look.electric)
        paintPantograph(p, rear + 260, top - 16);
    paintBogies(p, rear, front, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 50, 50));
    p.drawRect(QRectF(rear - 22, bottom - 20, 22, 16));
    p.drawRect(QRectF(front, bottom - 20, 22, 16));
    QRadialGradient headlight(QPointF(front - 18, bottom - 14), 26);
    headlight.setColorAt(0, QColor(255, 250, 220));
    headlight.setColorAt(1, QColor(255, 250, 220, 0));
    p.setBrush(headlight);
    p.drawEllipse(QPointF(front - 18, bottom - 14), 26, 26);
}

// Shifts each pixel's brightness by -3 to +3. One number serves all three channels, so the colour
// itself keeps its tone, and the clamp stops a dark or bright channel from wrapping round.
void addGrain(QImage& image, QRandomGenerator& random)
{
    for (int y = 0; y < image.height(); ++y) {
        // Reading a line as QRgb needs an image with 32 bits per pixel, which the Format_RGB32 of
        // paintPhoto provides.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(7u)) - 3;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
}

// Darkens the corners. The radius is 1125, so nothing changes within about 619 pixels of the
// centre; a corner is about 901 away, a share of 0.80, and gets roughly 61 of the 110 alpha.
void paintVignette(QImage& image)
{
    QPainter p(&image);
    QRadialGradient vignette(QPointF(PhotoWidth / 2.0, PhotoHeight / 2.0), PhotoWidth * 0.75);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 110));
    p.fillRect(image.rect(), vignette);
}

// The sky, both ridges, the trees and the grain draw from one generator in turn, so an extra
// random call in one of them changes everything painted after it.
QImage paintPhoto(const PhotoLook& look)
{
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    QRandomGenerator random(look.seed);
    {
        // The inner block ends this painter before addGrain writes to the pixels directly and
        // paintVignette opens a second painter on the same image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paintSky(p, look.light, random);
        paintRidge(p, random, Horizon, 260, QColor(150, 160, 185), QColor(120, 135, 150));
        paintRidge(p, random, Horizon + 30, 120, QColor(70, 100, 60), QColor(80, 110, 60));
        paintTrees(p, random, look.light);
        paintGround(p, look.light);
        if (look.electric)
            paintCatenary(p);
        paintLocomotive(p, look);
    }
    addGrain(image, random);
    paintVignette(image);
    return image;
}

// The photo as the camera left it: a JPEG whose file date is the day taken.
QString writePhoto(const QString& name, const PhotoLook& look, const QDate& taken)
{
    // Absolute, because the database is later compared with exactly this path. The name may
    // contain a folder, as in "2019/DSC_4102.jpg", which is created below.
    const QString path = QDir::current().absoluteFilePath("Fotos/" + name);
    QDir().mkpath(QFileInfo(path).path());
    // Problems with writing or dating are only logged here; the step that uses the file is the one
    // that fails.
    if (!paintPhoto(look).save(path, "JPEG", 90))
        qWarning() << "could not write" << path;
    // Setting a file time needs an open file. Append leaves the JPEG's content alone, where plain
    // WriteOnly would empty it, and the date has to come after save(), which would set the current
    // time again.
    QFile file(path);
    if (!file.open(QIODevice::Append)
        || !file.setFileTime(QDateTime(taken, QTime(10, 0)), QFileDevice::FileModificationTime))
        qWarning() << "could not date" << path;
    return path;
}

// ---- The collection of the tour.

struct Sighting {
    QString number;
    QString place;
    QString comment;
    QDate taken;
    QList<PhotoLook> photos;
};

const QString Series = "Re 460";
// Lausanne's place after the edit from its tile.
const QString EditedPlace = "Genève";

// Four sightings with 3, 1, 2 and 2 photos, three of them of 460 001. They are listed in order of
// date and captured in the same order, so order by id and order by date agree. The places differ
// from each other, as entryAt() and the checks use a place to find its entry.
QList<Sighting> sightings()
{
    return {
        { "460 001", "Bern", "IC nach Genève-Aéroport, erster warmer Tag", QDate(2019, 5, 14),
            { { 1, Day, SbbRed, true, 0.12, "460 001-5" }, { 2, Day, SbbRed, true, 0.34, "460 001-5" },
                { 3, Overcast, SbbRed, true, 0.05, "460 001-5" } } },
        { "460 001", "Zürich HB", "Abgestellt im Vorfeld, frisch aus der Revision", QDate(2021, 8, 3),
            { { 4, Overcast, SbbRed, true, 0.2, "460 001-5" } } },
        { "460 002", "Lausanne", "Einfahrt aus Genf, Sonne im Rücken", QDate(2022, 9, 10),
            { { 5, Day, SbbRed, true, 0.25, "460 002-3" }, { 6, Day, SbbRed, true, 0.08, "460 002-3" } } },
        { "460 001", "Erstfeld", "Vor dem Gotthard mit dem Schnellzug, Abendstimmung", QDate(2023, 4, 22),
            { { 7, Evening, SbbRed, true, 0.3, "460 001-5" }, { 8, Evening, SbbRed, true, 0.1, "460 001-5" } } },
    };
}

QStringList places()
{
    QStringList all;
    for (const Sighting& sighting : sightings())
        all.append(sighting.place);
    return all;
}

// ---- Screenshots: with RAVO_TOUR_SCREENS naming a folder (docs/screenshots.sh
// runs the tour so under Xvfb) each main screen is kept there, cut to its window.

void takeScreen(const QString& name, QWidget* widget)
{
    // Without the variable nothing is captured, so an ordinary run needs neither the folder nor
    // the import command.
    const QString folder = qEnvironmentVariable("RAVO_TOUR_SCREENS");
    if (folder.isEmpty())
        return;
    QWidget* window = widget->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Exposed does not yet mean fully painted; the short wait lets pending paint events finish
    // before the screen is read.
    QTest::qWait(300);
    const QRect frame = window->frameGeometry();
    // The image is taken from the root window and cut afterwards, so the window manager's frame is
    // included. A frame of 900 by 600 at 10, 20 becomes "900x600+10+20".
    const QString crop = QString("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
    // 256 dithered colours keep a page of photos small enough for the README.
    const QStringList arguments { "-window", "root", "-crop", crop, "+repage", "-strip", "-colors", "256",
        "PNG8:" + folder + "/" + name + ".png" };
    QCOMPARE(QProcess::execute("import", arguments), 0);
}

// ---- What the browsing scene shows.

// Top to bottom, then left to right, as a reader takes them in.
template <class Item> QList<Item*> sceneItems()
{
    QList<Item*> found;
    // qgraphicsitem_cast compares the type number and yields null for other kinds. The result is a
    // snapshot of pointers, so the steps ask again after each click instead of keeping a list.
    for (QGraphicsItem* item : currentScene()->items())
        if (auto* cast = qgraphicsitem_cast<Item*>(item))
            found.append(cast);
    // Heights are compared exactly: items count as one row only if their y is identical, otherwise
    // the slightly higher one comes first whatever its x.
    std::sort(found.begin(), found.end(),
        [](Item* a, Item* b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
    return found;
}

// Keeps the reading order of sceneItems(), so first() is the topmost, leftmost picture of that
// kind.
QList<Picture*> shown(int kind)
{
    QList<Picture*> found = sceneItems<Picture>();
    found.erase(std::remove_if(found.begin(), found.end(), [kind](Picture* item) { return item->kind() != kind; }),
        found.end());
    return found;
}

QStringList sceneTexts()
{
    QStringList texts;
    for (TextItem* text : sceneItems<TextItem>())
        texts.append(text->toPlainText());
    return texts;
}

// The topmost text of the scene; an empty scene gives an empty string, so a comparison fails
// instead of reading past the list.
QString caption()
{
    return sceneTexts().value(0);
}

QStringList shownPlaces()
{
    QStringList found = sceneTexts();
    const QStringList known = places() + QStringList { EditedPlace };
    // Whole texts are compared, so the comment "IC nach Genève-Aéroport" is not taken for the
    // place "Genève".
    found.erase(std::remove_if(found.begin(), found.end(), [&](const QString& text) { return !known.contains(text); }),
        found.end());
    return found;
}

// The counts written on the count badges.
QStringList badgeCounts()
{
    QStringList counts;
    // A badge and its number are separate items, matched by overlap. A badge under two texts would
    // yield two entries and so fail the comparison.
    for (Picture* badge : shown(CountBadge))
        for (TextItem* text : sceneItems<TextItem>())
            if (text->sceneBoundingRect().intersects(badge->sceneBoundingRect()))
                counts.append(text->toPlainText());
    return counts;
}

// The tiles' boxes; the invisible corner item of an empty scene has no fill.
QList<QColor> boxColors()
{
    QList<QColor> colors;
    for (QGraphicsRectItem* box : sceneItems<QGraphicsRectItem>())
        if (box->brush().style() != Qt::NoBrush)
            colors.append(box->brush().color());
    return colors;
}

// A press a little inside the item's corner: on a count badge that is
// beside its number.
void click(QGraphicsItem* item)
{
    // The callers pass value(0) or buttonOf(), which are null when the item is missing; the step
    // then fails here instead of crashing.
    QVERIFY(item);
    QGraphicsView* view = ColorSetting::instance()->graphicsView;
    // Scroll first: the conversion to viewport coordinates below depends on the scroll position.
    view->ensureVisible(item);
    const QPointF inside = item->sceneBoundingRect().topLeft() + QPointF(8, 8);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(inside));
}

// Finds the button of one tile by the id of its entry, or null if the scene shows none.
Picture* buttonOf(int kind, int entryId)
{
    for (Picture* item : shown(kind))
        if (item->id() == entryId)
            return item;
    return nullptr;
}

int entryAt(const QString& place)
{
    return TestSupport::scalar(QString("SELECT id FROM loc_seen WHERE ort = '%1'").arg(place)).toInt();
}

// ---- Dialogs.

// The picture form: a file through "Bild auswählen", then "Bild speichern".
void storePicture(ModalAnswerer& answerer, const QString& file)
{
    answerer
        .act([](QWidget* form) {
            QCOMPARE(form->windowTitle(), QString("Edit Ravo-Bild"));
            QVERIFY(!button(form, "Bild speichern")->isEnabled());
            QVERIFY(clickButton(form, "Bild auswählen"));
            QVERIFY(button(form, "Bild speichern")->isEnabled());
            QVERIFY(clickButton(form, "Bild speichern"));
        })
        .chooseFile(file);
}

// In the group window: a name, its picture, "Speichern".
void addGroup(QWidget* form, const QString& name)
{
    auto* nameField = form->findChild<QLineEdit*>();
    typeText(nameField, name);
    QVERIFY(button(form, "Bild zuweisen")->isEnabled());
    QVERIFY(!button(form, "Speichern")->isEnabled());
    QVERIFY(clickButton(form, "Bild zuweisen"));
    QVERIFY(button(form, "Speichern")->isEnabled());
    QVERIFY(clickButton(form, "Speichern"));
    QVERIFY(!nameField->isEnabled());
}

// With the keys, as the box is not editable.
void choose(QComboBox* box, const QString& text)
{
    QVERIFY(box);
    const int wanted = box->findText(text);
    QVERIFY2(wanted >= 0, qPrintable(text));
    // One key per step in the direction of the wanted row, two presses of Down to get from row 0
    // to row 2. The bound ends the loop if the box ignores the keys, and the comparison below then
    // reports it.
    for (int step = 0; step < box->count() && box->currentIndex() != wanted; ++step)
        QTest::keyClick(box, box->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(box->currentText(), text);
}

// The visible texts of the query dialog's three boxes, passed by position: { "immer", "nein alle",
// "Datum" }.
struct Choices {
    QString sameNumber;
    QString pictures;
    QString sort;
};

// Returns an empty string if no label names a group, so that the caller's comparison shows the
// difference.
QString header(QWidget* query)
{
    for (QLabel* label : query->findChildren<QLabel*>())
        if (label->text().startsWith("Gruppe "))
            return label->text();
    return QString();
}

}

// The whole program, as a user goes through it from an empty working
// directory to the second start: groups with pictures, a series, captured
// sightings with photos, both listings, the number view, the background,
// editing and deleting from tiles, moving a series, quitting, starting again.
// Each step is a test function that goes on from where the one before left
// the program (QtTest runs them in the order declared); after a failed step
// the rest are skipped, so the failure names its step.
class tst_Tour : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startInEmptyDirectory();
    void createGroupWithSeries();
    void captureSightings();
    void listEveryEntry();
    void pageThroughPhotos();
    void listEachNumberOnce();
    void numberViewAndBack();
    void blackBackground();
    void editFromTile();
    void deleteFromTile();
    void moveSeriesAndRemoveGroup();
    void quitWithCtrlQ();
    void startAgain();

private:
    void start();
    void openGroupWindow(ModalAnswerer& answerer);
    void pressGroupPicture();
    void search(const Choices& choices, const QString& screen = QString());
    void pickBackground(const QString& colour);

    // Holds the working directory of the whole tour. It is given up last, since the database file
    // lies in it.
    std::unique_ptr<TempWorkDir> m_work;
    // Installed by pointer in initTestCase, so it has to live as long as dialogs can appear; as a
    // member it does.
    DialogPrompt m_prompt;
    QTimer m_closer;
    std::unique_ptr<ApplWindow> m_window;
    // Paths of the copies removed with Erstfeld, noted before the deletion and checked again after
    // the second start.
    QStringList m_deletedCopies;
    // The user's own files in the order they were stored, which is also the order of the picture
    // ids.
    QStringList m_photos;
    // Name of the first step that failed, empty while the tour is intact.
    QString m_failedStep;
};

void tst_Tour::initTestCase()
{
    // As the program's start registers them: the tool bars' icons.
    Q_INIT_RESOURCE(resources);
    // A failed check inside an answer returns before its dialog is closed;
    // closing what is still open ends the step with the failure at once
    // instead of waiting for the watchdog.
    connect(&m_closer, &QTimer::timeout, this, [] {
        // The timer also fires inside a dialog's own event loop. Each tick rejects the topmost
        // dialog, so nested ones close from the inside outwards.
        if (QTest::currentTestFailed())
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
    });
    m_closer.start(10);
    m_work = std::make_unique<TempWorkDir>();
    UserPrompt::install(&m_prompt);
}

void tst_Tour::init()
{
    // QSKIP in init() keeps the test function itself from running, so no step works on a state
    // that an earlier one left half done.
    if (!m_failedStep.isEmpty())
        QSKIP(qPrintable("the tour stopped at " + m_failedStep));
}

void tst_Tour::cleanup()
{
    // Only the first failure is kept.
    if (QTest::currentTestFailed() && m_failedStep.isEmpty())
        m_failedStep = QTest::currentTestFunction();
}

void tst_Tour::cleanupTestCase()
{
    // The window goes first because its destruction writes the settings and still needs the
    // database; the database is closed before its directory is given up.
    m_window.reset();
    TestSupport::closeDatabase();
    m_work.reset();
}

// Directories, database and main window, in the order of the program's start.
void tst_Tour::start()
{
    // The folders come first, since the database file is created inside Data.
    Startup::ensureDataDirectories();
    QVERIFY(Startup::openStorage());
    m_window = std::make_unique<ApplWindow>();
    m_window->setWindowIcon(QIcon(QPixmap(":/images/Lok.png")));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// "Baureihe-Gruppen bearbeiten" in the tool bar; the answers are queued.
void tst_Tour::openGroupWindow(ModalAnswerer& answerer)
{
    QToolButton* groups = toolButton(m_window.get(), "Baureihe-Gruppen bearbeiten");
    QVERIFY(groups);
    QTest::mouseClick(groups, Qt::LeftButton);
    QVERIFY(answerer.waitUntilAnswered());
}

void tst_Tour::pressGroupPicture()
{
    const QList<PictureItem*> groups = m_window->findChildren<PictureItem*>();
    // The steps keep exactly one group whenever this is called, so there is no question which
    // picture to press; the check also guards first() against an empty list.
    QCOMPARE(groups.size(), 1);
    QTest::mouseClick(groups.first(), Qt::LeftButton);
}

void tst_Tour::search(const Choices& choices, const QString& screen)
{
    ModalAnswerer answerer;
    // Capturing by reference is sound because the answer has run by the time waitUntilAnswered()
    // returns, while both arguments still exist.
    answerer.act([&](QWidget* query) {
        choose(buddyOf<QComboBox>(query, "gleiche Lok-Nummer:"), choices.sameNumber);
        choose(buddyOf<QComboBox>(query, "nur mit Bilder:"), choices.pictures);
        choose(buddyOf<QComboBox>(query, "Sortierung:"), choices.sort);
        // Taken after the choices are made and before "Suchen" closes the dialog.
        if (!screen.isEmpty())
            takeScreen(screen, query);
        QVERIFY(clickButton(query, "Suchen"));
    });
    pressGroupPicture();
    QVERIFY(answerer.waitUntilAnswered());
}

// The colour menu opened by the button's arrow, as a user does, and a
// colour clicked in it.
void tst_Tour::pickBackground(const QString& colour)
{
    QToolButton* button = backgroundButton(m_window.get());
    QVERIFY(button);
    bool picked = false;
    QTimer picker;
    // An open menu runs its own event loop inside the mouse click that opened it, so the choice
    // has to come from a timer started beforehand. It polls until the menu is visible and then
    // stops, so that the colour is clicked once.
    connect(&picker, &QTimer::timeout, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        picker.stop();
        for (QAction* action : menu->actions())
            if (action->text() == colour) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                picked = true;
            }
    });
    picker.start(10);
    // The style computes where the arrow lies, and it reserves space for one only if the option
    // asks for a menu button with both sub-controls. A click on the rest of the button would not
    // open the menu.
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    const QRect arrow
        = button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, arrow.center());
    QVERIFY(picked);
}

// The first start creates the data folders and an empty database and shows
// an empty grey scene beside an empty group column. Only the loose button
// images and Lok.ico lie in the directory, as where the program is run.
void tst_Tour::startInEmptyDirectory()
{
    // Checked before the runtime files are installed, so that the folders found below are known to
    // come from this start.
    QVERIFY(QDir::current().isEmpty());
    TestSupport::installRuntimeFiles();
    start();
    for (const char* folder : { "Data/Pictures/AuxFolder", "Data/Pictures/Folder001", "Data/Pictures/Folder002" })
        QVERIFY2(QDir(folder).exists(), folder);
    QVERIFY(QFile::exists("Data/ravobas.dat"));
    QCOMPARE(m_window->windowTitle(), QString("Ravo App"));
    QVERIFY(m_window->findChildren<PictureItem*>().isEmpty());
    QCOMPARE(currentScene()->backgroundBrush().color(), QColor(Qt::gray));
    QVERIFY(sceneTexts().isEmpty());
    QVERIFY(sceneItems<Picture>().isEmpty());
}

void tst_Tour::createGroupWithSeries()
{
    const QString picture
        = writePhoto("Gruppe Elektrolok.jpg", { 20, Day, SbbRed, true, 0.2, "Re 460" }, QDate(2018, 6, 1));
    // Queue order is opening order: the group window, the picture form and its file dialog from
    // within addGroup(), then the series form behind "Baureihen". The group window's answer spans
    // all of them, as each click returns only when the inner dialog has closed.
    ModalAnswerer answerer;
    answerer.act([](QWidget* form) {
        QCOMPARE(form->windowTitle(), QString("Baureihe-Gruppen (mit Bild)"));
        QVERIFY(listed(table(form)).isEmpty());
        addGroup(form, "Elektrolok");
        QCOMPARE(listed(table(form)), QStringList { "Elektrolok" });
        // A saved group is not yet a selected one; the series can be opened only after its row is
        // clicked.
        QVERIFY(!button(form, "Baureihen")->isEnabled());
        QVERIFY(clickRow(table(form), "Elektrolok"));
        QVERIFY(clickButton(form, "Baureihen"));
        QVERIFY(clickButton(form, "Schliessen"));
    });
    storePicture(answerer, picture);
    answerer.act([](QWidget* form) {
        QCOMPARE(form->windowTitle(), QString("Baureihen"));
        typeText(buddyOf<QLineEdit>(form, "Name der neuen Baureihe:"), Series);
        QVERIFY(clickButton(form, "Speichern"));
        QCOMPARE(listed(table(form)), QStringList { Series });
        QVERIFY(clickButton(form, "Schliessen"));
    });
    openGroupWindow(answerer);

    const QList<PictureItem*> groups = m_window->findChildren<PictureItem*>();
    QCOMPARE(groups.size(), 1);
    QVERIFY(!groups.first()->icon().isNull());
    // The group stores a relative path to a copy in the program's own folder, not the path of the
    // chosen file.
    const QString copy = TestSupport::scalar("SELECT pictPath FROM locomotive").toString();
    QVERIFY2(copy.startsWith("./Data/Pictures/AuxFolder/") && QFile::exists(copy), qPrintable(copy));
}

// All four from one opening of the query dialog: "Neue Lok", typed,
// "Speichern", then "Neues Bild" for each photo; the entry takes the photos' date.
void tst_Tour::captureSightings()
{
    // The answers below refer to elements of this list, so it has to outlive waitUntilAnswered().
    const QList<Sighting> all = sightings();
    ModalAnswerer answerer;
    answerer.act([&](QWidget* query) {
        QCOMPARE(query->windowTitle(), QString("Benutzereingabe"));
        QCOMPARE(header(query), QString("Gruppe Elektrolok"));
        QCOMPARE(buddyOf<QComboBox>(query, "Auswahl:")->currentText(), Series);
        QCOMPARE(buddyOf<QLineEdit>(query, "Anzahl Einträge:")->text(), QString("0"));
        // Each click returns when its entry form has closed, so the four forms appear one after
        // another and use up their answers in the order of the list.
        for (int i = 0; i < all.size(); ++i)
            QVERIFY(clickButton(query, "Neue Lok"));
        QVERIFY(clickButton(query, "Schliessen"));
    });
    for (int i = 0; i < all.size(); ++i) {
        const Sighting& sighting = all.at(i);
        const bool last = i == all.size() - 1;
        answerer.act([&sighting, last](QWidget* form) {
            QCOMPARE(form->windowTitle(), QString("Edit Ravo-Eintrag"));
            QCOMPARE(buddyOf<QLineEdit>(form, "Baureihe:")->text(), Series);
            QVERIFY(!button(form, "Neues Bild")->isEnabled());
            typeText(buddyOf<QLineEdit>(form, "Nummer:"), sighting.number);
            typeText(buddyOf<QLineEdit>(form, "Ort:"), sighting.place);
            // Number and place alone do not enable saving here; the comment is typed first.
            QVERIFY(!button(form, "Speichern")->isEnabled());
            typeText(buddyOf<QTextEdit>(form, "Kommentar:"), sighting.comment);
            QVERIFY(clickButton(form, "Speichern"));
            QVERIFY(!button(form, "Speichern")->isEnabled());
            // Pictures can be added only once the entry is saved, as the button was disabled
            // before.
            QVERIFY(button(form, "Neues Bild")->isEnabled());
            for (int k = 0; k < sighting.photos.size(); ++k)
                QVERIFY(clickButton(form, "Neues Bild"));
            QCOMPARE(form->findChild<QDateEdit*>()->date(), sighting.taken);
            QCOMPARE(buddyOf<QTableView>(form, "Verzeichnisse der Bilder")->model()->rowCount(),
                int(sighting.photos.size()));
            if (last)
                takeScreen("entry-form", form);
            QVERIFY(clickButton(form, "Schliessen"));
        });
        for (int k = 0; k < sighting.photos.size(); ++k) {
            // The factor 37 leaves gaps between the sightings and keeps the names distinct: 4102
            // to 4104 for Bern, 4139 for Zürich, 4176 and 4177 for Lausanne, 4213 and 4214 for
            // Erstfeld.
            const QString name = QString("%1/DSC_%2.jpg").arg(sighting.taken.year()).arg(4102 + 37 * i + k);
            // The file is written while the queue is being built, so it exists before any dialog
            // asks for it.
            m_photos.append(writePhoto(name, sighting.photos.at(k), sighting.taken));
            storePicture(answerer, m_photos.last());
        }
    }
    pressGroupPicture();
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(TestSupport::column("SELECT ort FROM loc_seen ORDER BY id"), places());
    for (const Sighting& sighting : all)
        QCOMPARE(TestSupport::scalar(QString("SELECT locseendate FROM loc_seen WHERE ort = '%1'").arg(sighting.place))
                     .toDate(),
            sighting.taken);
    // The original paths are stored unchanged and in the order of capture; the copies are kept in
    // a column of their own, checked next.
    QCOMPARE(TestSupport::column("SELECT pictOrigPath FROM loc_picture ORDER BY id"), m_photos);
    for (const QString& copy : TestSupport::column("SELECT pictAuxPath FROM loc_picture"))
        QVERIFY2(QFile::exists(copy), qPrintable(copy));
}

// "immer" by date: a tile for every sighting, oldest first, up to two
// photos each and no count badge.
void tst_Tour::listEveryEntry()
{
    search({ "immer", "nein alle", "Datum" });
    QCOMPARE(caption(), QString("4 Einträge der Baureihe Re 460"));
    QCOMPARE(shownPlaces(), places());
    QCOMPARE(shown(EditButton).size(), 4);
    // Bern has three photos but shows two, which makes 7 of the 8; it is also the only tile that
    // needs an arrow.
    QCOMPARE(shown(Photo).size(), 2 + 1 + 2 + 2);
    QCOMPARE(shown(RightArrow).size(), 1);
    QVERIFY(shown(CountBadge).isEmpty());
    QVERIFY(!shown(Photo).first()->picture().isNull());
    takeScreen("listing", m_window.get());
}

// Bern's third photo behind the arrow, and back.
void tst_Tour::pageThroughPhotos()
{
    click(shown(RightArrow).value(0));
    // The second page holds only the third photo, so Bern contributes one instead of two and the
    // total falls from 7 to 6.
    QCOMPARE(shown(Photo).size(), 1 + 1 + 2 + 2);
    QCOMPARE(shown(LeftArrow).size(), 1);
    QVERIFY(shown(RightArrow).isEmpty());
    click(shown(LeftArrow).value(0));
    QCOMPARE(shown(Photo).size(), 2 + 1 + 2 + 2);
    QCOMPARE(shown(RightArrow).size(), 1);
}

// "nur einmal" by number: one tile per number, its latest sighting, and the
// count badge of 460 001 with 3.
void tst_Tour::listEachNumberOnce()
{
    search({ "nur einmal", "ja", "Nummer" }, "query-dialog");
    // The caption counts sightings, not tiles: still 4 although only two tiles are shown.
    QCOMPARE(caption(), QString("4 Einträge der Baureihe Re 460"));
    // Sorted by number, so 460 001 comes first, shown by its sighting of 2023, although Lausanne's
    // of 2022 is older.
    QCOMPARE(shownPlaces(), QStringList({ "Erstfeld", "Lausanne" }));
    QCOMPARE(shown(EditButton).size(), 2);
    QCOMPARE(badgeCounts(), QStringList { "3" });
    // The badge itself carries the locomotive's number, while the count is a separate text on top
    // of it.
    QCOMPARE(shown(CountBadge).first()->text(), QString("460 001"));
    takeScreen("only-once", m_window.get());
}

void tst_Tour::numberViewAndBack()
{
    click(shown(CountBadge).value(0));
    QCOMPARE(currentScene()->level(), 1);
    // Series and number stand side by side, "Re 460" and "460 001", hence the doubled 460.
    QCOMPARE(caption(), QString("3 Einträge der Re 460 460 001"));
    QCOMPARE(shownPlaces(), QStringList({ "Bern", "Zürich HB", "Erstfeld" }));
    QCOMPARE(shown(BackButton).size(), 1);
    QVERIFY(shown(CountBadge).isEmpty());
    takeScreen("number-view", m_window.get());

    click(shown(BackButton).value(0));
    QCOMPARE(currentScene()->level(), 0);
    // Going back has to put the listing into the view as well, not just make it the current scene.
    QCOMPARE(ColorSetting::instance()->graphicsView->scene(), currentScene());
    QCOMPARE(shownPlaces(), QStringList({ "Erstfeld", "Lausanne" }));
    QCOMPARE(badgeCounts(), QStringList { "3" });
}

// Black at once: dark grey tiles, white texts, the listing from its start.
void tst_Tour::blackBackground()
{
    pickBackground("schwarz");
    QCOMPARE(currentScene()->backgroundBrush(), QBrush(Qt::black, Qt::SolidPattern));
    const QList<QColor> boxes = boxColors();
    // all_of is true for an empty list, so without this check a scene with no tiles would pass.
    QVERIFY(!boxes.isEmpty());
    QVERIFY(std::all_of(boxes.begin(), boxes.end(), [](const QColor& c) { return c == QColor(Qt::darkGray); }));
    QCOMPARE(sceneItems<TextItem>().first()->defaultTextColor(), QColor(Qt::white));
    QCOMPARE(shownPlaces(), QStringList({ "Erstfeld", "Lausanne" }));
    QCOMPARE(badgeCounts(), QStringList { "3" });
}

// The pencil of Lausanne's tile: a new place, "Speichern", "Schliessen";
// the page shows it at once.
void tst_Tour::editFromTile()
{
    ModalAnswerer answerer;
    answerer.act([](QWidget* form) {
        auto* number = buddyOf<QLineEdit>(form, "Nummer:");
        QCOMPARE(number->text(), QString("460 002"));
        QVERIFY(!number->isEnabled());
        auto* place = buddyOf<QLineEdit>(form, "Ort:");
        QCOMPARE(place->text(), QString("Lausanne"));
        QVERIFY(!button(form, "Speichern")->isEnabled());
        // Selects the old text so that typing replaces it instead of adding to it.
        QTest::keyClick(place, Qt::Key_A, Qt::ControlModifier);
        typeText(place, EditedPlace);
        QVERIFY(button(form, "Speichern")->isEnabled());
        QVERIFY(clickButton(form, "Speichern"));
        QVERIFY(!button(form, "Speichern")->isEnabled());
        QVERIFY(clickButton(form, "Schliessen"));
    });
    // Looked up before the edit, as the entry can no longer be found under this place afterwards;
    // the same id under the new place proves that it was changed and not added a second time.
    const int lausanne = entryAt("Lausanne");
    click(buttonOf(EditButton, lausanne));
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(shownPlaces(), QStringList({ "Erstfeld", EditedPlace }));
    QCOMPARE(entryAt(EditedPlace), lausanne);
}

// The bin of Erstfeld's tile, "Ja": 460 001 is now shown by its sighting in
// Zürich, seen twice; the copies go, the user's own photos stay.
void tst_Tour::deleteFromTile()
{
    const int erstfeld = entryAt("Erstfeld");
    // Read before the deletion, which takes these rows away. In loc_picture the column
    // locpictureid holds the id of the sighting.
    m_deletedCopies
        = TestSupport::column(QString("SELECT pictAuxPath FROM loc_picture WHERE locpictureid = %1").arg(erstfeld));
    QCOMPARE(m_deletedCopies.size(), 2);
    ModalAnswerer answerer;
    answerer.press("Ja");
    click(buttonOf(DeleteButton, erstfeld));
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.value(0).title, QString("Eintrag Entfernen"));
    QVERIFY(answerer.seen.value(0).text.contains("460 001"));

    QCOMPARE(caption(), QString("3 Einträge der Baureihe Re 460"));
    // Of the two sightings left for 460 001, Zürich in 2021 is later than Bern in 2019, so it
    // takes over the tile and the badge falls to 2.
    QCOMPARE(shownPlaces(), QStringList({ "Zürich HB", EditedPlace }));
    QCOMPARE(badgeCounts(), QStringList { "2" });
    for (const QString& copy : m_deletedCopies)
        QVERIFY2(!QFile::exists(copy), qPrintable(copy));
    for (const QString& photo : m_photos)
        QVERIFY2(QFile::exists(photo), qPrintable(photo));
}

// A second group, the series moved into it through the series form's move
// window, and the emptied first group removed.
void tst_Tour::moveSeriesAndRemoveGroup()
{
    const QString picture
        = writePhoto("Gruppe Diesellok.jpg", { 21, Overcast, DieselBlue, false, 0.2, "Am 843" }, QDate(2018, 6, 2));
    // Opening order again: the group window, the picture form with its file dialog, the series
    // form, the move window inside it, and finally the confirmation of the removal.
    ModalAnswerer answerer;
    answerer.act([](QWidget* form) {
        addGroup(form, "Diesellok");
        // Sorted by name, as the group added last stands first.
        QCOMPARE(listed(table(form)), QStringList({ "Diesellok", "Elektrolok" }));
        takeScreen("group-form", form);
        QVERIFY(clickRow(table(form), "Elektrolok"));
        QVERIFY(clickButton(form, "Baureihen"));
        // The row is clicked again after the series form has closed, so that the removal surely
        // applies to Elektrolok.
        QVERIFY(clickRow(table(form), "Elektrolok"));
        QVERIFY(clickButton(form, "Gruppe entfernen"));
        QCOMPARE(listed(table(form)), QStringList { "Diesellok" });
        QVERIFY(clickButton(form, "Schliessen"));
    });
    storePicture(answerer, picture);
    answerer.act([](QWidget* form) {
        QCOMPARE(listed(table(form)), QStringList { Series });
        QVERIFY(!button(form, "Baureihe verschieben")->isEnabled());
        QVERIFY(clickRow(table(form), Series));
        QVERIFY(button(form, "Baureihe verschieben")->isEnabled());
        QVERIFY(clickButton(form, "Baureihe verschieben"));
        QVERIFY(listed(table(form)).isEmpty());
        QVERIFY(!button(form, "Baureihe verschieben")->isEnabled());
        QVERIFY(clickButton(form, "Schliessen"));
    });
    answerer.act([](QWidget* move) {
        QCOMPARE(move->windowTitle(), QString("Baureihe-Gruppen"));
        QCOMPARE(move->findChild<QLineEdit*>()->text(), Series);
        // The series' present group is not offered as a target.
        QCOMPARE(listed(table(move)), QStringList { "Diesellok" });
        QVERIFY(!button(move, "Speichern")->isEnabled());
        QVERIFY(clickRow(table(move), "Diesellok"));
        QVERIFY(clickButton(move, "Speichern"));
    });
    answerer.press("Ja");
    openGroupWindow(answerer);
    // The last dialog seen is the confirmation, so the queue was used up in the intended order.
    QCOMPARE(answerer.seen.last().title, QString("Gruppe entfernen"));
    QCOMPARE(m_window->findChildren<PictureItem*>().size(), 1);
}

void tst_Tour::quitWithCtrlQ()
{
    m_window->activateWindow();
    // A shortcut works only in an active window, so the key has to wait for the activation.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!m_window->isVisible());
    m_window.reset();
    // Written by the window's destruction alone: black, "nur einmal", "ja", "Nummer".
    QCOMPARE(TestSupport::column("SELECT value FROM settings ORDER BY id"), QStringList({ "2", "1", "1", "1" }));
}

// Everything as it was left: the data, the copies, the black scene with a
// start picture, and the choices of the last "Suchen" in the query dialog.
void tst_Tour::startAgain()
{
    // A new process: the connection opened afresh, the series read anew.
    TestSupport::closeDatabase();
    start();
    // The manager is a single instance that lives on in this process, so without reloading it
    // would still hold the series as read before the restart.
    LocDataManager::instance()->reloadLocModels();

    QCOMPARE(TestSupport::column("SELECT name FROM locomotive"), QStringList { "Diesellok" });
    QCOMPARE(TestSupport::column("SELECT modelname FROM loc_model WHERE locid = (SELECT id FROM locomotive)"),
        QStringList { Series });
    QCOMPARE(
        TestSupport::column("SELECT ort FROM loc_seen ORDER BY id"), QStringList({ "Bern", "Zürich HB", EditedPlace }));
    const QStringList copies = TestSupport::column("SELECT pictAuxPath FROM loc_picture");
    // Bern, Zürich and the former Lausanne entry; Erstfeld's two went with its deletion.
    QCOMPARE(copies.size(), 3 + 1 + 2);
    for (const QString& copy : copies)
        QVERIFY2(QFile::exists(copy), qPrintable(copy));
    for (const QString& copy : m_deletedCopies)
        QVERIFY2(!QFile::exists(copy), qPrintable(copy));

    QCOMPARE(currentScene()->backgroundBrush(), QBrush(Qt::black, Qt::SolidPattern));
    QVERIFY(currentScene()->startView());
    QCOMPARE(shown(Photo).size(), 1);
    QVERIFY(sceneTexts().contains("1 Baureihen in 1 Gruppen"));
    QVERIFY(sceneTexts().contains("6 Bilder in 3 Einträgen"));
    const QList<PictureItem*> groups = m_window->findChildren<PictureItem*>();
    QCOMPARE(groups.size(), 1);
    QVERIFY(!groups.first()->icon().isNull());
    takeScreen("start-view", m_window.get());

    ModalAnswerer answerer;
    // Nothing is chosen here: the boxes already have to show the saved settings, and the listing
    // below then follows from them alone.
    answerer.act([](QWidget* query) {
        QCOMPARE(header(query), QString("Gruppe Diesellok"));
        QCOMPARE(buddyOf<QComboBox>(query, "Auswahl:")->currentText(), Series);
        QCOMPARE(buddyOf<QLineEdit>(query, "Anzahl Einträge:")->text(), QString("3"));
        QCOMPARE(buddyOf<QComboBox>(query, "gleiche Lok-Nummer:")->currentText(), QString("nur einmal"));
        QCOMPARE(buddyOf<QComboBox>(query, "nur mit Bilder:")->currentText(), QString("ja"));
        QCOMPARE(buddyOf<QComboBox>(query, "Sortierung:")->currentText(), QString("Nummer"));
        QVERIFY(clickButton(query, "Suchen"));
    });
    pressGroupPicture();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(caption(), QString("3 Einträge der Baureihe Re 460"));
    QCOMPARE(shownPlaces(), QStringList({ "Zürich HB", EditedPlace }));
    QCOMPARE(badgeCounts(), QStringList { "2" });
    const QList<QColor> boxes = boxColors();
    QVERIFY(std::all_of(boxes.begin(), boxes.end(), [](const QColor& c) { return c == QColor(Qt::darkGray); }));
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(tst_Tour)
#include "tst_Tour.moc"
