#include "ui/scene/Picture.h"

#include "pictures/DevicePixels.h"
#include "pictures/ImageFile.h"
#include "pictures/RuntimeFiles.h"
#include "storage/ColorSetting.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/ScreenRatio.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <tuple>
#include <utility>

namespace {

struct ButtonImage {
    const char* name;
    QSize size;
};

// Indexed by PictureKind; a kind without an image of its own looks like the edit button.
const ButtonImage ButtonImages[] = {
    { "images/Bearbeiten-Button.png", QSize(25, 25) },
    { "images/Bearbeiten-Button.png", QSize(25, 25) },
    { "images/Loeschen-Button.png", QSize(25, 25) },
    { "images/leftArrow.png", QSize(20, 100) },
    { "images/rightArrow.png", QSize(20, 100) },
    { "images/lokCount.png", QSize(38, 22) },
    { "images/backArrow.png", QSize(100, 40) },
    { "images/more.png", QSize(100, 40) },
};

const ButtonImage& buttonImage(int kind)
{
    const int kinds = int(sizeof(ButtonImages) / sizeof(ButtonImages[0]));
    return ButtonImages[kind > Photo && kind < kinds ? kind : EditButton];
}

// A page holds hundreds of buttons of a few kinds: each image file is read
// and scaled once, and again only when the file changes.
QImage loadButtonFile(const QString& path, const QSize& size, double ratio)
{
    struct Loaded {
        QDateTime modified;
        qint64 size;
        double ratio;
        QImage image;
    };
    static QHash<QString, Loaded> loaded;

    const QFileInfo file(path);
    if (!file.exists())
        return QImage();
    auto known = loaded.find(file.absoluteFilePath());
    if (known == loaded.end() || known->modified != file.lastModified() || known->size != file.size()
        || known->ratio != ratio) {
        const QImage image = ImageFile::read(file.filePath());
        const QImage scaled = image.isNull() ? QImage() : DevicePixels::scaledFor(image, size, ratio);
        known = loaded.insert(file.absoluteFilePath(), { file.lastModified(), file.size(), ratio, scaled });
    }
    return known->image;
}

// The files to try for a button, place by place. Above a ratio of 1 the twin
// of twice the pixels ("more@2x.png" beside "more.png") comes first at each
// place, so that a button the user replaced keeps its own file.
QStringList buttonFiles(const QStringList& places, double ratio)
{
    QStringList files;
    for (const QString& place : places) {
        if (ratio > 1)
            files.append(place.chopped(4) + "@2x.png");
        files.append(place);
    }
    return files;
}

// The first of the button's files that decodes, and its image; the first
// place and a null pixmap when none does.
std::pair<QString, QPixmap> loadButton(const ButtonImage& button)
{
    const double ratio = ScreenRatio::current();
    const QStringList places = RuntimeFiles().places(QString::fromLatin1(button.name));
    for (const QString& file : buttonFiles(places, ratio)) {
        const QImage image = loadButtonFile(file, button.size, ratio);
        if (!image.isNull())
            return { file, QPixmap::fromImage(image) };
    }
    return { places.constFirst(), QPixmap() };
}

// The photo's frame: 6 pixels centred on its edge, 3 of them outside the photo.
const int PhotoFrameWidth = 6;
// Pictures shipped as test data point into this folder of the author's machine.
const char* const TestDataMarker = "mebo/Pictures/02Ravo";

QString tr(const char* text)
{
    return QCoreApplication::translate("Picture", text);
}

}

QString PictureKey::text() const
{
    switch (kind) {
    case AllPictures:
        return QString(QChar(0x00FF));
    case Pair:
        return QString("%1-%2").arg(top).arg(slot);
    case None:
        break;
    }
    return QString();
}

Picture::Picture(int kind)
    : m_kind(kind)
{
    std::tie(m_imagePath, m_pixmap) = loadButton(buttonImage(kind));
    setItemFlags();
}

Picture::Picture(const QPixmap& pixmap, const QString& imagePath, const QString& sourcePath)
    : m_kind(Photo)
    , m_pixmap(pixmap)
    , m_sourcePath(sourcePath)
    , m_imagePath(imagePath)
    , m_frame(true)
    , m_fill(true)
    , m_frameWidth(PhotoFrameWidth)
    , m_frameColor(ColorSetting::instance()->colorScheme().frameColor())
{
    setItemFlags();
}

Picture::~Picture() = default;

void Picture::setItemFlags()
{
    setAcceptDrops(true);
    setFlag(ItemIsMovable, false);
    setFlag(ItemIsSelectable, false);
}

QRect Picture::shownRect() const
{
    return QRect(QPoint(0, 0), m_pixmap.deviceIndependentSize().toSize());
}

QRectF Picture::boundingRect() const
{
    const QRectF r = shownRect();
    return QRectF(r.x() - 4, r.y(), r.width() + 8, r.height());
}

QPainterPath Picture::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void Picture::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_pixmap.isNull())
        return;
    if (m_frame)
        painter->setPen(QPen(QBrush(m_frameColor), m_frameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    if (m_fill && m_frame)
        painter->setBrush(QBrush(m_fillColor));
    const QRect r = shownRect();
    if (m_kind == Photo)
        painter->drawRect(r);
    painter->drawPixmap(r, m_pixmap);
}

// Accepting the press, photos included, keeps this item the grabber, so the
// following double click reaches it instead of turning into a second press.
void Picture::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (m_kind != Photo)
        PictureScene::handlePress(this);
}

// Deliberately not the base handler: it would repeat the press of a button.
void Picture::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (m_kind == Photo)
        openSourceFile();
}

// Only a regular file counts as there: opening a named pipe or a device
// would wait for a writer and freeze the window.
void Picture::openSourceFile() const
{
    if (ImageFile::isImageFile(m_sourcePath)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_sourcePath));
    } else if (m_sourcePath.contains(QLatin1String(TestDataMarker))) {
        QMessageBox::warning(nullptr, tr("Datei-Fehler"),
            tr("Bilddatei stammt aus den mitgelieferten Testdaten, das Original ist nicht vorhanden!"),
            QMessageBox::Ok);
    } else {
        QMessageBox::warning(nullptr, tr("Datei-Fehler"),
            tr("Bilddatei existiert nicht mehr unter diesem Verzeichnis!"), QMessageBox::Ok);
    }
}
