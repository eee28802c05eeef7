/*
 * Two steps lead to an id, spelling to number and number to id, so spellings that reduce alike
 * share one.
 */
#include "storage/NumberIds.h"

#include "storage/NumberKey.h"

int NumberIds::id(QByteArrayView spelling)
{
    const int spellingId = m_spellings.id(spelling);
    // An id equal to the list's size marks a spelling met for the first time.
    if (spellingId == m_numberOfSpelling.size())
        m_numberOfSpelling.append(idOfNumber(NumberKey::reduce(m_spellings.texts().at(spellingId))));
    return m_numberOfSpelling.at(spellingId);
}

int NumberIds::idOfNumber(const QString& number)
{
    const auto known = m_numbers.constFind(number);
    if (known != m_numbers.constEnd())
        return *known;
    const int id = int(m_numberTexts.size());
    m_numbers.insert(number, id);
    m_numberTexts.append(number);
    return id;
}
