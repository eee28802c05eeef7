#pragma once

#include <QString>
#include <QToolButton>

class SceneNavigator;

// One series group's picture in the group picture list; a left press
// opens the query dialog for the group.
class PictureItem : public QToolButton {
    Q_OBJECT
public:
    PictureItem(int groupId, const QString& picturePath, SceneNavigator* navigator);

    void loadIcon();
    int groupId() const { return m_groupId; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_groupId;
    QString m_picturePath;
    SceneNavigator* m_navigator;
};
