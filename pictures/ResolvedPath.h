#pragma once

#include <QString>

// Where a path really leads once every symbolic link in it is followed,
// for the care jobs that must keep out of the collection or inside it. A
// path that does not exist yet resolves through its longest existing
// folder, so a file or folder about to be made is judged by the place it
// will be made in.
namespace ResolvedPath {

// Absolute and clean; empty for an empty path and for one through a link
// that leads nowhere.
QString of(const QString& path);
// True when path, resolved, is folder (resolved) or lies below it; false
// when either cannot be resolved.
bool isInside(const QString& path, const QString& folder);

}
