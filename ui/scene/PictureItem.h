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
    // The icon's picture decoded and scaled, null when there is none; it
    // touches no widget, so the list decodes its buttons' pictures at once.
    static QImage iconImage(const QString& picturePath);
    void setIconImage(const QImage& image);
    const QString& picturePath() const { return m_picturePath; }
    int groupId() const { return m_groupId; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_groupId;
    QString m_picturePath;
    SceneNavigator* m_navigator;
};
