#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A snapshot of the database at the end of every session that changed the
// collection, in ./Data/Sicherung/ravobas-YYYYMMDD-HHMMSS-NNNNNN.dat, NNNNNN
// counting the snapshots; the ten written last are kept, and no other file
// there is touched. A change is any row inserted, updated or deleted in a
// table other than settings: SQLite's update hook on this connection sees
// each one as it happens, whichever code wrote it, and the settings written
// back at every exit do not count.
class SessionSnapshot {
public:
    // Starts watching the connection's changes.
    explicit SessionSnapshot(const QSqlDatabase& db = QSqlDatabase::database());
    ~SessionSnapshot();
    SessionSnapshot(const SessionSnapshot&) = delete;
    SessionSnapshot& operator=(const SessionSnapshot&) = delete;

    bool collectionChanged() const;
    // Writes the snapshot when the collection changed; a failure is a debug
    // line, since the session's data is already safe in the database.
    void writeIfChanged();
    // Writes a snapshot now, changed or not, and prunes the old ones: its
    // path, or empty with the reason in error.
    QString write(QString* error) const;

    static QString folder();
    // The snapshots in ./Data/Sicherung in the order they were written,
    // the newest last.
    static QStringList snapshots();
    // The paths of the count newest snapshots, newest first.
    static QStringList newest(int count);
    static constexpr int Kept = 10;

private:
    static void noteChange(void* self, int operation, const char* database, const char* table, long long row);
    void prune() const;

    QSqlDatabase m_db;
    void* m_handle = nullptr;
    bool m_changed = false;
};
