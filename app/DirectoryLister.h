#pragma once

#include <QDir>
#include <QString>

// The subdirectories of one directory that the start-up needs.
class DirectoryLister {
public:
    explicit DirectoryLister(const QString& path);

    // Creates `name` inside `path` unless the directory holds a
    // subdirectory of that name (exact letter case where the file system
    // tells case apart).
    void ensureSubdirectory(const QString& path, const QString& name) const;

private:
    QDir m_directory;
};
