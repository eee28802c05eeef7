#pragma once

#include <QColor>
#include <QGraphicsPixmapItem>
#include <QPixmap>
#include <QString>

// What a Picture item is; a press acts by kind.
enum PictureKind {
    Photo = 0,
    EditButton = 1,
    DeleteButton = 2,
    LeftArrow = 3,
    RightArrow = 4,
    CountBadge = 5,
    BackButton = 6,
    MoreButton = 7
};

// Which photos of a tile a photo or its arrow belongs to: a pair of an
// entry's pictures (slot 0, 2 or 4) in the tile at top, or all pictures of
// an entry that has no more than two. Items without photos carry none.
struct PictureKey {
    enum Kind { None, AllPictures, Pair };

    Kind kind = None;
    int top = 0;
    int slot = 0;

    static PictureKey allPictures() { return { AllPictures, 0, 0 }; }
    static PictureKey pair(int top, int slot) { return { Pair, top, slot }; }
    // The pair an arrow leads to; a slot below 0 names no pair.
    PictureKey next(bool forward) const { return pair(top, slot + (forward ? 2 : -2)); }

    bool operator==(const PictureKey& other) const
    {
        return kind == other.kind && top == other.top && slot == other.slot;
    }
    // As the scene has always written it: empty, U+00FF or "top-slot".
    QString text() const;
};

// Every image of the browsing scene that reacts to the mouse: an entry's
// photo, a tile button or a page button. It draws a pixmap of its own (the
// base class's stays empty) so that a photo can carry its frame.
class Picture : public QGraphicsPixmapItem {
public:
    enum { Type = UserType + 1 };
    int type() const override { return Type; }

    // A button: the kind's image from ./images or the installed images
    // (RuntimeFiles), scaled to the kind's size; on a high-density screen
    // from the image's twin of twice the pixels where there is one.
    explicit Picture(int kind);
    // A photo: the program's copy at imagePath, the user's file at sourcePath.
    Picture(const QPixmap& pixmap, const QString& imagePath, const QString& sourcePath);
    ~Picture() override;

    int kind() const { return m_kind; }
    int id() const { return m_id; }
    void setId(int entryId) { m_id = entryId; }
    QString key() const { return m_key.text(); }
    const PictureKey& pictureKey() const { return m_key; }
    void setKey(const PictureKey& key) { m_key = key; }
    // For a count badge the locomotive number.
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    const QPixmap& picture() const { return m_pixmap; }
    // The pixmap's place in the item, in logical pixels whatever its device pixel ratio.
    QRect shownRect() const;
    QString imagePath() const { return m_imagePath; }
    QString sourcePath() const { return m_sourcePath; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void setItemFlags();
    void openSourceFile() const;

    int m_kind;
    int m_id = 0;
    QString m_text;
    PictureKey m_key;
    QPixmap m_pixmap;
    QString m_sourcePath;
    QString m_imagePath;
    bool m_frame = false;
    bool m_fill = false;
    int m_frameWidth = 0;
    QColor m_frameColor = Qt::white;
    QColor m_fillColor = Qt::white;
};
