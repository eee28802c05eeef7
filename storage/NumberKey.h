#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// A locomotive number as the collection compares it: its letters and digits
// alone, lower-cased, so that "460 001-5", "460-001 5" and "460.0015" are one
// number. What a user types to find a number is reduced the same way; "*"
// stands for any run of characters and "?" for one, and with either the
// whole number must match, without them its start.
namespace NumberKey {

QString reduce(const QString& number);

class Pattern {
public:
    explicit Pattern(const QString& typed);

    // True when nothing but signs was typed: such a text finds nothing.
    bool isEmpty() const { return !m_hasWildcard && m_prefix.isEmpty(); }
    bool hasWildcard() const { return m_hasWildcard; }
    // Whether a number, already reduced, matches.
    bool matches(const QString& reducedNumber) const;
    // The reduced text every match starts with: all that was typed without
    // a wildcard, else what stands before the first one.
    QString prefix() const { return m_prefix; }

private:
    bool wildcardMatches(QStringView reducedNumber) const;

    bool m_hasWildcard = false;
    QString m_prefix;
    // With a wildcard, the reduced runs between the stars; "?" stays in them.
    QStringList m_runs;
};

}
