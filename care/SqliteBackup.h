#pragma once

#include <QSqlDatabase>
#include <QString>

// A consistent copy of an open SQLite database in a new file, made with
// SQLite's online backup: one read transaction for the whole copy, so a
// program writing at the same moment is neither disturbed nor half copied.
// The copy is written beside its target and renamed into place once it is
// on disk, so the target is whole or absent.
namespace SqliteBackup {

// False with a reason in error when the connection is no SQLite one, the
// file cannot be written or the source stays locked.
bool copy(const QSqlDatabase& source, const QString& target, QString* error = nullptr);

// "ok" when the file is an SQLite database that passes its integrity
// check, read only; otherwise why not.
QString integrity(const QString& file);

}
