#include "storage/NumberIds.h"

#include "storage/NumberKey.h"

int NumberIds::id(QByteArrayView spelling)
{
    const int spellingId = m_spellings.id(spelling);
    if (spellingId == m_numberOfSpelling.size()) {
        const QString number = NumberKey::reduce(m_spellings.texts().at(spellingId));
        auto known = m_numbers.constFind(number);
        if (known == m_numbers.constEnd())
            known = m_numbers.insert(number, int(m_numbers.size()));
        m_numberOfSpelling.append(*known);
    }
    return m_numberOfSpelling.at(spellingId);
}
