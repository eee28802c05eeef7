#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QSqlRecord>
#include <QWidget>

class PictureItem;
class QGridLayout;
class QThreadPool;
class SceneNavigator;

// The column of group pictures on the left of the main window.
class PictureScrollList : public QWidget {
    Q_OBJECT
public:
    // The group rows, their icons' pictures decoding on the pool's threads:
    // read before the list is made, so that the decode runs while the window is.
    struct Groups {
        QList<QSqlRecord> rows;
        QFuture<QImage> icons;
    };
    static Groups readGroups(QThreadPool* pool);

    explicit PictureScrollList(SceneNavigator* navigator);
    PictureScrollList(SceneNavigator* navigator, const Groups& groups);

    void reloadGroups();

private:
    static QStringList picturePaths(const QList<QSqlRecord>& groups);
    static QList<QImage> iconImages(const QStringList& paths);
    void fill(const QList<QSqlRecord>& groups, const QList<QImage>& icons);

    QGridLayout* m_grid = nullptr;
    QList<PictureItem*> m_buttons;
    SceneNavigator* m_navigator;
};
