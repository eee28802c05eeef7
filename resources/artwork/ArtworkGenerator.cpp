// Draws every icon and button image of the program with QPainter, so the
// artwork stays editable as code. Run with the repository root as the only
// argument; it overwrites the committed images in place.

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cstdio>

namespace {

namespace Colors {
const QColor navy(12, 15, 118);
const QColor navyLight(56, 78, 180);
const QColor accent(236, 112, 36);
const QColor faceTop(255, 255, 255);
const QColor faceBottom(224, 228, 237);
const QColor border(146, 154, 174);
const QColor paper(250, 250, 252);
const QColor glass(22, 32, 84);
const QColor steel(70, 78, 108);
const QColor window(240, 240, 242);
const QColor badge(255, 251, 226);
} // namespace Colors

// The fill is needed because a new QImage holds uninitialised pixels. The alpha channel in this
// format also decides how pngFile stores the image, as RGBA.
QImage transparentCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Opaque images are kept in a 32-bit RGB format so the PNG carries no alpha channel.
QImage opaqueCanvas(int width, int height, const QColor& background)
{
    // This format has no alpha channel, so hasAlphaChannel is false later and pngFile writes three
    // bytes per pixel.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

void prepare(QPainter& p)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

// The gradient is tied to the coordinates of rect, not to the shape it fills. Parts of a shape
// above or below rect take the nearest end colour, and shapes painted with one brush share a
// single run of colour.
QLinearGradient verticalGradient(const QRectF& rect, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    return gradient;
}

QPen roundPen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The outline sits on half pixels so the 1 px border stays one crisp pixel wide.
void drawButtonFace(QPainter& p, const QSize& size, qreal radius)
{
    // For a 25 x 25 button the outline runs from 0.5 to 24.5, so the 1 px pen covers 0 to 25 and
    // nothing is cut off at the canvas edge.
    const QRectF outline(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    p.setPen(QPen(Colors::border, 1.0));
    p.setBrush(verticalGradient(outline, Colors::faceTop, Colors::faceBottom));
    p.drawRoundedRect(outline, radius, radius);
}

// The sign of reach sets the direction: a positive value puts both arm ends to the right of the
// tip, so the chevron points left, and a negative value makes it point right.
void drawChevron(QPainter& p, const QPointF& tip, qreal reach, qreal halfHeight, const QPen& pen)
{
    const QPointF points[]
        = { { tip.x() + reach, tip.y() - halfHeight }, tip, { tip.x() + reach, tip.y() + halfHeight } };
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points, 3);
}

// ---------------------------------------------------------------------------
// Application icon, designed on a 100 x 100 grid and scaled to each size.

const QRectF kIconTile(4, 4, 92, 92);
const qreal kIconTileRadius = 20;

void drawIconTile(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(verticalGradient(kIconTile, QColor(70, 100, 204), Colors::navy));
    p.drawRoundedRect(kIconTile, kIconTileRadius, kIconTileRadius);
}

// The sleepers start at x = 2 and repeat every 12 units; the last one, at 98, lies beyond the
// tile's edge at 96 and is removed by the clip that drawLocomotiveIcon sets. The rail is drawn
// after them so that it lies on top.
void drawTrack(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(34, 42, 132));
    for (qreal x = 2; x < 100; x += 12)
        p.drawRoundedRect(QRectF(x, 77.5, 8, 3.5), 1, 1);
    p.setPen(QPen(QColor(176, 188, 226), 2.5));
    p.drawLine(QPointF(0, 77), QPointF(100, 77));
}

// The wire is 1.2 wide around y = 22.6 and so ends at 23.2. The pantograph's head, 1.6 wide around
// 23.8, starts at 23.0, which makes the two touch; move them together.
void drawCatenary(QPainter& p)
{
    p.setPen(QPen(QColor(188, 202, 240), 1.2));
    p.drawLine(QPointF(0, 22.6), QPointF(100, 22.6));
}

// A single-arm pantograph pressed against the wire.
void drawRaisedPantograph(QPainter& p)
{
    const QColor metal(226, 230, 242);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(176, 186, 218));
    p.drawRoundedRect(QRectF(25, 35.2, 3, 3), 0.6, 0.6);
    p.drawRoundedRect(QRectF(35, 35.2, 3, 3), 0.6, 0.6);
    p.setPen(roundPen(metal, 1.2));
    p.drawLine(QPointF(24, 35.2), QPointF(39, 35.2));
    p.setPen(roundPen(metal, 2.0));
    p.drawLine(QPointF(27, 35), QPointF(41, 29.5));
    p.setPen(roundPen(metal, 1.4));
    p.drawLine(QPointF(41, 29.5), QPointF(31, 24));
    p.setPen(roundPen(metal, 1.6));
    p.drawPolyline(QPolygonF({ { 24.5, 25.5 }, { 26.5, 23.8 }, { 35.5, 23.8 }, { 37.5, 25.5 } }));
}

