#pragma once

#include <QString>
#include <QStringList>

// The subdirectory names of one directory, listed once when built.
class DirectoryLister {
public:
    explicit DirectoryLister(const QString& path);

    // Creates `name` inside `path` unless it was listed (exact letter case).
    void ensureSubdirectory(const QString& path, const QString& name) const;

private:
    QStringList m_names;
};
