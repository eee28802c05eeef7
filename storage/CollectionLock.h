#pragma once

#include <QLockFile>
#include <QString>

// The one-window-per-collection lock: a QLockFile in the data folder. A lock
// left by a program that was killed (its process is gone) is taken over
// without a question; a lock held by a running program is never broken,
// however old it is. A lock file without a readable owner that nobody
// holds (its maker died while making it) counts as left by a dead program.
class CollectionLock {
public:
    // The lock of the collection below the working directory.
    CollectionLock();
    explicit CollectionLock(const QString& dataFolder);

    // Takes the lock without waiting; false when another running program
    // holds it or the lock file cannot be written.
    bool tryLock();
    bool isLocked() const;
    // True when a running program other than this one holds the lock.
    bool isHeldElsewhere() const;
    // The absolute path of the data folder, as the user is told it.
    QString dataFolder() const;

    static QString fileName();

private:
    QString lockPath() const;

    QString m_dataFolder;
    QLockFile m_lock;
};