// The outline is symmetric about x = 50 (22 and 78, 11 and 89, 9.7 and 90.3). drawLocomotiveBody
// relies on that when it mirrors one cab end onto the other side.
QPainterPath locomotiveBody()
{
    QPainterPath body;
    body.moveTo(22, 38);
    body.lineTo(78, 38);
    body.cubicTo(84, 38, 88, 44, 89, 52);
    body.lineTo(90, 62);
    body.quadTo(90.3, 66, 86.5, 66);
    body.lineTo(13.5, 66);
    body.quadTo(9.7, 66, 10, 62);
    body.lineTo(11, 52);
    body.cubicTo(12, 44, 16, 38, 22, 38);
    body.closeSubpath();
    return body;
}

// One cab end, drawn for the right end and mirrored for the left one.
void drawCabEnd(QPainter& p)
{
    QPainterPath windscreen;
    windscreen.moveTo(79.5, 41);
    windscreen.cubicTo(83, 41.2, 85.6, 45, 86.4, 50);
    windscreen.lineTo(79.5, 50);
    windscreen.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::glass);
    p.drawPath(windscreen);
    p.drawRoundedRect(QRectF(71, 41, 6, 9), 1.2, 1.2);
    p.setBrush(QColor(255, 246, 200));
    p.drawEllipse(QPointF(87.4, 62), 1.4, 1.4);
}

// The three windows span x = 30 to 70, which just fits between the cab side windows: 71 to 77 on
// the right and, mirrored, 23 to 29 on the left.
void drawMachineRoomWindows(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 162, 196));
    for (qreal x : { 30.0, 44.0, 58.0 })
        p.drawRoundedRect(QRectF(x, 42, 12, 6), 1.2, 1.2);
}

void drawLocomotiveBody(QPainter& p, bool detailed)
{
    const QPainterPath body = locomotiveBody();
    p.setPen(Qt::NoPen);
    p.setBrush(verticalGradient(body.boundingRect(), QColor(252, 253, 255), QColor(204, 210, 226)));
    p.drawPath(body);

    p.save();
    // setClipPath replaces the tile clip instead of adding to it, so the save and restore around
    // the stripes bring the tile clip back. The lower stripe runs to 66.5 and is trimmed to the
    // body's bottom edge at 66.
    p.setClipPath(body);
    p.fillRect(QRectF(0, 54, 100, 5), Colors::accent);
    p.fillRect(QRectF(0, 63.5, 100, 3), Colors::steel);
    p.restore();

    if (detailed)
        drawMachineRoomWindows(p);
    drawCabEnd(p);
    p.save();
    // Together with the negative scale this maps x to 100 - x, so the headlight at 87.4 appears at
    // 12.6. The translation has to come first, or the mirrored cab would land left of the canvas.
    p.translate(100, 0);
    p.scale(-1, 1);
    drawCabEnd(p);
    p.restore();
}

// The wheels reach down to y = 76 with half their pen width, just into the rail that begins at
// 75.75. The frame's top at 65.5 lies under the body, which is drawn later and hides the overlap.
void drawBogie(QPainter& p, qreal centreX)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::steel);
    p.drawRoundedRect(QRectF(centreX - 11, 65.5, 22, 4), 1.5, 1.5);
    for (qreal x : { centreX - 6.5, centreX + 6.5 }) {
        p.setPen(QPen(QColor(160, 170, 204), 1.0));
        p.setBrush(QColor(36, 40, 78));
        p.drawEllipse(QPointF(x, 71.2), 4.3, 4.3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(176, 186, 218));
        p.drawEllipse(QPointF(x, 71.2), 1.3, 1.3);
    }
}

// Below 32 px the wire, pantograph and small windows only blur the outline.
void drawLocomotiveIcon(QPainter& p, int size)
{
    const bool detailed = size >= 32;
    prepare(p);
    // From here on, all coordinates and pen widths are in the 100-unit grid. At 16 px one unit is
    // 0.16 px, so the 1.2-unit wire would be about a fifth of a pixel wide.
    p.scale(size / 100.0, size / 100.0);
    drawIconTile(p);
    QPainterPath tile;
    tile.addRoundedRect(kIconTile, kIconTileRadius, kIconTileRadius);
    // The clip keeps the wire and the track, which run from 0 to 100, inside the rounded tile.
    p.setClipPath(tile);
    if (detailed) {
        drawCatenary(p);
        drawRaisedPantograph(p);
    }
    // Painting goes from back to front: wheels over the rail, then the body over the bogies and
    // the foot of the pantograph.
    drawTrack(p);
    drawBogie(p, 30);
    drawBogie(p, 70);
    drawLocomotiveBody(p, detailed);
}

