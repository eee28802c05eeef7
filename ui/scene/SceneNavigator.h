#pragma once

#include <QList>
#include <QString>

#include <functional>

class EntryQuery;
class OptionDialog;
class PictureScene;
class QGraphicsView;
class QMainWindow;

// Owns the level 0 scene (series listing, start view) and the level 1
// scene (number view) and knows which one is shown.
class SceneNavigator {
public:
    explicit SceneNavigator(QMainWindow* window);
    ~SceneNavigator();

    void openLevel(int level);
    PictureScene* current() const;
    PictureScene* back();
    PictureScene* forward();
    int sceneCount() const;

    void showNumber(int entryId, const QString& number, QGraphicsView* view);
    // The number view of a number found by the search, opened as its count
    // badge opens it; going back returns the view to where it stood.
    void showFoundNumber(int entryId, const QString& number, QGraphicsView* view);
    // After "Suchen" in the query dialog: the chosen series from its start entry.
    void showSeries(OptionDialog* dialog, int seriesId);
    void showSeries(const EntryQuery& query, int startIndex);

    // The main window draws its start view; going back from a number view
    // opened over it draws it again when its data or colour changed.
    void setStartViewPainter(std::function<void(PictureScene*)> painter) { m_startViewPainter = std::move(painter); }
    void repaintStartView(PictureScene* scene) const;

private:
    QMainWindow* m_window;
    std::function<void(PictureScene*)> m_startViewPainter;
    QList<PictureScene*> m_scenes;
    int m_currentIndex = -1;
};
