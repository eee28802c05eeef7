#pragma once

#include <QString>

// The program's own JPEG copies of pictures, kept in the folders below
// ./Data/Pictures: the numbered folders of entry pictures and AuxFolder of
// group pictures. A row may name any path (another program wrote it, a
// backup brought it back, a page was damaged), so a file is treated as a
// copy only when it really lies in one of those folders.
class PictureCopies {
public:
    // True when path, with every symbolic link followed, is a regular file
    // directly in AuxFolder or a numbered folder of ./Data/Pictures.
    static bool isCopy(const QString& path);
    // Removes the file at path when it is a copy and answers whether it went.
    // Any other file stays where it is and is named on the debug channel; a
    // path that names nothing (a copy already gone, an empty path) is
    // simply not there to remove.
    static bool removeCopy(const QString& path);
};
