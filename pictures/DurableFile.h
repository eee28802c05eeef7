#pragma once

#include <QString>

// File operations whose result is on disk when they answer true, so that a
// power cut right after leaves what they reported.
namespace DurableFile {

bool syncFile(const QString& path);
// Flushes a folder's entries (a new, renamed or removed name) to the disk.
bool syncFolder(const QString& folder);
// rename(2) itself, never a copy and a removal: the file is at one place or
// the other whatever happens; both folders are synced afterwards.
bool move(const QString& from, const QString& to);

}
