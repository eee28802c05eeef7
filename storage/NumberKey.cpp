#include "storage/NumberKey.h"

namespace NumberKey {

QString reduce(const QString& number)
{
    QString key;
    key.reserve(number.size());
    for (const QChar c : number)
        if (c.isLetterOrNumber())
            key += c.toLower();
    return key;
}

Pattern::Pattern(const QString& typed)
    : m_hasWildcard(typed.contains('*') || typed.contains('?'))
{
    if (!m_hasWildcard) {
        m_prefix = reduce(typed);
        return;
    }
    QString expression;
    for (const QChar c : typed) {
        if (c == '*')
            expression += ".*";
        else if (c == '?')
            expression += '.';
        else if (c.isLetterOrNumber())
            expression += QRegularExpression::escape(c.toLower());
    }
    m_wildcard.setPattern(QRegularExpression::anchoredPattern(expression));
    m_wildcard.optimize();
}

bool Pattern::matches(const QString& reducedNumber) const
{
    if (!m_hasWildcard)
        return !m_prefix.isEmpty() && reducedNumber.startsWith(m_prefix);
    return m_wildcard.match(reducedNumber).hasMatch();
}

}
