#pragma once

#include <QHash>
#include <QObject>

class PictureScene;
class QGraphicsView;
class QKeyEvent;
class TileGrid;

// The browsing scene's keys: the arrows walk a focus frame over the tiles,
// and the other keys press the buttons a mouse would press, through the
// same handler. It filters the view's key events.
class SceneKeyboard : public QObject {
    Q_OBJECT
public:
    explicit SceneKeyboard(QGraphicsView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the frame of a scene is; no frame while row is below 0. A
    // number view is known by the entry it was opened from.
    struct Focus {
        int row = -1;
        int cell = 0;
        int entryId = 0;
        int origin = 0;
    };

    bool handleKey(const QKeyEvent* key);
    bool pressForFramed(int kind);
    bool pressMore();
    void goBack();
    void step(int rows, int cells);
    void frameRow(int row, int cell);
    void pressArrowBeside(const TileGrid& grid, int cells);
    void scrollPage(int pages);
    void press(int kind, int entryId);
    void pressFollowingRow(int kind, int entryId);
    void reframe(PictureScene* scene);
    PictureScene* scene() const;
    Focus& focus();

    QGraphicsView* m_view;
    QHash<const PictureScene*, Focus> m_focus;
    // While a key's press rebuilds the page, the frame's row goes on to
    // whatever entry takes it: the next one after a deletion, the first of
    // the next page.
    bool m_followRow = false;
};
