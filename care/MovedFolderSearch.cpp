/*
 * Looks for a vanished folder by its last name, breadth first, below up to two roots: what is left
 * of its old path, then the user's home. Each folder of that name is rated by how many of the
 * wanted files it holds, and the best one so far is carried from root to root. Both roots draw on
 * one budget of folders.
 */
#include "care/MovedFolderSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QQueue>

#include <algorithm>

namespace {

const int Depth = 4;
const int MostFolders = 4000;

struct Best {
    QString folder;
    int held = 0;
};

// The root of the file system is never searched: that would be the disk.
QString nearestExisting(const QString& oldFolder)
{
    // Relative paths and those with backslashes give no root here, which leaves only the home
    // folder to search.
    if (!QDir::isAbsolutePath(oldFolder) || oldFolder.contains('\\'))
        return QString();
    QString folder = QDir::cleanPath(oldFolder);
    // Climbs parent by parent: for /a/b/c with only /a left, the result is /a.
    while (!QFileInfo(folder).isDir())
        folder = QFileInfo(folder).path();
    return QDir(folder).isRoot() ? QString() : folder;
}

int heldFiles(const QString& folder, const QStringList& fileNames)
{
    const QDir dir(folder);
    return std::count_if(fileNames.begin(), fileNames.end(),
        [&](const QString& name) { return QFileInfo(dir.filePath(name)).isFile(); });
}

void searchBelow(const QString& root, const QString& name, const QStringList& fileNames, int& budget, Best& best)
{
    QQueue<QPair<QString, int>> folders;
    folders.enqueue({ root, 0 });
    // The budget counts folders listed, not folders compared.
    while (!folders.isEmpty() && budget-- > 0) {
        const auto [folder, depth] = folders.dequeue();
        const QFileInfoList children = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo& child : children) {
            if (child.fileName() == name) {
                const int held = heldFiles(child.filePath(), fileNames);
                // Strictly more, so a folder holding none never wins and among equals the first
                // found stays.
                if (held > best.held)
                    best = { child.filePath(), held };
            }
            // The root has depth 0 and folders down to depth 3 are listed, so a match may lie four
            // levels below the root.
            if (depth + 1 < Depth)
                folders.enqueue({ child.filePath(), depth + 1 });
        }
    }
}

}

namespace MovedFolderSearch {

QString find(const QString& oldFolder, const QStringList& fileNames)
{
    // Slashes are unified first, so that C:\Fotos\Loks yields Loks on every system. A path ending
    // in a slash yields no name.
    const QString name = QFileInfo(QString(oldFolder).replace('\\', '/')).fileName();
    if (name.isEmpty())
        return QString();
    int budget = MostFolders;
    Best best;
    QStringList roots { nearestExisting(oldFolder) };
    if (!QDir::home().isRoot())
        roots << QDir::homePath();
    roots.removeAll(QString());
    roots.removeDuplicates();
    for (const QString& root : roots)
        searchBelow(root, name, fileNames, budget, best);
    return best.folder;
}

}