// Transparent around the rounded tile, so that a dark panel shows no white corners.
QImage applicationIcon()
{
    QImage image = transparentCanvas(800, 800);
    QPainter p(&image);
    drawLocomotiveIcon(p, image.width());
    return image;
}

QImage applicationIconFrame(int size)
{
    QImage image = transparentCanvas(size, size);
    QPainter p(&image);
    drawLocomotiveIcon(p, size);
    return image;
}

// Stands in for a group's own photo until the user picks one in the group
// form: the icon's locomotive under the wire, on a 150 x 100 grid.
QImage groupPicture()
{
    QImage image = opaqueCanvas(300, 200, Colors::paper);
    QPainter p(&image);
    prepare(p);
    p.fillRect(image.rect(), verticalGradient(image.rect(), QColor(70, 100, 204), Colors::navy));
    p.scale(2, 2);
    for (qreal shift : { 0.0, 50.0 }) {
        p.save();
        p.translate(shift, 0);
        drawCatenary(p);
        drawTrack(p);
        p.restore();
    }
    p.translate(25, 0);
    drawRaisedPantograph(p);
    drawBogie(p, 30);
    drawBogie(p, 70);
    drawLocomotiveBody(p, true);
    return image;
}

// ---------------------------------------------------------------------------
// Toolbar icons.

// A small locomotive, 26 x 15 px, wheels tucked under the body; origin is its top left.
void drawLocoGlyph(QPainter& p, const QPointF& origin)
{
    // The saved state keeps the shifted origin and the changed render hint from leaking into the
    // caller's painting.
    p.save();
    p.translate(origin);
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::steel);
    for (qreal x : { 5.0, 9.0, 17.0, 21.0 })
        p.drawEllipse(QPointF(x, 12.5), 2, 2);

    // Aliased on purpose: at this size the pantograph reads best as clean pixel steps.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 gives a cosmetic pen, one device pixel wide under any scale.
    p.setPen(QPen(Colors::navy, 0));
    p.setBrush(Qt::NoBrush);
    const QPoint arms[] = { { 9, 4 }, { 12, 1 }, { 15, 4 } };
    p.drawPolyline(arms, 3);
    p.drawLine(QPoint(12, 1), QPoint(12, 0));
    p.drawLine(QPoint(8, 0), QPoint(16, 0));
    // Antialiasing has to be back on before the body, whose sloped ends would otherwise show
    // steps.
    p.setRenderHint(QPainter::Antialiasing, true);

    QPainterPath body;
    body.moveTo(4, 5);
    body.lineTo(22, 5);
    body.lineTo(26, 9);
    body.lineTo(26, 12);
    body.lineTo(0, 12);
    body.lineTo(0, 9);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::navy);
    p.drawPath(body);
    p.fillRect(QRectF(0, 10, 26, 1), Colors::accent);
    p.fillRect(QRectF(9, 7, 8, 2), Colors::navyLight.lighter(150));
    p.restore();
}

void drawCard(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& edge)
{
    p.setPen(QPen(edge, 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(rect, 3, 3);
}

QImage seriesGroupIcon()
{
    QImage image = transparentCanvas(50, 50);
    QPainter p(&image);
    prepare(p);
    // The cards go from back to front, each 5 px further left and 8 px lower than the one before.
    // The front card leaves 3.5 px around the 26 x 15 glyph placed at (7, 25).
    drawCard(p, QRectF(13.5, 5.5, 33, 22), QColor(206, 212, 226), Colors::border);
    drawCard(p, QRectF(8.5, 13.5, 33, 22), QColor(230, 233, 241), Colors::border);
    drawCard(p, QRectF(3.5, 21.5, 33, 22), Colors::paper, Colors::navy);
    drawLocoGlyph(p, QPointF(7, 25));
    return image;
}

// A stack of photos, the front one a loco on a slide, and an arrow into
// the collection: a day's photos brought in at once.
QImage photoDayIcon()
{
    QImage image = transparentCanvas(50, 50);
    QPainter p(&image);
    prepare(p);
    drawCard(p, QRectF(15.5, 4.5, 31, 23), QColor(206, 212, 226), Colors::border);
    drawCard(p, QRectF(9.5, 10.5, 31, 23), QColor(230, 233, 241), Colors::border);
    drawCard(p, QRectF(3.5, 16.5, 31, 23), Colors::paper, Colors::navy);
    drawLocoGlyph(p, QPointF(6, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::accent);
    QPainterPath arrow;
    arrow.moveTo(36, 30);
    arrow.lineTo(44, 30);
    arrow.lineTo(44, 38);
    arrow.lineTo(48, 38);
    arrow.lineTo(40, 47);
    arrow.lineTo(32, 38);
    arrow.lineTo(36, 38);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.2));
    p.drawPath(arrow);
    return image;
}

void drawInfoBadge(QPainter& p, const QPointF& centre)
{
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Colors::accent);
    p.drawEllipse(centre, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(centre.x(), centre.y() - 4), 1.3, 1.3);
    p.drawRoundedRect(QRectF(centre.x() - 1.2, centre.y() - 1.5, 2.4, 6.5), 0.6, 0.6);
}

