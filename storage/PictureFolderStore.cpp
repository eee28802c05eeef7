/*
 * Chooses the folder under the pictures root that new copies go to. The constructor picks one,
 * then pictureStored() counts successful writes until chooseFolder() scans the disk and picks
 * again. Between two scans the folder stays the same, so a choice rests on the counts of the last
 * scan and not on live ones.
 */
#include "storage/PictureFolderStore.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>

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
    // A failed write leaves the countdown alone, because the decrement is only reached when
    // written is true.
    if (written && --m_countdown == 0)
        chooseFolder();
}

// The allowance per folder grows with the number of folders: 4 folders give 200 files, 5 give 375,
// 21 give 4200. It is a limit for the total, not for a single folder.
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
    // left() with a negative length returns the whole string, so without the guard 1000 would
    // become Folder0001000. A 7 becomes Folder007.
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
    // Two folders are made at once: 201 files in 4 folders lead to Folder005 and Folder006, and
    // with 6 folders the next scan allows 450.
    m_currentFolder = makeFolder(folders + 1);
    makeFolder(folders + 2);
}

// Counting without building and sorting a list of names: a folder holds
// hundreds of copies and every start scans them all.
static int countFiles(const QString& path)
{
    int files = 0;
    for (QDirIterator it(path, QDir::Files); it.hasNext(); it.next())
        ++files;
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
        // Both lists grow together, since chooseFolder() uses a position in the counts as the
        // index of the name.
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
