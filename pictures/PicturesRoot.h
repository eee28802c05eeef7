#pragma once

#include <QString>

// Where ./Data/Pictures really is, with every link followed, and whether a
// path lies in it. The care jobs take their paths from rows and folder
// listings, which may lead out through a link; they move, write or remove
// only what lies, resolved, in a real folder of it.
namespace PicturesRoot {

// "./Data/Pictures" as the program names it.
QString name();
// The resolved ./Data/Pictures; empty when there is none.
QString resolved();
// True when folder is a folder directly in ./Data/Pictures that is no
// link and lies, resolved, where its name says.
bool isRealFolder(const QString& folder);
// True when the file at path (there or not) lies, resolved, directly in
// a real folder of ./Data/Pictures.
bool holds(const QString& path);

}
