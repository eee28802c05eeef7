#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QSqlRecord>
#include <QWidget>

class PictureItem;
class QGridLayout;
class SceneNavigator;

// The column of group pictures on the left of the main window.
class PictureScrollList : public QWidget {
    Q_OBJECT
public:
    // The group rows, and the icons' pictures of the first of them, as many
    // as the screen is high, decoding in the background: read before the
    // list is made, so that the decode runs while the window is. The list
    // has the pictures of the others decoded after everything else.
    struct Groups {
        QList<QSqlRecord> rows;
        QFuture<QImage> icons;
        int iconsAhead = 0;
    };
    static Groups readGroups();

    explicit PictureScrollList(SceneNavigator* navigator);
    PictureScrollList(SceneNavigator* navigator, const Groups& groups);
    ~PictureScrollList() override;

    void reloadGroups();

private:
    static QStringList picturePaths(const QList<QSqlRecord>& groups);
    static QList<QImage> iconImages(const QStringList& paths);
    static int firstScreenful(int groups);
    void fill(const QList<QSqlRecord>& groups);
    void awaitIcons(QFutureWatcher<QImage>& watcher, const QFuture<QImage>& icons, int firstButton, int endButton);
    void stopPendingIcons();

    QGridLayout* m_grid = nullptr;
    QList<PictureItem*> m_buttons;
    SceneNavigator* m_navigator;
    QFutureWatcher<QImage> m_iconsAhead;
    QFutureWatcher<QImage> m_iconsLater;
};
