#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <QToolButton>

class SceneNavigator;

// One series group's picture in the group picture list; a left press, or
// Return or the space bar while it has the focus, opens the query dialog
// for the group.
class PictureItem : public QToolButton {
    Q_OBJECT
public:
    PictureItem(int groupId, const QString& picturePath, SceneNavigator* navigator);

    void loadIcon();
    // The icon's picture decoded and scaled, null when there is none; it
    // touches no widget, so the list decodes its buttons' pictures at once.
    static QImage iconImage(const QString& picturePath);
    void setIconImage(const QImage& image);
    // The icon's picture is result `index` of a decode that may still run.
    // The button takes it once it is there; painted before, it decodes the
    // picture itself, so that it is never shown without it and never waits.
    void setPendingIcon(const QFuture<QImage>& icons, int index);
    void takePendingIcon();
    bool iconPending() const { return m_pendingIndex >= 0; }
    const QString& picturePath() const { return m_picturePath; }
    int groupId() const { return m_groupId; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openQuery();

    int m_groupId;
    QString m_picturePath;
    SceneNavigator* m_navigator;
    QFuture<QImage> m_pendingIcons;
    int m_pendingIndex = -1;
};
