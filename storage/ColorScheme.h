#pragma once

#include <QColor>
#include <QList>

// Background of the browsing scene and the tile, text and frame colours
// that follow from it.
class ColorScheme {
public:
    explicit ColorScheme(int backgroundIndex);

    static QList<QColor> colorTable();

    void setBackgroundColor(const QColor& color);
    int backgroundIndex() const;

    QColor background() const { return m_background; }
    QColor tileColor() const { return m_tile; }
    QColor textColor() const { return m_text; }
    QColor frameColor() const { return m_frame; }

private:
    void deriveColors();

    QColor m_background;
    QColor m_tile;
    QColor m_text;
    QColor m_frame;
    QList<QColor> m_table;
};
