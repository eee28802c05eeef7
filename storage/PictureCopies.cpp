#include "storage/PictureCopies.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* Root = "./Data/Pictures";
const char* GroupFolder = "AuxFolder";
const char* NumberedFolderPrefix = "Folder";

bool isPictureFolder(const QString& name)
{
    return name == GroupFolder || name.startsWith(NumberedFolderPrefix);
}

}

bool PictureCopies::isCopy(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    // canonicalFilePath() follows every link, in the name and in its folders.
    const QFileInfo target(file.canonicalFilePath());
    // A missing file or a dangling link has an empty canonical path and ends here.
    if (target.filePath().isEmpty() || !target.isFile())
        return false;
    const QString root = QFileInfo(Root).canonicalFilePath();
    const QFileInfo folder(target.absolutePath());
    // The parent of the file's folder must be the root itself: Folder001/a.jpg passes,
    // Folder001/sub/a.jpg does not.
    return !root.isEmpty() && folder.absolutePath() == root && isPictureFolder(folder.fileName());
}

bool PictureCopies::removeCopy(const QString& path)
{
    const QFileInfo file(path);
    // exists() follows links, so a dangling link needs the second test; it then fails isCopy() and
    // is reported instead of passing as absent.
    if (!file.exists() && !file.isSymLink())
        return false;
    if (!isCopy(path)) {
        qDebug() << "not a picture copy, left in place:" << path;
        return false;
    }
    // A link is removed as a name, never the copy it points at: that copy
    // may be another row's.
    return QFile::remove(path);
}
