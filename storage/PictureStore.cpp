/*
 * Inserts and deletes picture rows through bound statements and reports each write as a
 * WriteOutcome. A deletion may also remove the picture's copy, which is left to CopyReferences.
 */
#include "storage/PictureStore.h"

#include "pictures/PictureCopies.h"
#include "storage/CopyReferences.h"

namespace {

const char* InsertPicture = "INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, "
                            "locpictureid) VALUES (:pap, :pop, :phe, :pwi, :lpi) ";
const char* SelectPicture = "SELECT * FROM loc_picture WHERE id = :id";
const char* DeletePicture = "DELETE FROM loc_picture WHERE id = :id";

}

namespace PictureStore {

WriteOutcome insertPicture(const PictureRow& picture)
{
    SqlStatement statement(InsertPicture,
        { { ":pap", picture.copyPath }, { ":pop", picture.originalPath }, { ":phe", picture.height },
            { ":pwi", picture.width }, { ":lpi", picture.entryId } });
    return WriteOutcome::ofInsert(statement);
}

WriteOutcome removePicture(int pictureId, bool keepCopy)
{
    SqlStatement select(SelectPicture, { { ":id", pictureId } });
    if (!select.ok())
        return WriteOutcome::of(select);
    if (!select.query().next())
        return { true, QString(), 0 };
    // The path has to be read before the delete, since afterwards the row can no longer supply it.
    const QString copyPath = PictureRow::fromRecord(select.query().record()).copyPath;
    // No read lock may stay on the table the delete writes.
    select.query().finish();
    SqlStatement remove(DeletePicture, { { ":id", pictureId } });
    const WriteOutcome outcome = WriteOutcome::of(remove);
    // Runs after the delete, so that the row just removed no longer counts as one that names the
    // copy.
    if (outcome.ok && !keepCopy)
        CopyReferences::removeUnnamed(copyPath);
    return outcome;
}

}
