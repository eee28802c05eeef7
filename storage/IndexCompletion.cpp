#include "storage/IndexCompletion.h"

#include "pictures/BackgroundWork.h"
#include "storage/Database.h"
#include "storage/SqliteHandle.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QWaitCondition>

#include <sqlite3.h>

namespace {

const char* ConnectionName = "index-completion";

// The file stays in rollback-journal mode, which older versions expect:
// while an index is built, only its commit keeps the window's reads out,
// and only for as long as the pages take to write. The whole index is built
// in memory first, so that no page spills to the file before the commit,
// which would keep them out for the rest of the build. Waiting for a reader
// holds the lock that keeps new readers out, so the wait is short and is
// retried after a pause that lets the window's reads in. A pause follows
// each index too: a write of the window that waits for the file tries again
// within it, and would otherwise wait until the last index is done.
const char* ConnectOptions = "QSQLITE_BUSY_TIMEOUT=250";
const char* BuildInMemory = "PRAGMA cache_size = -65536";
const char* Durability = "PRAGMA synchronous = EXTRA";
const int PauseMs = 150;
const int BusyTries = 60;

bool isBusy(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt();
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

}

// What the GUI thread shares with the build: whether to give up, and the
// connection's handle, which an interrupt needs while it is open.
struct IndexCompletion::Build {
    QMutex mutex;
    QWaitCondition woken;
    bool stopping = false;
    sqlite3* handle = nullptr;

    bool stopped()
    {
        QMutexLocker locker(&mutex);
        return stopping;
    }
    // False once the build is to be given up.
    bool pause()
    {
        QMutexLocker locker(&mutex);
        if (!stopping)
            woken.wait(&mutex, PauseMs);
        return !stopping;
    }
    void stop()
    {
        QMutexLocker locker(&mutex);
        stopping = true;
        if (handle)
            sqlite3_interrupt(handle);
        woken.wakeAll();
    }
    void attach(sqlite3* open)
    {
        QMutexLocker locker(&mutex);
        handle = open;
    }
};

IndexCompletion::IndexCompletion()
    : m_build(std::make_shared<Build>())
{
    const QStringList statements = Database::missingIndexStatements();
    if (statements.isEmpty())
        return;
    m_finished = BackgroundWork::run(
        BackgroundWork::Priority::Idle, [build = m_build, statements] { IndexCompletion::create(build, statements); });
}

IndexCompletion::~IndexCompletion()
{
    m_build->stop();
    m_finished.waitForFinished();
}

QFuture<void> IndexCompletion::finished() const
{
    return m_finished;
}

// A statement that finds the file busy is tried again; one that fails
// otherwise (a full disk, a file that cannot be written, an interrupt) ends
// the build, and the file reads on without the indexes it lacks.
bool IndexCompletion::createOne(QSqlQuery& query, const QString& statement, Build& build)
{
    for (int tries = 1; !build.stopped(); ++tries) {
        if (query.exec(statement))
            return build.pause();
        if (!isBusy(query.lastError()) || tries == BusyTries || !build.pause())
            return false;
    }
    return false;
}

void IndexCompletion::create(const std::shared_ptr<Build>& build, const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", ConnectionName);
        db.setDatabaseName(Database::FilePath);
        db.setConnectOptions(ConnectOptions);
        if (db.open()) {
            build->attach(SqliteHandle::of(db));
            QSqlQuery query(db);
            if (query.exec(Durability) && query.exec(BuildInMemory))
                for (const QString& statement : statements)
                    if (!createOne(query, statement, *build))
                        break;
            query.finish();
            build->attach(nullptr);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}
