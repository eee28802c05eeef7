#include "pictures/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A folder's sync may be refused by its file system (network and FUSE
// mounts, some USB sticks answer EINVAL, ENOTSUP or EBADF); there the
// file's own sync is all that can be had, as databases also settle for.
bool isRefusedFolderSync(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EBADF;
}

bool syncPath(const QString& path, int flags)
{
    const int handle = ::open(QFile::encodeName(path).constData(), flags);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0 || ((flags & O_DIRECTORY) && isRefusedFolderSync(errno));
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
    return syncFolder(toFolder) && (fromFolder == toFolder || syncFolder(fromFolder));
}

}
