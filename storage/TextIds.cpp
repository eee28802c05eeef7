/*
 * Hands out ids by first sight; the lookup only borrows the caller's bytes, the stored key owns a
 * copy.
 */
#include "storage/TextIds.h"

int TextIds::id(QByteArrayView text)
{
    const auto found = m_ids.constFind(QByteArray::fromRawData(text.data(), text.size()));
    if (found != m_ids.constEnd())
        return *found;
    const int id = int(m_texts.size());
    m_ids.insert(text.toByteArray(), id);
    m_texts.append(QString::fromUtf8(text.data(), text.size()));
    return id;
}
