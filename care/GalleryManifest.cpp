/*
 * Tracks which files in a gallery folder belong to the gallery, across two exports. The calls have
 * an order: open() fills m_earlier from the list on disk, add() collects the new names in
 * m_written, and finish() compares the two. Nothing is deleted or written before finish(), so a
 * refused or aborted export leaves the earlier list as it was.
 */
#include "care/GalleryManifest.h"

#include "care/ExportTarget.h"
#include "pictures/ResolvedPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <algorithm>

namespace {

// First line of the list, by which open() knows a gallery of this program. With another text here,
// folders written before would be refused.
const char* Header = "Ravo App Galerie 1";

// Only a file below the gallery is ever removed, whatever the list says.
bool isInsideGallery(const QString& relative, const QString& dir)
{
    // Cleaning first folds inner dots, so bilder/../../x.jpg becomes ../x.jpg and is caught by the
    // prefix test below.
    const QString clean = QDir::cleanPath(relative);
    if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean == ".." || clean.startsWith("../"))
        return false;
    const QString path = QDir(dir).filePath(clean);
    // The folder that holds the file is tested, not the file, so an entry that is a link is judged
    // by where it lies. The second test keeps a name that leads to the gallery folder itself from
    // passing.
    return ResolvedPath::isInside(QFileInfo(path).path(), dir) && ResolvedPath::of(path) != ResolvedPath::of(dir);
}

}

GalleryManifest::GalleryManifest(const QString& dir)
    : m_dir(dir)
{
}

QString GalleryManifest::fileName()
{
    return ".ravo-galerie";
}

QString GalleryManifest::open()
{
    const QDir dir(m_dir);
    // Hidden and system entries count too, so a folder with nothing but a dot file is not empty.
    // One that does not exist yet is.
    if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return QString();
    QFile list(dir.filePath(fileName()));
    // Reading the header here also moves past it, so the loop below starts at the first file name.
    if (!list.open(QIODevice::ReadOnly) || list.readLine().trimmed() != Header)
        return QObject::tr("Der Ordner %1 ist nicht leer und hält keine frühere Galerie dieses Programms; bitte einen "
                           "leeren oder neuen Ordner angeben.")
            .arg(m_dir);
    while (!list.atEnd()) {
        QString line = QString::fromUtf8(list.readLine());
        // Only the line end is cut. Trimming would change a name that begins or ends with a space,
        // and it would no longer match.
        if (line.endsWith('\n'))
            line.chop(1);
        m_earlier.insert(line);
    }
    return QString();
}

bool GalleryManifest::listedEarlier(const QString& relative) const
{
    return m_earlier.contains(relative);
}

void GalleryManifest::add(const QString& relative)
{
    m_written << relative;
}

QString GalleryManifest::finish(bool whole)
{
    // With a and b listed earlier and b and c written now, an incomplete export lists a, b and c
    // and deletes nothing. A whole one deletes a and lists b and c.
    if (!whole) {
        const QSet<QString> both = m_earlier + QSet<QString>(m_written.cbegin(), m_written.cend());
        return write(QStringList(both.cbegin(), both.cend()));
    }
    // Removal comes before the new list, so the names of files that could not be removed are still
    // on disk for the next try.
    const QString failure = removeLeftOver();
    return failure.isEmpty() ? write(m_written) : failure;
}

// Folders emptied this way go too; one that still holds the user's own
// files stays.
QString GalleryManifest::removeLeftOver() const
{
    const QDir dir(m_dir);
    const QSet<QString> written(m_written.cbegin(), m_written.cend());
    QStringList folders;
    for (const QString& relative : m_earlier) {
        const QString path = dir.filePath(relative);
        const QFileInfo info(path);
        // A listed file that is already gone is skipped without a failure, and a folder is not
        // removed here. The link test also catches a link whose target is missing.
        if (written.contains(relative) || !isInsideGallery(relative, m_dir) || !(info.isFile() || info.isSymLink()))
            continue;
        if (!QFile::remove(path))
            return QObject::tr("%1 aus der früheren Galerie kann nicht entfernt werden.").arg(path);
        // For bilder/X/y.jpg this notes bilder/X and then bilder; a name without a folder has the
        // path "." and notes nothing.
        for (QString folder = QFileInfo(relative).path(); folder != "."; folder = QFileInfo(folder).path())
            folders << folder;
    }
    // A folder's path is longer than its parent's, so bilder/X is tried before bilder. rmdir fails
    // on a folder that is not empty, and a folder noted twice merely fails the second time.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders)
        dir.rmdir(folder);
    return QString();
}

QString GalleryManifest::write(const QStringList& files) const
{
    // Every name ends with a line break, as open() reads them. Without files the header stands
    // alone, which open() still accepts.
    const QString text = QString(Header) + '\n' + (files.isEmpty() ? QString() : files.join('\n') + '\n');
    QString error;
    if (ExportTarget(QDir(m_dir).filePath(fileName())).write(text.toUtf8(), &error))
        return QString();
    return QObject::tr("Die Liste der Galerie %1 kann nicht geschrieben werden: %2")
        .arg(QDir(m_dir).filePath(fileName()), error);
}
