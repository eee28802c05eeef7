#include "pictures/ResolvedPath.h"

#include <QDir>
#include <QFileInfo>

namespace ResolvedPath {

QString of(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // Cleaned as QDir cleans the paths it makes.
    QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString rest;
    for (QFileInfo info(existing); !info.exists() && existing != "/"; info = QFileInfo(existing)) {
        // A link that leads nowhere would be written through to where it
        // points, which cannot be judged.
        if (info.isSymLink())
            return QString();
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + '/' + rest;
        existing = info.path();
    }
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return QString();
    return rest.isEmpty() ? resolved : QDir::cleanPath(resolved + '/' + rest);
}

bool isInside(const QString& path, const QString& folder)
{
    const QString target = of(path);
    const QString root = of(folder);
    if (target.isEmpty() || root.isEmpty())
        return false;
    return target == root || target.startsWith(root == "/" ? root : root + '/');
}

}
