#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QStringList>

// Ids for the distinct texts of a column, found from SQLite's bytes without
// a copy of them: tens of thousands of rows share a few hundred texts, and
// only a text met for the first time becomes a QString.
class TextIds {
public:
    // A text not met before gets the next id, the number of texts so far.
    int id(QByteArrayView text);
    // By id.
    const QStringList& texts() const { return m_texts; }

private:
    QHash<QByteArray, int> m_ids;
    QStringList m_texts;
};
