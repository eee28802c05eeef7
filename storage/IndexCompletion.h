#pragma once

#include <QFuture>
#include <QStringList>

#include <memory>

class QSqlQuery;

// Adds the indexes that the open file lacks (one an older version wrote) in
// the background, on a connection of its own, so that the first window
// need not wait for them: every read works without them, only slower. Each
// index is one statement and one transaction, so a process killed meanwhile
// leaves each either whole or absent, and the next start adds the rest.
class IndexCompletion {
public:
    // Reads which indexes the default connection's file lacks and starts
    // on them; does nothing on a file that has them all.
    IndexCompletion();
    // The index under way is given up, the rest left to the next start.
    ~IndexCompletion();
    IndexCompletion(const IndexCompletion&) = delete;
    IndexCompletion& operator=(const IndexCompletion&) = delete;

    // Finished once every index is there, or the build was given up.
    QFuture<void> finished() const;

private:
    struct Build;
    static void create(const std::shared_ptr<Build>& build, const QStringList& statements);
    static bool createOne(QSqlQuery& query, const QString& statement, Build& build);

    std::shared_ptr<Build> m_build;
    QFuture<void> m_finished;
};