QImage infoIcon()
{
    QImage image = transparentCanvas(50, 50);
    QPainter p(&image);
    prepare(p);
    const QRectF disc(2.5, 2.5, 42, 42);
    p.setPen(QPen(Colors::border, 1.0));
    p.setBrush(verticalGradient(disc, Colors::faceTop, Colors::faceBottom));
    p.drawEllipse(disc);

    QPainterPath clip;
    // The clip is 1 px inside the disc on each side, so the figure cannot paint over the border.
    // It is needed because the shoulders run down to y = 46 while the disc ends at 44.5.
    clip.addEllipse(disc.adjusted(1, 1, -1, -1));
    p.save();
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    // Head and shoulders are filled with this one brush, so the shading runs on from y = 8 to 48
    // across both shapes instead of starting again at the neck.
    p.setBrush(verticalGradient(QRectF(0, 8, 50, 40), Colors::navyLight, Colors::navy));
    p.drawEllipse(QPointF(23.5, 18), 8, 8);
    QPainterPath shoulders;
    shoulders.moveTo(7, 46);
    shoulders.cubicTo(8, 34, 15, 28.5, 23.5, 28.5);
    shoulders.cubicTo(32, 28.5, 39, 34, 40, 46);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.restore();

    // The badge overhangs the lower right rim of the disc, so it must be drawn after the restore
    // has lifted the clip.
    drawInfoBadge(p, QPointF(39, 39));
    return image;
}

QImage exitIcon()
{
    QImage image = transparentCanvas(32, 32);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(Colors::navy, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(214, 220, 234));
    p.drawRect(QRectF(5, 4, 15, 24));

    // The leaf shares the frame's left edge at x = 5, and its free edge is set 3 px lower at both
    // ends, which makes the door look open towards the viewer.
    const QPointF leaf[] = { { 5, 4 }, { 13, 7 }, { 13, 31 }, { 5, 28 } };
    p.setPen(QPen(Colors::navy, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Colors::navyLight);
    p.drawPolygon(leaf, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(11, 18), 1, 1);

    // A one-pixel white halo first, so the arrow stands clear of the frame it crosses.
    const QPointF arrow[] = { { 14, 14 }, { 22, 14 }, { 22, 9 }, { 29, 16 }, { 22, 23 }, { 22, 18 }, { 14, 18 } };
    // The 2 px pen is centred on the outline, so one pixel falls outside it. The second polygon
    // has no pen and covers just the inside, leaving that outer pixel as the halo.
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::accent);
    p.drawPolygon(arrow, 7);
    return image;
}

