/*
 * Makes a collection from nothing in the current working directory: folders, database, images, and
 * the rows that tie them together. Pictures are painted, grained and encoded as JPEG from a seeded
 * generator, so a run can be repeated. The add functions each insert one row and hand back its id,
 * which the next level down takes as its parent: group, series, entry, picture.
 * fillBenchmarkSeries() chains them, and Workspace sets up the directory they need first.
 */
#include "GeneratedCollection.h"

#include "app/Startup.h"
#include "storage/Database.h"
#include "storage/LocDataManager.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Binds the values to the question marks in order and returns the new row's id, or 0 when the
// statement fails. It runs on the default connection, the one begin() and commit() use, so inserts
// between those two share a transaction.
int insert(const QString& sql, const QVariantList& values)
{
    QSqlQuery query;
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        return 0;
    return query.lastInsertId().toInt();
}

void copyRuntimeImages()
{
    QDir().mkpath("images");
    const QDir source(QString(RAVO_SOURCE_DIR) + "/images");
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), "images/" + name);
}

QColor randomColor(QRandomGenerator& random, int low, int high)
{
    return QColor(random.bounded(low, high), random.bounded(low, high), random.bounded(low, high));
}

// Sky, hills, a train-like row of boxes and some clutter.
void paintScene(QImage& image, QRandomGenerator& random)
{
    // Both sides need at least 60 pixels: the step w / 10 must not be 0, and w / 12 and h / 12
    // must exceed 4, the lower bound of the clutter's radii.
    const int w = image.width();
    const int h = image.height();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, randomColor(random, 60, 200));
    sky.setColorAt(1, randomColor(random, 150, 255));
    painter.fillRect(image.rect(), sky);
    for (int hill = 0; hill < 3; ++hill) {
        QPainterPath path(QPointF(0, h));
        // For a height of 500 the three ridges start at 225, 275 and 325, each point up to 61
        // lower, and later hills cover the earlier ones.
        for (int x = 0; x <= w; x += w / 10)
            path.lineTo(x, h * (0.45 + 0.1 * hill) + random.bounded(h / 8));
        path.lineTo(w, h);
        QLinearGradient ground(0, h / 2, 0, h);
        ground.setColorAt(0, randomColor(random, 30, 140));
        ground.setColorAt(1, randomColor(random, 10, 90));
        painter.fillPath(path, ground);
    }
    const int carTop = int(h * 0.55);
    for (int car = 0, x = random.bounded(w / 10); car < 4 && x < w; ++car, x += w / 4) {
        painter.setBrush(randomColor(random, 20, 230));
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRoundedRect(QRectF(x, carTop, w / 4.5, h / 6), 6, 6);
        painter.setBrush(Qt::darkGray);
        painter.drawEllipse(QPointF(x + w / 18, carTop + h / 6), h / 30, h / 30);
        painter.drawEllipse(QPointF(x + w / 6, carTop + h / 6), h / 30, h / 30);
    }
    for (int shape = 0; shape < 40; ++shape) {
        QColor color = randomColor(random, 0, 256);
        color.setAlpha(random.bounded(40, 160));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(
            QPointF(random.bounded(w), random.bounded(h)), random.bounded(4, w / 12), random.bounded(4, h / 12));
    }
}

// Sensor grain: what makes a JPEG of a photo expensive to decode.
void addGrain(QImage& image, QRandomGenerator& random)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // From -20 to 20 and the same for all three channels, so the brightness changes and
            // not the hue, except where clamping cuts in (250 + 20 becomes 255).
            const int noise = int(random.bounded(41)) - 20;
            const QRgb p = line[x];
            line[x] = qRgb(
                qBound(0, qRed(p) + noise, 255), qBound(0, qGreen(p) + noise, 255), qBound(0, qBlue(p) + noise, 255));
        }
    }
}

}

