#include "app/DirectoryLister.h"

#include <QDir>

// Names only, unsorted: a collection's picture root holds hundreds of
// numbered folders, and a file information for each, sorted by name, would
// cost every start for nothing. The filter lets only directories through.
DirectoryLister::DirectoryLister(const QString& path)
    : m_names(QDir(path).entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::NoSort))
{
}

void DirectoryLister::ensureSubdirectory(const QString& path, const QString& name) const
{
    if (!m_names.contains(name, Qt::CaseSensitive))
        QDir(path).mkdir(name);
}