// "Nummer suchen": a cab-side number plate under a magnifying glass. The
// digits are drawn as strokes, not set in a font, so that the icon is the
// same wherever it is generated.
void drawPlateDigits(QPainter& p, qreal left, qreal top)
{
    p.setPen(QPen(Colors::navy, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // "4", "6", "0", each 4 px wide and 7 px high.
    const QPointF four[] = { { left + 3, top + 7 }, { left + 3, top }, { left, top + 5 }, { left + 4.5, top + 5 } };
    p.drawPolyline(four, 4);
    p.drawRoundedRect(QRectF(left + 6.5, top + 3, 3.5, 4), 1.2, 1.2);
    p.drawLine(QPointF(left + 6.5, top + 5), QPointF(left + 8.5, top));
    p.drawRoundedRect(QRectF(left + 12, top, 3.5, 7), 1.5, 1.5);
}

QImage searchNumberIcon()
{
    QImage image = transparentCanvas(32, 32);
    QPainter p(&image);
    prepare(p);
    const QRectF plate(1.5, 2.5, 22, 13);
    p.setPen(QPen(Colors::navy, 1.0));
    p.setBrush(Colors::badge);
    p.drawRoundedRect(plate, 2, 2);
    drawPlateDigits(p, 4, 5.5);

    p.setPen(roundPen(Colors::accent, 4.0));
    p.drawLine(QPointF(25, 25), QPointF(29.5, 29.5));
    const QPointF centre(20, 20);
    p.setPen(QPen(Colors::navy, 2.0));
    p.setBrush(QColor(214, 226, 250, 170));
    p.drawEllipse(centre, 6.5, 6.5);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(centre.x() - 4.5, centre.y() - 4.5, 9, 9), 100 * 16, 70 * 16);
    return image;
}

// Three bars on a base line, the tallest stacked with an orange top: the
// sightings per year, first ones on the repeat ones.
QImage statisticsIcon()
{
    QImage image = transparentCanvas(32, 32);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(Colors::navy, 1.0));
    p.setBrush(verticalGradient(QRectF(0, 4, 32, 24), Colors::navyLight, Colors::navy));
    p.drawRect(QRectF(5.5, 16.5, 5, 11));
    p.drawRect(QRectF(13.5, 10.5, 5, 17));
    p.drawRect(QRectF(21.5, 13.5, 5, 14));
    p.setBrush(Colors::accent);
    p.drawRect(QRectF(13.5, 4.5, 5, 6));
    p.drawRect(QRectF(21.5, 9.5, 5, 4));
    p.setPen(QPen(Colors::steel, 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(2, 29), QPointF(30, 29));
    return image;
}

// A fleet list: a sheet of numbered lines, the seen ones ticked, the one
// still missing marked in the accent colour.
QImage fleetIcon()
{
    QImage image = transparentCanvas(32, 32);
    QPainter p(&image);
    prepare(p);
    drawCard(p, QRectF(4.5, 2.5, 23, 27), Colors::paper, Colors::navy);
    const qreal rows[] = { 8, 14, 20, 26 };
    for (int i = 0; i < 4; ++i) {
        const qreal y = rows[i];
        p.setPen(roundPen(Colors::steel, 1.6));
        p.drawLine(QPointF(15, y - 1), QPointF(24, y - 1));
        if (i == 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(Colors::accent);
            p.drawEllipse(QPointF(10, y - 1), 2.2, 2.2);
            continue;
        }
        p.setPen(roundPen(Colors::navyLight, 1.8));
        const QPointF tick[] = { { 7.5, y - 1.5 }, { 9.5, y + 0.5 }, { 12.5, y - 3.5 } };
        p.drawPolyline(tick, 3);
    }
    return image;
}

// The first ellipse lies wholly inside the board and becomes the thumb hole; the second is centred
// outside and bites into the edge. Subtracting them makes both part of the outline, so the
// caller's pen draws their borders too and the button face shows through.
QPainterPath paletteShape()
{
    QPainterPath board;
    board.addEllipse(QRectF(15, 9, 70, 46));
    QPainterPath cutOut;
    cutOut.addEllipse(QPointF(63, 43), 5, 5);
    cutOut.addEllipse(QPointF(75, 55), 9, 6.5);
    return board.subtracted(cutOut);
}

QImage backgroundColourIcon()
{
    QImage image = opaqueCanvas(100, 67, Colors::window);
    QPainter p(&image);
    prepare(p);
    drawButtonFace(p, image.size(), 6);

    p.setPen(QPen(Colors::border, 1.0));
    p.setBrush(QColor(246, 238, 222));
    p.drawPath(paletteShape());

    const struct {
        QPointF centre;
        QColor colour;
    } blobs[] = {
        { { 28, 24 }, Colors::navy },
        { { 41, 17 }, QColor(52, 150, 222) },
        { { 56, 16 }, QColor(48, 162, 92) },
        { { 70, 21 }, QColor(246, 200, 40) },
        { { 32, 39 }, QColor(212, 44, 50) },
        { { 46, 44 }, Colors::accent },
    };
    for (const auto& blob : blobs) {
        p.setPen(QPen(blob.colour.darker(130), 1.0));
        p.setBrush(blob.colour);
        p.drawEllipse(blob.centre, 5, 5);
        p.setPen(Qt::NoPen);
        // A half-transparent white spot, shifted up and left, gives each blob a highlight that
        // keeps some of its own colour.
        p.setBrush(QColor(255, 255, 255, 120));
        p.drawEllipse(blob.centre + QPointF(-1.6, -1.6), 1.5, 1.5);
    }
    return image;
}

// ---------------------------------------------------------------------------
// Loose images the program loads at run time. Each is drawn on its grid of
// logical pixels by a painter that the caller has scaled, so that the twin of
// twice the pixels for high-density screens is the same drawing in finer detail.

void drawEditButton(QPainter& p, const QSize& size)
{
    drawButtonFace(p, size, 4);

    // Drawn along the x axis, tip at the origin, then turned to point down left.
    p.translate(5.5, 19.5);
    p.rotate(-45);
    const QPen outline(Colors::navy, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(outline);
    p.setBrush(QColor(244, 218, 176));
    const QPointF wood[] = { { 0, 0 }, { 5, -2.6 }, { 5, 2.6 } };
    p.drawPolygon(wood, 3);
    p.setBrush(Colors::accent);
    p.drawRect(QRectF(5, -2.6, 11, 5.2));
    p.setBrush(QColor(182, 188, 204));
    p.drawRect(QRectF(16, -2.6, 2.2, 5.2));
    p.setBrush(QColor(236, 134, 140));
    p.drawRoundedRect(QRectF(18.2, -2.6, 2.6, 5.2), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::navy);
    const QPointF lead[] = { { 0, 0 }, { 1.8, -0.95 }, { 1.8, 0.95 } };
    p.drawPolygon(lead, 3);
}

void drawDeleteButton(QPainter& p, const QSize& size)
{
    drawButtonFace(p, size, 4);

    p.setPen(Qt::NoPen);
    p.setBrush(Colors::navy);
    p.drawRect(QRectF(10, 4, 5, 2));
    p.drawRoundedRect(QRectF(6, 6, 13, 2), 0.5, 0.5);
    p.setBrush(verticalGradient(QRectF(7, 9, 11, 12), Colors::navyLight, Colors::navy));
    QPainterPath body;
    body.addRoundedRect(QRectF(7, 9, 11, 12), 1.5, 1.5);
    p.drawPath(body);
    p.setBrush(QColor(214, 222, 246));
    for (qreal x : { 9.0, 12.0, 15.0 })
        p.drawRect(QRectF(x, 11, 1, 8));
}

enum class Direction { Left, Right };

void drawPagingArrow(QPainter& p, const QSize& size, Direction direction)
{
    const QRectF outline(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    p.setPen(QPen(QColor(146, 154, 174, 200), 1.0));
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRoundedRect(outline, 6, 6);

    const bool left = direction == Direction::Left;
    drawChevron(p, QPointF(left ? 6 : 14, 50), left ? 8 : -8, 24, roundPen(Colors::navy, 3.0));
}

// The badge is shaped like a locomotive body: a sloped cab nose with its
// windscreen on the left, a livery stripe along the bottom. The middle stays
// light because the program writes the photo count there.
QPainterPath badgeOutline()
{
    QPainterPath outline;
    outline.moveTo(10, 0.5);
    outline.lineTo(32.5, 0.5);
    outline.quadTo(37.5, 0.5, 37.5, 5.5);
    outline.lineTo(37.5, 18.5);
    outline.quadTo(37.5, 21.5, 34.5, 21.5);
    outline.lineTo(2.5, 21.5);
    outline.quadTo(0.5, 21.5, 0.5, 19.5);
    outline.lineTo(0.5, 12);
    outline.cubicTo(0.5, 5, 4, 0.5, 10, 0.5);
    outline.closeSubpath();
    return outline;
}

void drawBadgeCab(QPainter& p)
{
    QPainterPath windscreen;
    windscreen.moveTo(7, 3);
    windscreen.lineTo(7, 10);
    windscreen.lineTo(1.5, 10);
    windscreen.cubicTo(1.8, 6.5, 3.5, 3.5, 7, 3);
    windscreen.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::navy);
    p.drawPath(windscreen);
    p.setBrush(Colors::accent);
    p.drawEllipse(QPointF(3.5, 15), 1.5, 1.5);
}

void drawCountBadge(QPainter& p, const QSize&)
{
    const QPainterPath outline = badgeOutline();
    p.setPen(Qt::NoPen);
    p.setBrush(Colors::badge);
    p.drawPath(outline);

    p.save();
    p.setClipPath(outline);
    p.fillRect(QRectF(0, 19, 38, 3), Colors::accent);
    p.restore();
    drawBadgeCab(p);

    p.setPen(QPen(Colors::navy, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

QFont buttonFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") });
    // A size in pixels keeps the label the same height whatever the screen resolution. Qt takes
    // the first of the two families that is installed and falls back to another font if neither
    // is, so the lettering depends on the machine.
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// A page button: the arrow sits in a dark disc at the side it points to.
void drawPageButton(QPainter& p, const QSize& size, const QString& label, Direction direction)
{
    drawButtonFace(p, size, 8);

    const bool left = direction == Direction::Left;
    const QPointF centre(left ? 19 : 81, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(verticalGradient(QRectF(centre.x() - 11, 9, 22, 22), Colors::navyLight, Colors::navy));
    p.drawEllipse(centre, 11, 11);
    const qreal reach = left ? 5 : -5;
    drawChevron(p, centre - QPointF(reach * 0.6, 0), reach, 5.5, roundPen(Qt::white, 2.4));

    p.setPen(Colors::navy);
    p.setFont(buttonFont());
    p.drawText(QRectF(left ? 32 : 4, 0, 64, 40), Qt::AlignCenter, label);
}

void drawBackButton(QPainter& p, const QSize& size)
{
    drawPageButton(p, size, QStringLiteral("zur\u00fcck"), Direction::Left);
}
void drawMoreButton(QPainter& p, const QSize& size)
{
    drawPageButton(p, size, QStringLiteral("mehr"), Direction::Right);
}
void drawLeftArrow(QPainter& p, const QSize& size)
{
    drawPagingArrow(p, size, Direction::Left);
}
void drawRightArrow(QPainter& p, const QSize& size)
{
    drawPagingArrow(p, size, Direction::Right);
}

struct LooseImage {
    // The file's path without ".png"; the twin adds "@2x".
    const char* stem;
    QSize size;
    void (*draw)(QPainter&, const QSize&);
};

const LooseImage kLooseImages[] = {
    { "images/Bearbeiten-Button", QSize(25, 25), drawEditButton },
    { "images/Loeschen-Button", QSize(25, 25), drawDeleteButton },
    { "images/leftArrow", QSize(20, 100), drawLeftArrow },
    { "images/rightArrow", QSize(20, 100), drawRightArrow },
    { "images/lokCount", QSize(38, 22), drawCountBadge },
    { "images/backArrow", QSize(100, 40), drawBackButton },
    { "images/more", QSize(100, 40), drawMoreButton },
};

QImage looseImage(const LooseImage& loose, int scale)
{
    QImage image = transparentCanvas(loose.size.width() * scale, loose.size.height() * scale);
    QPainter p(&image);
    prepare(p);
    p.scale(scale, scale);
    loose.draw(p, loose.size);
    return image;
}

// ---------------------------------------------------------------------------
// Windows icon file: one 32-bit bitmap per size, written by hand because
// Qt's ICO writer stores only a single frame.

void writeFrameBitmap(QDataStream& out, const QImage& frame)
{
    // The conversion also undoes the premultiplied alpha of the canvas, since the icon stores
    // plain colour values beside their alpha.
    const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    // The mask has one bit per pixel and its rows are padded to 32 bits: 16 px need 4 bytes, 48 px
    // need 8.
    const int maskStride = (width + 31) / 32 * 4;
    // The header gives twice the real height because the colour rows and the mask rows count as
    // one bitmap. For a 16 px frame the data size is (64 + 4) * 16 = 1088 bytes, which the 40
    // header bytes precede.
    out << quint32(40) << qint32(width) << qint32(2 * height) << quint16(1) << quint16(32) << quint32(0)
        << quint32((width * 4 + maskStride) * height) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // Bitmap rows are stored from bottom to top, in the mask as well, and each pixel as blue,
    // green, red, alpha.
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x)
            out << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
                << quint8(qAlpha(line[x]));
    }
    // The AND mask marks transparent pixels for programs that ignore the alpha channel.
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        // The leftmost pixel is the highest bit, so pixel 10 sets 0x20 in byte 1. Only fully
        // transparent pixels are marked; partly transparent ones count as opaque.
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        // Streaming the QByteArray with << would put its length in front, which the format has no
        // place for.
        out.writeRawData(row.constData(), int(row.size()));
    }
}

QByteArray frameBitmap(const QImage& frame)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream defaults to big-endian, while icon files are little-endian. Each stream needs
    // its own setting, so iconFile repeats it.
    out.setByteOrder(QDataStream::LittleEndian);
    writeFrameBitmap(out, frame);
    return bytes;
}

QByteArray iconFile(const QList<QImage>& frames)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(frames.size());

    QList<QByteArray> bitmaps;
    // Offsets count from the start of the file and skip the 6-byte header and one 16-byte entry
    // per frame. With four frames the first bitmap starts at 70 and, being 1128 bytes long at 16
    // px, puts the second at 1198.
    quint32 offset = 6 + 16 * quint32(frames.size());
    for (const QImage& frame : frames) {
        bitmaps.append(frameBitmap(frame));
        // Width and height have one byte each; 256 wraps to 0, which the format reads as 256, but
        // larger frames cannot be described.
        out << quint8(frame.width()) << quint8(frame.height()) << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(bitmaps.last().size()) << offset;
        offset += quint32(bitmaps.last().size());
    }
    // The bitmaps must follow in the order of the directory entries, because the offsets were
    // added up in that order.
    for (const QByteArray& bitmap : bitmaps)
        out.writeRawData(bitmap.constData(), int(bitmap.size()));
    return bytes;
}

// ---------------------------------------------------------------------------
// PNG file: written by hand, with every row unfiltered. Qt's writer leaves
// the row filters to libpng, which picks Paeth for most rows of the
// application icon; the program decodes that icon at every start, and
// unfiltered rows decode in half the time (and here pack smaller).

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be
        // sign-extended and disturb the upper bits.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, but the checksum covers the four-letter type as well. The
// stream must stay big-endian, the QDataStream default, as PNG requires.
void writeChunk(QDataStream& out, const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type) + data;
    out << quint32(data.size());
    out.writeRawData(typed.constData(), int(typed.size()));
    out << crc32(typed);
}

