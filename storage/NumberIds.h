#pragma once

#include "storage/TextIds.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One id per number as the collection compares it (NumberKey::reduce()):
// "460 001" and "460-001" get the same. Each spelling is reduced once, the
// first time it is met.
class NumberIds {
public:
    int id(QByteArrayView spelling);
    // The id of a number already reduced.
    int idOfNumber(const QString& number);
    // The reduced numbers, by id.
    const QStringList& numbers() const { return m_numberTexts; }

private:
    TextIds m_spellings;
    // By the spelling's id.
    QList<int> m_numberOfSpelling;
    QHash<QString, int> m_numbers;
    QStringList m_numberTexts;
};
