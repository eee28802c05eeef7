#pragma once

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
    explicit PictureScrollList(SceneNavigator* navigator);

    void reloadGroups();

private:
    void fill(const QList<QSqlRecord>& groups);
    void setIcons();

    QGridLayout* m_grid = nullptr;
    QList<PictureItem*> m_buttons;
    SceneNavigator* m_navigator;
};
