#include "storage/NumberKey.h"

namespace NumberKey {

namespace {

// Whether a run, where "?" stands for any one character, stands in the
// text at that position.
bool runAt(QStringView text, qsizetype at, QStringView run)
{
    if (at < 0 || at + run.size() > text.size())
        return false;
    for (qsizetype i = 0; i < run.size(); ++i)
        if (run.at(i) != QLatin1Char('?') && run.at(i) != text.at(at + i))
            return false;
    return true;
}

// The first position from which the run stands in the text, or -1.
qsizetype findRun(QStringView text, qsizetype from, QStringView run)
{
    for (qsizetype at = from; at + run.size() <= text.size(); ++at)
        if (runAt(text, at, run))
            return at;
    return -1;
}

}

QString reduce(const QString& number)
{
    QString key;
    key.reserve(number.size());
    for (const QChar c : number)
        if (c.isLetterOrNumber())
            key += c.toLower();
    return key;
}

// The typed text is kept reduced, with its wildcards, as the runs between
// the stars: the first must start the number, the last end it, and the
// others follow in order between them, each at its first place.
Pattern::Pattern(const QString& typed)
    : m_hasWildcard(typed.contains('*') || typed.contains('?'))
{
    if (!m_hasWildcard) {
        m_prefix = reduce(typed);
        return;
    }
    QString glob;
    for (const QChar c : typed)
        if (c == '*' || c == '?' || c.isLetterOrNumber())
            glob += c.toLower();
    m_runs = glob.split('*');
    m_prefix = m_runs.first().section('?', 0, 0);
}

bool Pattern::matches(const QString& reducedNumber) const
{
    if (!m_hasWildcard)
        return !m_prefix.isEmpty() && reducedNumber.startsWith(m_prefix);
    return wildcardMatches(reducedNumber);
}

bool Pattern::wildcardMatches(QStringView number) const
{
    const QString& head = m_runs.first();
    if (m_runs.size() == 1)
        return number.size() == head.size() && runAt(number, 0, head);
    const QString& tail = m_runs.last();
    const qsizetype end = number.size() - tail.size();
    if (end < head.size() || !runAt(number, 0, head) || !runAt(number, end, tail))
        return false;
    const QStringView between = number.first(end);
    qsizetype at = head.size();
    for (qsizetype i = 1; i + 1 < m_runs.size(); ++i) {
        at = findRun(between, at, m_runs.at(i));
        if (at < 0)
            return false;
        at += m_runs.at(i).size();
    }
    return true;
}

}
