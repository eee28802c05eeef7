#include "ui/mainwindow/SceneFonts.h"

#include "storage/ColorSetting.h"

#include <QFontDatabase>

namespace {

struct SceneFontStyle {
    const char* style;
    int points;
    int pixels;
};

// The order is the font table's: fontAt(0) .. fontAt(5).
const SceneFontStyle Styles[] = { { "bold", 14, 23 }, { "italic", 12, 20 }, { "bold", 10, 16 }, { "italic", 10, 16 },
    { "italic", 9, 15 }, { "italic", 8, 13 } };

// The database knows neither a family that fontconfig only substitutes
// (Arial as Liberation Sans) nor style names in another case ("italic" for
// "Italic"); it then hands back a plain default font. Asking for the family
// with weight and slant keeps the scene's look there.
QFont databaseFont(const QString& family, const QString& style, int points)
{
    const bool bold = style == "bold";
    const bool italic = style == "italic";
    const QFont font = QFontDatabase::font(family, style, points);
    if (font.family() == family && font.bold() == bold && font.italic() == italic)
        return font;
    return QFont(family, points, bold ? QFont::Bold : QFont::Normal, italic);
}

}

namespace SceneFonts {

QList<SceneFont> make(const QString& family)
{
    QList<SceneFont> fonts;
    for (const SceneFontStyle& style : Styles)
        fonts.append(
            { ColorSetting::atPixelSize(databaseFont(family, style.style, style.points), style.pixels), style.pixels });
    return fonts;
}

}
