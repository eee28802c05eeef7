/*
 * Forces file contents and folder entries to disk with fsync, and renames a file so that success
 * is reported only once the new name is synced too.
 */
#include "storage/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool syncPath(const QString& path, int flags)
{
    const int handle = ::open(QFile::encodeName(path).constData(), flags);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    return synced;
}

}

namespace DurableFile {

bool syncFile(const QString& path)
{
    return syncPath(path, O_RDONLY);
}

bool syncFolder(const QString& folder)
{
    return syncPath(folder, O_RDONLY | O_DIRECTORY);
}

bool move(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    const QString fromFolder = QFileInfo(from).absolutePath();
    const QString toFolder = QFileInfo(to).absolutePath();
    // The rename has already taken place, so false here can also mean that the file is at its new
    // path.
    return syncFolder(toFolder) && (fromFolder == toFolder || syncFolder(fromFolder));
}

}
