#include "app/DirectoryLister.h"

#include <QDirIterator>

// Names only, in listing order, straight from the iterator that QDir's own
// listing is built on: a collection's picture root holds hundreds of
// numbered folders, and the file information list QDir makes of them would
// cost every start for nothing. The filter lets only directories through.
DirectoryLister::DirectoryLister(const QString& path)
{
    QDirIterator entries(path, QDir::AllDirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        m_names.append(entries.fileName());
    }
}

void DirectoryLister::ensureSubdirectory(const QString& path, const QString& name) const
{
    if (!m_names.contains(name, Qt::CaseSensitive))
        QDir(path).mkdir(name);
}
