#include "app/DirectoryLister.h"

#include <QDir>

DirectoryLister::DirectoryLister(const QString& path)
{
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        if (entry.isDir())
            m_names.append(entry.fileName());
}

void DirectoryLister::ensureSubdirectory(const QString& path, const QString& name) const
{
    if (!m_names.contains(name, Qt::CaseSensitive))
        QDir(path).mkdir(name);
}
