#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

// A JSON value whose objects keep their members in the order they were
// given (QJsonObject sorts them), so that a report reads in the order it is
// documented in. Written indented by four blanks, as QJsonDocument does.
class JsonText {
public:
    // A string, a number, a bool or null.
    JsonText(const QJsonValue& scalar);

    static JsonText object(const QList<std::pair<QString, JsonText>>& members);
    static JsonText array(const QList<JsonText>& items);

    QByteArray toJson() const;

private:
    enum class Kind { Scalar, Object, Array };

    JsonText() = default;
    void write(QByteArray& out, int depth) const;

    Kind m_kind = Kind::Scalar;
    QJsonValue m_scalar;
    QList<std::pair<QString, JsonText>> m_members;
};
