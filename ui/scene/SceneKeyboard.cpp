#include "ui/scene/SceneKeyboard.h"

#include "ui/scene/FocusFrame.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/TileGrid.h"

#include <QGraphicsView>
#include <QKeyEvent>
#include <QScrollBar>

namespace {

// Room kept between the framed cell and the view's edge when it scrolls.
const int VisibleMargin = 10;

}

SceneKeyboard::SceneKeyboard(QGraphicsView* view)
    : QObject(view)
    , m_view(view)
{
    view->installEventFilter(this);
}

bool SceneKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress || !scene())
        return false;
    return handleKey(static_cast<QKeyEvent*>(event));
}

bool SceneKeyboard::handleKey(const QKeyEvent* key)
{
    const bool alt = key->modifiers() & Qt::AltModifier;
    switch (key->key()) {
    case Qt::Key_Up:
        step(-1, 0);
        return true;
    case Qt::Key_Down:
        step(1, 0);
        return true;
    case Qt::Key_Left:
        if (alt)
            goBack();
        else
            step(0, -1);
        return true;
    case Qt::Key_Right:
        step(0, 1);
        return true;
    case Qt::Key_Home:
        frameRow(0, 0);
        return true;
    case Qt::Key_End:
        if (!pressMore())
            frameRow(int(TileGrid(scene()).rows().size()) - 1, 0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return pressForFramed(EditButton);
    case Qt::Key_Delete:
        return pressForFramed(DeleteButton);
    case Qt::Key_Space:
        return pressForFramed(CountBadge);
    case Qt::Key_Backspace:
        goBack();
        return true;
    case Qt::Key_PageDown:
        scrollPage(1);
        return true;
    case Qt::Key_PageUp:
        scrollPage(-1);
        return true;
    default:
        return false;
    }
}

// Moves by rows entries or by cells within the framed entry's row; the
// first move of a page frames its first entry. Past the last photo in
// sight the photo arrow of that side pages on, as its click does.
void SceneKeyboard::step(int rows, int cells)
{
    const TileGrid grid(scene());
    const int row = grid.rowOf(focus().entryId);
    if (focus().row < 0 || row < 0) {
        frameRow(0, 0);
        return;
    }
    const int cell = focus().cell + cells;
    const int cellCount = int(grid.rows().at(row).cells.size());
    if (cells != 0 && (cell < 1 || cell >= cellCount) && focus().cell > 0)
        pressArrowBeside(grid, cells);
    else
        frameRow(row + rows, cell);
}

void SceneKeyboard::pressArrowBeside(const TileGrid& grid, int cells)
{
    const int entryId = focus().entryId;
    const int kind = cells > 0 ? RightArrow : LeftArrow;
    if (!grid.button(kind, entryId)) {
        frameRow(grid.rowOf(entryId), focus().cell + cells);
        return;
    }
    press(kind, entryId);
    const TileGrid paged(scene());
    const int row = paged.rowOf(entryId);
    frameRow(row, cells > 0 ? 1 : int(paged.rows().value(row).cells.size()) - 1);
}

// Row and cell are clamped to the page; a page without tiles gets no frame.
void SceneKeyboard::frameRow(int row, int cell)
{
    const TileGrid grid(scene());
    if (grid.rows().isEmpty())
        return;
    row = qBound(0, row, int(grid.rows().size()) - 1);
    const TileGrid::Row& tile = grid.rows().at(row);
    cell = qBound(0, cell, int(tile.cells.size()) - 1);
    focus() = { row, cell, tile.entryId, scene()->originEntryId() };
    FocusFrame::show(scene(), tile.cells.at(cell));
    m_view->ensureVisible(FocusFrame::of(scene())->sceneBoundingRect(), VisibleMargin, VisibleMargin);
}

bool SceneKeyboard::pressForFramed(int kind)
{
    const int entryId = focus().entryId;
    if (focus().row < 0 || !TileGrid(scene()).button(kind, entryId))
        return true;
    PictureScene* before = scene();
    pressFollowingRow(kind, entryId);
    // A number view opened by key starts without a frame, as one opened by a click.
    if (scene() != before) {
        m_focus.remove(scene());
        FocusFrame::remove(scene());
    }
    return true;
}

// On the last tile of a page; the next page starts framed at its top.
bool SceneKeyboard::pressMore()
{
    const TileGrid grid(scene());
    if (!grid.button(MoreButton) || focus().row < 0 || grid.rowOf(focus().entryId) != grid.rows().size() - 1)
        return false;
    focus().row = 0;
    pressFollowingRow(MoreButton, 0);
    return true;
}

void SceneKeyboard::goBack()
{
    if (TileGrid(scene()).button(BackButton))
        press(BackButton, 0);
}

void SceneKeyboard::scrollPage(int pages)
{
    QScrollBar* bar = m_view->verticalScrollBar();
    bar->setValue(bar->value() + pages * m_view->viewport()->height());
}

void SceneKeyboard::press(int kind, int entryId)
{
    if (Picture* button = TileGrid(scene()).button(kind, entryId))
        PictureScene::handlePress(button);
}

void SceneKeyboard::pressFollowingRow(int kind, int entryId)
{
    m_followRow = true;
    press(kind, entryId);
    m_followRow = false;
}

// A rebuilt page frames the same entry where it still shows it; another
// listing or number view starts without a frame, as does a page of no tiles.
void SceneKeyboard::reframe(PictureScene* built)
{
    Focus& shown = m_focus[built];
    if (shown.row < 0)
        return;
    const TileGrid grid(built);
    int row = shown.origin == built->originEntryId() ? grid.rowOf(shown.entryId) : -1;
    if (row < 0 && m_followRow)
        row = qMin(shown.row, int(grid.rows().size()) - 1);
    if (row < 0) {
        shown = Focus();
        FocusFrame::remove(built);
        return;
    }
    const TileGrid::Row& tile = grid.rows().at(row);
    shown = { row, qMin(shown.cell, int(tile.cells.size()) - 1), tile.entryId, built->originEntryId() };
    FocusFrame::show(built, tile.cells.at(shown.cell));
}

PictureScene* SceneKeyboard::scene() const
{
    return qobject_cast<PictureScene*>(m_view->scene());
}

SceneKeyboard::Focus& SceneKeyboard::focus()
{
    PictureScene* shown = scene();
    if (!m_focus.contains(shown)) {
        connect(shown, &PictureScene::pageShown, this, [this, shown] { reframe(shown); });
        connect(shown, &QObject::destroyed, this, [this, shown] { m_focus.remove(shown); });
    }
    return m_focus[shown];
}
