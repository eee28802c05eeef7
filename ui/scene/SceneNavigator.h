#pragma once

#include <QList>
#include <QString>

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
    // After "Suchen" in the query dialog: the chosen series from its start entry.
    void showSeries(OptionDialog* dialog, int seriesId);
    void showSeries(const EntryQuery& query, int startIndex);

private:
    QMainWindow* m_window;
    QList<PictureScene*> m_scenes;
    int m_currentIndex = -1;
};
