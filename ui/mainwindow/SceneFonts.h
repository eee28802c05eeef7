#pragma once

#include <QFont>
#include <QList>
#include <QString>

// One entry of the scene's font table: the font and the pixel size it is
// shown at.
struct SceneFont {
    QFont font;
    int pixels = 0;
};

namespace SceneFonts {

// The six fonts of the family, in the table's order, made from the
// installed-font database and each set to its pixel size where the font
// system would show it at another (ColorSetting::atPixelSize()). Safe on
// any thread: the start makes them while the collection opens.
QList<SceneFont> make(const QString& family);

}
