/*
 * Resolves paths and decides whether one lies in a real folder directly below the pictures root,
 * comparing canonical forms so that links and dot segments are resolved first.
 */
#include "storage/PicturesRoot.h"

#include <QDir>
#include <QFileInfo>

namespace PicturesRoot {

QString name()
{
    return "./Data/Pictures";
}

QString resolved()
{
    return QFileInfo(name()).canonicalFilePath();
}

QString resolvedPath(const QString& path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A file that does not exist yet has no canonical path, so its folder is resolved and the name
    // put back on.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(file.absoluteFilePath());
    return QDir(folder).filePath(file.fileName());
}

bool isRealFolder(const QString& folder)
{
    const QFileInfo info(folder);
    const QString root = resolved();
    return !root.isEmpty() && !info.isSymLink() && info.isDir()
        && info.canonicalFilePath() == QDir(root).filePath(info.fileName());
}

bool holds(const QString& path)
{
    const QFileInfo file(path);
    // A link to an existing file in another folder resolves to a different parent and fails here.
    return !file.fileName().isEmpty() && isRealFolder(file.path())
        && QFileInfo(resolvedPath(path)).path() == QFileInfo(file.path()).canonicalFilePath();
}

}
