#pragma once

#include <QLockFile>
#include <QString>

// The one-window-per-collection lock: a QLockFile in the data folder. A lock
// left by a program that was killed (its process is gone) is taken over
// without a question; a lock held by a running program is never broken,
// however old it is. A lock file without a readable owner that nobody
// holds (its maker died while making it) counts as left by a dead program.
// A lock of another computer is taken over only when the user says so.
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
    // Something other than a regular file has the lock's name (a folder, a
    // link, a pipe): the lock can be neither taken nor trusted, and the
    // collection stays closed until the user has removed it.
    bool isNotAFile() const;
    // The computer named in a lock file that another computer wrote (a
    // collection on a network share or a copied folder), whose process
    // this one cannot see; empty for a lock of this computer.
    QString foreignHost() const;
    // Removes that other computer's lock and takes it; false when a running
    // program still holds the file or the lock has changed meanwhile.
    bool takeOver();
    // The absolute path of the data folder, as the user is told it.
    QString dataFolder() const;
    QString lockPath() const;

    static QString fileName();

private:
    QString m_dataFolder;
    QLockFile m_lock;
};
