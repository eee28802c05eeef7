/*
 * Looks ./Data/Pictures up afresh on each call, against the current working directory, and judges
 * paths by comparing canonical ones.
 */
#include "pictures/PicturesRoot.h"

#include "pictures/ResolvedPath.h"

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

bool isRealFolder(const QString& folder)
{
    const QFileInfo info(folder);
    const QString root = resolved();
    return !root.isEmpty() && !info.isSymLink() && info.isDir()
        && info.canonicalFilePath() == QDir(root).filePath(info.fileName());
}

bool holds(const QString& path)
{
    // A path ending in a slash has no file name and is refused; a link counts by its target's
    // folder.
    const QFileInfo file(path);
    return !file.fileName().isEmpty() && isRealFolder(file.path())
        && QFileInfo(ResolvedPath::of(path)).path() == QFileInfo(file.path()).canonicalFilePath();
}

}
