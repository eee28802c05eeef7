/*
 * Turns a stored index or a chosen colour into a background and derives the matching colours from
 * it. The constructor and the setter both end in deriveColors, so the colours stay in step.
 * Settings store the position in colorTable, so reordering it would change what saved numbers
 * mean.
 */
#include "storage/ColorScheme.h"

ColorScheme::ColorScheme(int backgroundIndex)
    : m_table(colorTable())
{
    // A stored index outside the table (a hand-edited database) falls back
    // to the first colour instead of reading past the table.
    if (backgroundIndex < 0 || backgroundIndex >= m_table.size())
        backgroundIndex = 0;
    m_background = m_table.at(backgroundIndex);
    deriveColors();
}

QList<QColor> ColorScheme::colorTable()
{
    return { QColor(Qt::gray), QColor(Qt::white), QColor(Qt::black), QColor(185, 230, 255), QColor(250, 255, 175),
        QColor(145, 255, 200) };
}

void ColorScheme::setBackgroundColor(const QColor& color)
{
    m_background = color;
    deriveColors();
}

int ColorScheme::backgroundIndex() const
{
    const int index = m_table.indexOf(m_background);
    // A colour set from outside the table has no position and is given as 0, the gray entry.
    return index < 0 ? 0 : index;
}

void ColorScheme::deriveColors()
{
    if (m_background == QColor(Qt::black)) {
        m_tile = Qt::darkGray;
        m_text = Qt::white;
        m_frame = Qt::white;
        return;
    }
    m_tile = QColor(222, 222, 222);
    m_text = QColor(12, 15, 118);
    // These values repeat entries of colorTable and must change with them; an unmatched
    // background, like gray, gets a white frame.
    if (m_background == QColor(185, 230, 255) || m_background == QColor(Qt::white))
        m_frame = Qt::darkBlue;
    else if (m_background == QColor(250, 255, 175))
        m_frame = Qt::darkYellow;
    else if (m_background == QColor(145, 255, 200))
        m_frame = Qt::darkGreen;
    else
        m_frame = Qt::white;
}
