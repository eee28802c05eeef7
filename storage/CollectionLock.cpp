#include "storage/CollectionLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A running owner holds its lock file's native lock (flock) from before it
// writes its process id until it lets go. A file nobody holds the native
// lock of and whose owner cannot be read was left by a program that died
// between creating the file and writing it, a kill or a power cut at a
// first start; QLockFile alone would take it for held for ever.
bool ownerUnreadable(const QString& path)
{
    QLockFile reader(path);
    qint64 pid = 0;
    QString host;
    QString application;
    return !reader.getLockInfo(&pid, &host, &application);
}

bool isOrphan(const QString& path)
{
    if (!ownerUnreadable(path))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Removes the lock file only while holding its native lock, only if the
// name still leads to it and only while it is still what the caller takes
// it for, so that a lock another start has just made in its place stays.
void removeWhile(const QString& path, const std::function<bool()>& stillStale)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held;
    struct stat named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino && stillStale())
        ::unlink(name.constData());
    ::close(fd);
}

}

CollectionLock::CollectionLock()
    : CollectionLock("./Data")
{
}

CollectionLock::CollectionLock(const QString& dataFolder)
    : m_dataFolder(QFileInfo(dataFolder).absoluteFilePath())
    , m_lock(QDir(m_dataFolder).filePath(fileName()))
{
    // QLockFile otherwise takes any lock older than 30 s for stale, and a
    // window stays open for hours; only a dead owner makes a lock stale.
    m_lock.setStaleLockTime(0);
}

bool CollectionLock::tryLock()
{
    if (isNotAFile())
        return false;
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() != QLockFile::LockFailedError || !isOrphan(lockPath()))
        return false;
    const QString path = lockPath();
    removeWhile(path, [&path] { return ownerUnreadable(path); });
    return m_lock.tryLock(0);
}

bool CollectionLock::isLocked() const
{
    return m_lock.isLocked();
}

bool CollectionLock::isHeldElsewhere() const
{
    if (m_lock.isLocked() || isNotAFile())
        return false;
    QLockFile probe(lockPath());
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError && !isOrphan(lockPath());
}

// Never opened: reading a pipe would wait for a writer, and a folder or a
// link is nothing this program made.
bool CollectionLock::isNotAFile() const
{
    struct stat status;
    return ::lstat(QFile::encodeName(lockPath()).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

QString CollectionLock::foreignHost() const
{
    if (isNotAFile())
        return QString();
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(lockPath()).getLockInfo(&pid, &host, &application) || host == QSysInfo::machineHostName())
        return QString();
    return host;
}

bool CollectionLock::takeOver()
{
    const QString host = foreignHost();
    if (host.isEmpty())
        return false;
    removeWhile(lockPath(), [this, &host] { return foreignHost() == host; });
    return m_lock.tryLock(0);
}

QString CollectionLock::lockPath() const
{
    return QDir(m_dataFolder).filePath(fileName());
}

QString CollectionLock::dataFolder() const
{
    return QDir::cleanPath(m_dataFolder);
}

QString CollectionLock::fileName()
{
    return "ravobas.lock";
}
