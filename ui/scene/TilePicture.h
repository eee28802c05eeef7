#pragma once

#include "storage/EntryRows.h"
#include "ui/scene/Picture.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QSqlRecord>
#include <QString>

class QGraphicsScene;

// One photo of an entry tile: the program's copy, scaled to fit its column,
// its spot in the scene, and the arrow that pages through the entry's
// photos two at a time. The copy is decoded, at the size it is shown, only
// when the photo is placed for the first time.
class TilePicture {
public:
    static QList<TilePicture*> makeTilePictures(const QList<PictureRow>& pictures, int top, int entryId);
    // The same for rows still held as records.
    static QList<TilePicture*> makeTilePictures(const QList<QSqlRecord>& pictureRecords, int top, int entryId);
    ~TilePicture();

    TilePicture(const TilePicture&) = delete;
    TilePicture& operator=(const TilePicture&) = delete;

    // Adds the photo and its arrow, if any, to scene; returns the height the
    // tile reserves for it.
    int place(QGraphicsScene* scene, int entryId);

    // Decodes the pictures not decoded yet, each on a core of its own, and
    // returns when all are done; the pixels are those place() would decode.
    static void decodeTogether(const QList<TilePicture*>& pictures);
    // Starts decoding the pictures not decoded yet on the thread pool; they
    // may be placed once the futures have finished. With parallel decoding
    // off they are decoded here and the futures are done.
    static QList<QFuture<void>> startDecoding(const QList<TilePicture*>& pictures);
    // On by default; off, every picture is decoded on the calling thread.
    static void setParallelDecoding(bool parallel);
    // The most pixels decoding this picture holds at once: its full size
    // until it is decoded, then 0.
    qint64 decodeCost() const;
    // For tests: the most pixels that decodes running at once could hold,
    // by their decodeCost(), since the last reset.
    static qint64 heldPixelsPeak();
    static void resetHeldPixelsPeak();

    QString key() const { return m_key.text(); }
    const PictureKey& pictureKey() const { return m_key; }
    int entryId() const { return m_entryId; }

    // Fits width x height into bound, then limits the height to 200; sizes
    // below bound on both sides stay as they are.
    static QSizeF fitInto(double width, double height, double bound);

    int index() const { return m_index; }
    int count() const { return m_count; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int shownHeight() const { return m_shownHeight; }
    QSizeF scaledSize() const { return m_scaledSize; }
    bool portraitLayout() const { return m_portraitLayout; }
    // The arrow's PictureKind, or -1 when the photo has none.
    int arrowKind() const;
    QString copyPath() const { return m_copyPath; }
    QString sourcePath() const { return m_sourcePath; }
    // Null until the photo was placed once, and for a copy that cannot be
    // read; at the screen's pixels where the copy has them.
    const QImage& scaledImage() const { return m_scaledImage; }

private:
    TilePicture(int entryId, int index, int count, const QString& copyPath, const QString& sourcePath);

    void layOut(int top, bool portrait);
    void assignKey(int top);
    void decode();

    int m_entryId;
    int m_index;
    int m_x = 0;
    int m_y = 0;
    int m_top = 0;
    bool m_portraitLayout = false;
    int m_count;
    PictureKey m_key;
    Picture* m_arrow = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_shownHeight = 200;
    QSizeF m_scaledSize;
    QString m_copyPath;
    QString m_sourcePath;
    // The screen's, taken when the picture is made: it decodes on another thread.
    double m_deviceRatio;
    bool m_decoded = false;
    QImage m_scaledImage;
};
