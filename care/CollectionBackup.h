#pragma once

#include <QDir>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>

// A complete copy of the collection in DIR/Ravo-Sicherung-YYYYMMDD-HHMMSS/
// Data, taken while the window may be writing: the database through the
// online backup, then every file below ./Data/Pictures (hard-linked where
// DIR is on the same file system, the copies never change in place; copied
// elsewhere; a folder that is a link as what it points to). Written as
// Ravo-Sicherung-...-unvollständig and renamed only once checked: the
// copied database is whole, every file is there with its size and every
// copy a row names is there. Never into ./Data itself.
class CollectionBackup {
public:
    CollectionBackup(const QSqlDatabase& db, QTextStream& out);

    // The folder to start the program in, empty when the backup failed.
    QString run(const QString& targetDir);
    // The end of a backup folder's name until it is checked.
    static QString unfinishedSuffix();

private:
    QString finalName(const QString& targetDir);
    bool copyPictures(const QString& data);
    static QDirIterator pictureEntries(const QDir& source);
    static int progressTotal(const QDir& source);
    bool verify(const QString& data);
    bool verifyNamedCopies(const QString& data, const QStringList& namedCopies);
    bool finish(const QString& folder);
    bool fail(const QString& message);

    QSqlDatabase m_db;
    QTextStream& m_out;
    // Relative path below ./Data and size of every file copied.
    QList<QPair<QString, qint64>> m_files;
    int m_linked = 0;
    // Copies rows name that the collection itself lacks.
    int m_absent = 0;
    QString m_unfinished;
};