// 8 bits per channel, RGB for opaque images and RGBA (not premultiplied)
// for the others, as Qt's writer stores them.
QByteArray pngFile(const QImage& image)
{
    // This looks at the pixel format, not the pixels, so the choice of canvas decides it even if
    // every pixel is opaque.
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // QImage pads its rows to four bytes, so just the used part of a row is taken; 25 RGB pixels
    // are 75 bytes in a row of 76.
    const int rowBytes = pixels.width() * (alpha ? 4 : 3);
    QByteArray rows;
    for (int y = 0; y < pixels.height(); ++y) {
        // Each PNG row begins with a byte naming its filter, and 0 means none.
        rows.append('\0');
        rows.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
    }
    QByteArray header;
    // Colour type 6 is RGBA and 2 is RGB. The three zeros select the standard compression and
    // filter methods and no interlacing.
    QDataStream(&header, QIODevice::WriteOnly) << quint32(pixels.width()) << quint32(pixels.height()) << quint8(8)
                                               << quint8(alpha ? 6 : 2) << quint8(0) << quint8(0) << quint8(0);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.writeRawData("\x89PNG\r\n\x1a\n", 8);
    writeChunk(out, "IHDR", header);
    // A zlib stream, after the four bytes of length qCompress puts first.
    writeChunk(out, "IDAT", qCompress(rows, 9).mid(4));
    writeChunk(out, "IEND", QByteArray());
    return bytes;
}

