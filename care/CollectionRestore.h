#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// Puts a backup back in place of the collection below the working folder:
// a folder written by the backup (holding Data/ravobas.dat) replaces the
// whole of ./Data, a snapshot file (Data/Sicherung/ravobas-....dat) only
// the database. What was there is moved, never deleted, to
// ./Data-vorher-YYYYMMDD-HHMMSS (a number added when that name is taken).
// The backup is copied, never linked, so that the restored collection
// shares no file with a backup of hard links; the copy is made beside
// ./Data and synced, and only then swapped in, so that a failure leaves
// today's Data in its place. The caller holds the lock.
class CollectionRestore {
public:
    CollectionRestore(QTextStream& out, QTextStream& err);

    // False when nothing was restored; the message then says why.
    bool run(const QString& backup);

private:
    bool restoreFolder(const QString& backup);
    bool isBackupFolder(const QString& backup);
    bool shareLock(const QString& staging);
    QString swapIn(const QString& staging);
    bool restoreSnapshot(const QString& file);
    bool isSound(const QString& database, const QString& backup);
    bool copyTree(const QString& from, const QString& to);
    bool copyFile(const QString& from, const QString& to);
    bool moveAll(const QStringList& names, const QString& from, const QString& to);
    void putBackFailed(const QString& aside);
    bool fail(const QString& message);

    QTextStream& m_out;
    QTextStream& m_err;
};
