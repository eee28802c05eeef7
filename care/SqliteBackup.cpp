/*
 * Copies an open database into a new file and checks database files. copy() opens a second
 * connection on a ".part" file, lets backUp() fill it, closes it, syncs it and moves it to the
 * target; on each failure after the opening the partial file is removed. integrity() works on a
 * file by its own read-only connection and reports SQLite's answer as text.
 */
#include "care/SqliteBackup.h"

#include "pictures/DurableFile.h"
#include "storage/CareStatements.h"
#include "storage/SqliteHandle.h"

#include <QFile>

#include <sqlite3.h>

namespace {

// A writer holds its lock for milliseconds; a backup waits that long for it.
const int BusyTimeoutMs = 5000;

bool fail(QString* error, const QString& text)
{
    // error may be null. The fixed false lets callers fail and return in one statement.
    if (error)
        *error = text;
    return false;
}

// Copies every page in one step; SQLite retries on a busy source through
// the destination's busy handler only, so the step is retried here.
int backUp(sqlite3* source, sqlite3* target)
{
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        return sqlite3_errcode(target);
    int result = SQLITE_OK;
    // Tries at 0, 10, up to 5000 ms: at most 501 steps, with about five seconds of sleep.
    for (int waited = 0; waited <= BusyTimeoutMs; waited += 10) {
        result = sqlite3_backup_step(backup, -1);
        if (result != SQLITE_BUSY && result != SQLITE_LOCKED)
            break;
        sqlite3_sleep(10);
    }
    // Needed after every outcome, as it frees the backup. Its own result counts only when the step
    // reported SQLITE_DONE; otherwise the step's code says more.
    const int finished = sqlite3_backup_finish(backup);
    return result == SQLITE_DONE ? finished : result;
}

}

namespace SqliteBackup {

bool copy(const QSqlDatabase& source, const QString& target, QString* error)
{
    sqlite3* from = SqliteHandle::of(source);
    if (!from)
        return fail(error, QObject::tr("Die Datenbank ist nicht geöffnet."));
    const QString partial = target + ".part";
    // A leftover from an interrupted copy would otherwise be opened as an existing database.
    QFile::remove(partial);
    sqlite3* to = nullptr;
    int result = sqlite3_open_v2(
        QFile::encodeName(partial).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK)
        result = backUp(from, to);
    // Read before the close, because the message belongs to the connection.
    const QString text = QString::fromUtf8(to ? sqlite3_errmsg(to) : sqlite3_errstr(result));
    sqlite3_close(to);
    if (result != SQLITE_OK) {
        QFile::remove(partial);
        return fail(error, text);
    }
    // Synced before the move, so that the target's name does not point at data still on its way to
    // the disk.
    if (!DurableFile::syncFile(partial) || !DurableFile::move(partial, target)) {
        QFile::remove(partial);
        return fail(error, QObject::tr("Die Datei %1 kann nicht geschrieben werden.").arg(target));
    }
    return true;
}

QString integrity(const QString& file)
{
    // SQLite takes an empty or missing file for an empty database.
    QFile header(file);
    // The header is 15 characters and a zero byte; the length of 16 takes the literal's terminator
    // in.
    if (!header.open(QIODevice::ReadOnly) || header.read(16) != QByteArray("SQLite format 3", 16))
        return QObject::tr("keine SQLite-Datenbank");
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_prepare_v2(db, CareStatements::Integrity, -1, &statement, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_step(statement);
    // The text is copied into a QString here because finalizing the statement frees it. Without a
    // row, the reason is SQLite's error message.
    const QString verdict = result == SQLITE_ROW
        ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
        : QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
    // The statement goes first: sqlite3_close() refuses while one is open. Both calls accept null,
    // so failed openings need no branch of their own.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return verdict;
}

}