// ---------------------------------------------------------------------------

struct Artwork {
    const char* path;
    // The pointer takes no arguments, which is why the painters that need a direction or a label
    // are wrapped in functions such as leftArrow and backButton.
    QImage (*draw)();
};

const Artwork kArtwork[] = {
    { "resources/images/Lok.png", applicationIcon },
    { "resources/images/br-gruppe.png", seriesGroupIcon },
    { "resources/images/User.png", infoIcon },
    { "resources/images/fototag.png", photoDayIcon },
    { "resources/images/exit.png", exitIcon },
    { "resources/images/nummer-suchen.png", searchNumberIcon },
    { "resources/images/BGround.png", backgroundColourIcon },
    { "resources/images/gruppe.png", groupPicture },
    { "resources/images/bestand.png", fleetIcon },
    { "resources/images/statistics.png", statisticsIcon },
};

bool makeParentDirectory(const QString& path)
{
    if (QDir().mkpath(QFileInfo(path).absolutePath()))
        return true;
    std::fprintf(stderr, "cannot create the folder for %s\n", qPrintable(path));
    return false;
}

bool saveFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A write that stores fewer bytes than asked counts as a failure too.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

bool savePng(const QImage& image, const QString& path)
{
    return makeParentDirectory(path) && saveFile(path, pngFile(image));
}

