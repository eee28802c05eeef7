#pragma once

#include <QWidget>

class SceneNavigator;

// The column of group pictures on the left of the main window.
class PictureScrollList : public QWidget
{
public:
    explicit PictureScrollList(SceneNavigator* navigator);

    void reloadGroups();
};
