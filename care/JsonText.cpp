/*
 * Turns a tree of values into indented JSON text. Objects and arrays share one member list, arrays
 * with unused empty keys, and write() calls itself for each child, one level deeper. Only toJson()
 * adds the final line break, so nested values carry none.
 */
#include "care/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// QJsonDocument writes no bare value: the value alone in an array, without
// the brackets, is its text with every escape in place.
QByteArray scalarText(const QJsonValue& value)
{
    // The number 5 becomes [5], three bytes long, and mid(1, 1) leaves 5.
    const QByteArray inArray = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return inArray.mid(1, inArray.size() - 2);
}

QByteArray indent(int depth)
{
    return QByteArray(4 * depth, ' ');
}

}

JsonText::JsonText(const QJsonValue& scalar)
    : m_scalar(scalar)
{
}

JsonText JsonText::object(const QList<std::pair<QString, JsonText>>& members)
{
    JsonText text;
    text.m_kind = Kind::Object;
    text.m_members = members;
    return text;
}

JsonText JsonText::array(const QList<JsonText>& items)
{
    JsonText text;
    text.m_kind = Kind::Array;
    for (const JsonText& item : items)
        text.m_members.append({ QString(), item });
    return text;
}

QByteArray JsonText::toJson() const
{
    QByteArray out;
    write(out, 0);
    out += '\n';
    return out;
}

void JsonText::write(QByteArray& out, int depth) const
{
    if (m_kind == Kind::Scalar) {
        out += scalarText(m_scalar);
        return;
    }
    const bool isObject = m_kind == Kind::Object;
    out += isObject ? '{' : '[';
    for (int i = 0; i < m_members.size(); ++i) {
        // The comma goes before each later member, so none trails after the last.
        out += (i == 0 ? "\n" : ",\n") + indent(depth + 1);
        if (isObject)
            out += scalarText(m_members.at(i).first) + ": ";
        m_members.at(i).second.write(out, depth + 1);
    }
    // Skipped when empty, which gives {} or [] on one line.
    if (!m_members.isEmpty())
        out += '\n' + indent(depth);
    out += isObject ? '}' : ']';
}
