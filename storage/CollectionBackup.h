#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

// A complete copy of the collection in DIR/Ravo-Sicherung-YYYYMMDD-HHMMSS/
// Data, taken while the window may be writing: the database through the
// online backup, then every file below ./Data/Pictures (hard-linked where
// DIR is on the same file system, the copies never change in place; copied
// elsewhere). Checked afterwards: the copied database is whole and every
// file is there with its size.
class CollectionBackup {
public:
    CollectionBackup(const QSqlDatabase& db, QTextStream& out);

    // The folder to start the program in, empty when the backup failed.
    QString run(const QString& targetDir);

private:
    QString makeFolder(const QString& targetDir);
    bool copyPictures(const QString& data);
    bool verify(const QString& data);
    bool fail(const QString& message);

    QSqlDatabase m_db;
    QTextStream& m_out;
    // Relative path below ./Data and size of every file copied.
    QList<QPair<QString, qint64>> m_files;
    int m_linked = 0;
};
