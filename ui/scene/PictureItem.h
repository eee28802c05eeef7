#pragma once

#include <QString>
#include <QToolButton>

class SceneNavigator;

// One series group's picture in the group picture list; a left press
// opens the query dialog for the group.
class PictureItem : public QToolButton
{
public:
    PictureItem(int groupId, const QString& picturePath, SceneNavigator* navigator);

    void loadIcon();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_groupId;
    QString m_picturePath;
    SceneNavigator* m_navigator;
};
