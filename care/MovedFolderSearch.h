#pragma once

#include <QString>
#include <QStringList>

// Where a folder of originals that is gone may now be: a folder of the
// same name below the user's home or below the nearest folder of its old
// path that is still there (beside the old parent, when only the parent
// was renamed), holding at least one of the missing files. Only a few
// levels deep and a bounded number of folders, without following links or
// entering hidden folders, so that a search costs a moment, never a walk of
// the whole disk.
namespace MovedFolderSearch {

// The folder holding most of fileNames, or empty when none holds any.
QString find(const QString& oldFolder, const QStringList& fileNames);

}
