#pragma once

class QGraphicsScene;
class QGraphicsView;
class QImage;
class QObject;

// The 420 x 420 light gray preview that the picture dialogs share.
namespace PicturePreview {

inline constexpr int SceneSize = 420;
inline constexpr double Centre = SceneSize / 2.0;

QGraphicsScene* createScene(QObject* parent);
// Smooth rendering, and always large enough to show the whole scene, so the
// picture is never cut by scroll bars however small the screen is.
QGraphicsView* createView(QGraphicsScene* scene);

// Adds image to the scene, its longer side fitted to 400 (smaller pictures
// keep their size), centred.
void showFitted(QGraphicsScene* scene, const QImage& image);

}
