#include "storage/CollectionLock.h"

#include <QDir>
#include <QFileInfo>

CollectionLock::CollectionLock()
    : CollectionLock("./Data")
{
}

CollectionLock::CollectionLock(const QString& dataFolder)
    : m_dataFolder(QFileInfo(dataFolder).absoluteFilePath())
    , m_lock(QDir(dataFolder).filePath(fileName()))
{
    // QLockFile otherwise takes any lock older than 30 s for stale, and a
    // window stays open for hours; only a dead owner makes a lock stale.
    m_lock.setStaleLockTime(0);
}

bool CollectionLock::tryLock()
{
    return m_lock.tryLock(0);
}

bool CollectionLock::isLocked() const
{
    return m_lock.isLocked();
}

bool CollectionLock::isHeldElsewhere() const
{
    if (m_lock.isLocked())
        return false;
    QLockFile probe(QDir(m_dataFolder).filePath(fileName()));
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

QString CollectionLock::dataFolder() const
{
    return QDir::cleanPath(m_dataFolder);
}

QString CollectionLock::fileName()
{
    return "ravobas.lock";
}
