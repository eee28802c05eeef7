/*
 * Fixes the share folder at construction from the executable's folder, then tries each image's
 * places in order until one decodes.
 */
#include "pictures/RuntimeFiles.h"

#include "pictures/ImageFile.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Empty means no override; then a QCoreApplication must exist before the default constructor runs.
QString& executableFolder()
{
    static QString folder;
    return folder;
}

}

RuntimeFiles::RuntimeFiles()
    : RuntimeFiles(executableFolder().isEmpty() ? QCoreApplication::applicationDirPath() : executableFolder())
{
}

// The build knows the install's layout: the executable in lib/ravo-app,
// the images in share/ravo-app, below one prefix.
RuntimeFiles::RuntimeFiles(const QString& executableFolder)
    : m_shareFolder(QDir::cleanPath(executableFolder + "/" + RAVO_SHARE_FROM_EXECUTABLE))
{
}

QStringList RuntimeFiles::places(const QString& name) const
{
    return { "./" + name, m_shareFolder + "/" + name };
}

QIcon RuntimeFiles::icon(const QString& name) const
{
    for (const QString& place : places(name)) {
        const QIcon found = ImageFile::icon(place);
        if (!found.isNull())
            return found;
    }
    return QIcon();
}

// Reaches only objects default-constructed afterwards, since m_shareFolder is never recomputed; an
// empty folder restores applicationDirPath().
void RuntimeFiles::setExecutableFolder(const QString& folder)
{
    executableFolder() = folder;
}
