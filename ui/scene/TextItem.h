#pragma once

#include <QGraphicsTextItem>

class QFont;

// Every caption, tile text and statistics line of the browsing scene.
class TextItem : public QGraphicsTextItem {
public:
    enum { Type = UserType + 2 };
    int type() const override { return Type; }

    // Created in scene, not movable and not selectable.
    TextItem(QGraphicsItem* parent, QGraphicsScene* scene);

    // The number text of a tile carries the series id, that of the start
    // view the entry id; 0 otherwise.
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // A plain, non-interactive text at (x, y), wrapped at textWidth when that
    // is positive; highlighted texts keep their blue on every background.
    static TextItem* addText(
        const QString& text, QGraphicsScene* scene, int x, int y, const QFont& font, int textWidth, bool highlight);

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_tag = 0;
};
