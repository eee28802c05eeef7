#pragma once

#include <QString>

// A file or folder an export is about to write, judged before anything is
// written: never inside the collection's ./Data (the database, its copies
// and snapshots are only the program's to write), never an empty name
// (which would mean the working folder), never a device, pipe or socket,
// whose writes cannot be made whole or undone.
class ExportTarget {
public:
    explicit ExportTarget(const QString& path);

    // Where to write, every symbolic link followed, so that what was
    // judged is what gets written.
    QString path() const { return m_resolved; }
    // Why nothing may be written there; empty when it may.
    QString refusal() const { return m_refusal; }
    // Replaces the file with bytes, whole or not at all; false with the
    // reason in error when refused or when the write or its commit failed,
    // the file then as it was.
    bool write(const QByteArray& bytes, QString* error) const;

private:
    QString m_resolved;
    QString m_refusal;
};
