#pragma once

#include <QString>

// A collection as a version without the program's indexes left it: a
// folder beside the collection whose files are hard links of its files, and
// a copy of its database without the indexes, put in place before each
// start, since a start adds them.
class OlderCollection {
public:
    explicit OlderCollection(const QString& collection);

    bool make() const;
    bool restore() const;
    QString folder() const { return m_folder; }

private:
    QString m_collection;
    QString m_folder;
    QString m_pristine;
};