namespace GeneratedCollection {

bool create()
{
    Startup::ensureDataDirectories();
    if (!Database::openDatabase())
        return false;
    Database::createTables();
    copyRuntimeImages();
    return true;
}

QList<QByteArray> photographs(int count, const QSize& size, unsigned seed)
{
    // One generator runs through all images, so each depends on those before it; a larger count
    // leaves the leading images unchanged.
    QRandomGenerator random(seed);
    QList<QByteArray> photos;
    for (int k = 0; k < count; ++k) {
        QImage image(size, QImage::Format_RGB32);
        paintScene(image, random);
        addGrain(image, random);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The writer's default quality, as the picture form stores its copies.
        image.save(&buffer, "JPEG");
        photos.append(bytes);
    }
    return photos;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int addGroup(const QString& name, const QString& picturePath)
{
    return insert("INSERT INTO locomotive (name, pictPath) VALUES (?, ?)", { name, picturePath });
}

int addSeries(const QString& name, int groupId)
{
    const int id = insert("INSERT INTO loc_model (modelname, locid) VALUES (?, ?)", { name, groupId });
    LocDataManager::instance()->reloadLocModels();
    return id;
}

int addEntry(int seriesId, const QString& number, const QString& place, const QString& comment, const QString& date)
{
    // locseenid takes the id of the series, and the one date fills both date columns.
    return insert("INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, startdate, locseendate) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
        { number, seriesId, place, comment, date, date });
}

int addPicture(int entryId, const QString& copyPath, const QSize& size, const QString& sourcePath)
{
    // locpictureid takes the id of the entry, not of the picture; height is bound before width.
    return insert("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
                  "VALUES (?, ?, ?, ?, ?)",
        { copyPath, sourcePath, size.height(), size.width(), entryId });
}

int addFleetNumber(int seriesId, const QString& number)
{
    return insert("INSERT INTO fleet_number (seriesid, nummer) VALUES (?, ?)", { seriesId, number });
}

bool begin()
{
    return QSqlDatabase::database().transaction();
}

bool commit()
{
    return QSqlDatabase::database().commit();
}

int fillBenchmarkSeries(const QString& groupPicture)
{
    const int distinctPhotos = 24;
    const QList<QByteArray> photos = photographs(distinctPhotos, BenchmarkCopySize, 1234);
    if (!groupPicture.isEmpty())
        writeFile(groupPicture, photos.first());
    const int series = addSeries("Re 460", addGroup("Loks", groupPicture));
    // One transaction for 400 entries and 2400 pictures, as otherwise SQLite would commit each
    // insert on its own.
    begin();
    for (int i = 1; i <= BenchmarkEntries; ++i) {
        // i = 1 and i = 101 both give 460 001, and i = 400 gives 460 100; the sightings of one
        // number lie 100 days apart.
        const QString number = QString("460 %1").arg((i - 1) % BenchmarkNumbers + 1, 3, 10, QChar('0'));
        const QString date = QDate(2015, 1, 1).addDays(i).toString(Qt::ISODate);
        const int entry = addEntry(series, number, "Erstfeld", "Gotthard-Nordrampe", date);
        const QString folder = QString("./Data/Pictures/Folder%1").arg((i - 1) / 100 + 1, 3, 10, QChar('0'));
        QDir().mkpath(folder);
        for (int k = 0; k < BenchmarkCopiesPerEntry; ++k) {
            const QString copy = QString("%1/%2-%3.jpg").arg(folder).arg(i).arg(k);
            // Entry 1 takes photos 6 to 11 and entry 4 wraps round to 0 to 5, so an entry's six
            // copies differ and the pattern repeats every four entries.
            writeFile(copy, photos.at((i * BenchmarkCopiesPerEntry + k) % distinctPhotos));
            addPicture(entry, copy, BenchmarkCopySize, "/home/foto/" + copy.section('/', -1));
        }
    }
    commit();
    return series;
}

Workspace::Workspace()
{
    Startup::setPluginPath();
    // Has to precede create(), which works on relative paths.
    QDir::setCurrent(m_dir.path());
    UserPrompt::install(&m_prompt);
    m_ready = create();
}

}
