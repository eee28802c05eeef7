#include "app/DirectoryLister.h"

#include <QDir>
#include <QFileInfo>

// A collection's picture root holds hundreds of numbered folders: listing
// them all to find three names cost every start a few milliseconds more
// for each thousand. Each name is looked up on its own instead. Where the
// file system compares names without letter case, a name that differs
// only in case is found as present; creating it there would fail alike.
DirectoryLister::DirectoryLister(const QString& path)
    : m_directory(path)
{
}

void DirectoryLister::ensureSubdirectory(const QString& path, const QString& name) const
{
    if (!QFileInfo(m_directory, name).isDir())
        QDir(path).mkdir(name);
}
