#pragma once

#include <QString>

// Whether the rows still name a picture copy, so that the copy may go. A row
// may name a copy in any spelling (another program wrote it, a backup brought
// it back), so names are compared where they lead.
namespace CopyReferences {

// Whether a group or an entry picture names the copy at path, in any
// spelling that resolves to the same file. A question that cannot be
// answered counts as named, so the copy is kept.
bool isNamed(const QString& path);
// PictureCopies::removeCopy() once the row that named path is gone, unless
// another row still names it.
bool removeUnnamed(const QString& path);

}
