/*
 * Creates the scene's texts: addText() puts a new item into the scene, which then owns it, styles
 * it and returns it for further changes such as a tag.
 */
#include "ui/scene/TextItem.h"

#include "storage/ColorSetting.h"

#include <QFont>
#include <QGraphicsScene>
#include <QtDebug>

static const QColor HighlightColor(12, 15, 118, 255);

TextItem::TextItem(QGraphicsItem* parent, QGraphicsScene* scene)
    : QGraphicsTextItem(parent)
{
    if (scene)
        scene->addItem(this);
    setFlag(ItemIsMovable, false);
    setFlag(ItemIsSelectable, false);
}

TextItem* TextItem::addText(
    const QString& text, QGraphicsScene* scene, int x, int y, const QFont& font, int textWidth, bool highlight)
{
    TextItem* item = new TextItem(nullptr, scene);
    item->setDefaultTextColor(highlight ? HighlightColor : ColorSetting::instance()->colorScheme().textColor());
    item->setFont(font);
    item->setTextInteractionFlags(Qt::NoTextInteraction);
    // Without a positive width the item keeps its natural width and breaks only at line breaks in
    // the text.
    if (textWidth > 0)
        item->setTextWidth(textWidth);
    // Last, so that the text is laid out once, with its font and width.
    item->setPlainText(text);
    item->setPos(x, y);
    return item;
}

void TextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // The tag decides only about the debug line; the base class gets the event either way.
    if (m_tag > 0)
        qDebug(" -> TextItem::mouseDoubleClickEvent ");
    QGraphicsTextItem::mouseDoubleClickEvent(event);
}