bool saveLooseImage(const QDir& root, const LooseImage& loose)
{
    const QString stem = root.filePath(QString::fromLatin1(loose.stem));
    return savePng(looseImage(loose, 1), stem + ".png") && savePng(looseImage(loose, 2), stem + "@2x.png");
}

bool saveIcon(const QString& path)
{
    return saveFile(path,
        iconFile({ applicationIconFrame(16), applicationIconFrame(32), applicationIconFrame(48),
            applicationIconFrame(64) }));
}

bool writeAll(const QDir& root)
{
    for (const Artwork& artwork : kArtwork) {
        const QString path = root.filePath(QString::fromLatin1(artwork.path));
        if (!savePng(artwork.draw(), path))
            return false;
    }
    for (const LooseImage& loose : kLooseImages) {
        if (!saveLooseImage(root, loose))
            return false;
    }
    return saveIcon(root.filePath(QStringLiteral("Lok.ico")));
}

} // namespace

int main(int argc, char* argv[])
{
    // Fonts need a GUI application, but no screen: drawing happens off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor reads the platform variable, so it has to be set before this line. It also
    // removes Qt's own options from argc, which means the check below counts only what is left.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <repository root>\n", argv[0]);
        return 2;
    }
    // The exit code is 0 on success, 1 if a file or folder could not be written and 2 for a wrong
    // call.
    return writeAll(QDir(QString::fromLocal8Bit(argv[1]))) ? 0 : 1;
}
