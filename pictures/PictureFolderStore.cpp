#include "pictures/PictureFolderStore.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
const char* PicturesRoot = "./Data/Pictures";
}

PictureFolderStore::PictureFolderStore()
{
    chooseFolder();
}

QString PictureFolderStore::currentFolder() const
{
    return m_currentFolder;
}

// Group-picture copies count down as well.
void PictureFolderStore::pictureStored(bool written)
{
    if (written && --m_countdown == 0)
        chooseFolder();
}

int PictureFolderStore::folderCapacity(int folders)
{
    if (folders <= 4)
        return 50 * folders;
    if (folders <= 8)
        return 75 * folders;
    if (folders <= 12)
        return 100 * folders;
    if (folders <= 16)
        return 125 * folders;
    if (folders <= 20)
        return 150 * folders;
    return 200 * folders;
}

QString PictureFolderStore::folderName(int number)
{
    const QString digits = QString::number(number);
    const QString pad = number <= 999 ? QString("000").left(3 - digits.length()) : QString();
    return QString("Folder%1%2").arg(pad, digits);
}

void PictureFolderStore::chooseFolder()
{
    m_countdown = StoresPerChoice;
    m_total = scanFolders();
    const int folders = m_folderNames.size();
    m_capacity = folderCapacity(folders);
    // With no numbered folder at all the first one is made, instead of
    // picking from an empty list.
    if (folders == 0) {
        m_currentFolder = makeFolder(1);
        return;
    }
    if (m_total <= m_capacity) {
        const auto emptiest = std::min_element(m_fileCounts.cbegin(), m_fileCounts.cend());
        m_currentFolder = m_folderNames.at(int(emptiest - m_fileCounts.cbegin()));
        return;
    }
    m_currentFolder = makeFolder(folders + 1);
    makeFolder(folders + 2);
}

// The plain files that QDir::Files lists, hidden ones left out, counted
// from the directory's own entries: a folder holds hundreds of copies and
// every start scans them all, where a file information each costs a large
// collection tens of milliseconds. Only a link, or an entry whose type the
// file system does not tell, is looked up.
static int countFiles(const QString& path)
{
    const QByteArray folder = QFile::encodeName(path);
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    int files = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        if (entry->d_type == DT_REG) {
            ++files;
            continue;
        }
        if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
            ++files;
    }
    ::closedir(dir);
    return files;
}

int PictureFolderStore::scanFolders()
{
    m_folderNames.clear();
    m_fileCounts.clear();
    const QDir root(PicturesRoot);
    int total = 0;
    const QFileInfoList entries = root.entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.isDir() || !entry.fileName().startsWith("Folder", Qt::CaseSensitive))
            continue;
        const int files = countFiles(QString("%1/%2").arg(root.absolutePath(), entry.fileName()));
        m_folderNames.append(entry.fileName());
        m_fileCounts.append(files);
        total += files;
    }
    return total;
}

QString PictureFolderStore::makeFolder(int number)
{
    const QString name = folderName(number);
    QDir(PicturesRoot).mkdir(name);
    return name;
}
