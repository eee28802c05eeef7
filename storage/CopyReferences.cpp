#include "storage/CopyReferences.h"

#include "pictures/PictureCopies.h"
#include "pictures/ResolvedPath.h"
#include "storage/SqlStatement.h"

#include <QFileInfo>
#include <QSqlError>

namespace {

// Every spelling of one file ends in its name ("./Data/…/a.jpg",
// "Data/…/a.jpg", an absolute path, one through a linked Data), so the rows
// ending in it are the only candidates; the database finds them in one scan.
const char* CopyCandidates = "SELECT pictPath FROM locomotive WHERE pictPath = :groupName OR substr(pictPath, "
                             "-length(:groupTail)) = :groupTail "
                             "UNION ALL SELECT pictAuxPath FROM loc_picture WHERE pictAuxPath = :pictureName "
                             "OR substr(pictAuxPath, -length(:pictureTail)) = :pictureTail";

}

namespace CopyReferences {

bool isNamed(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QString tail = "/" + name;
    SqlStatement statement(CopyCandidates,
        { { ":groupName", name }, { ":groupTail", tail }, { ":pictureName", name }, { ":pictureTail", tail } });
    if (!statement.ok())
        return true;
    QSqlQuery& query = statement.query();
    const QString resolved = ResolvedPath::of(path);
    while (query.next())
        if (ResolvedPath::of(query.value(0).toString()) == resolved)
            return true;
    // Rows that stopped on an error may have held the one that names it.
    return query.lastError().isValid();
}

bool removeUnnamed(const QString& path)
{
    return !isNamed(path) && PictureCopies::removeCopy(path);
}

}
