#pragma once

#include <QGraphicsRectItem>

class QGraphicsScene;

// The frame around the tile cell the keyboard is on; a scene holds at most one.
class FocusFrame : public QGraphicsRectItem {
public:
    enum { Type = UserType + 3 };
    int type() const override { return Type; }

    // The scene's frame, or null when it shows none.
    static FocusFrame* of(const QGraphicsScene* scene);
    // Frames cell in scene, making the frame where there is none yet.
    static void show(QGraphicsScene* scene, const QRectF& cell);
    static void remove(QGraphicsScene* scene);

private:
    FocusFrame();
};
