#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The originals moved from one folder to another (a new disk, a renamed
// archive): finds the picture rows whose original lies below the old folder
// and whether the file is at the same place below the new one, and rewrites
// those rows, all in one transaction. Rows whose file is not there yet keep
// their path. The old folder may be a Windows one (C:\Users\..., either
// slash, the drive letter in any case), as older installations recorded.
class OriginalRelink {
public:
    OriginalRelink(const QSqlDatabase& db, const QString& oldFolder, const QString& newFolder);

    struct Move {
        qint64 id;
        QString from;
        QString to;
        bool found;
        // Group, series, number and date of the picture's entry.
        QString place;
    };

    // Every row below the old folder, with its place below the new one.
    QList<Move> moves() const;
    // Rewrites the rows whose file exists below the new folder; false with
    // the database's error text when the transaction failed (then no row
    // is changed).
    bool apply(const QList<Move>& moves, QString* error);

    // Both folders as compared: absolute and clean, a Windows one with
    // forward slashes.
    QString oldFolder() const { return m_old; }
    QString newFolder() const { return m_new; }

private:
    QString m_old;
    QString m_new;
    QSqlDatabase m_db;
};
