#include "storage/GroupStore.h"

namespace {

const char* InsertGroup = "INSERT INTO locomotive (name, pictPath) VALUES (:nam, :pict) ";
const char* UpdateGroupPicture = "UPDATE locomotive SET pictPath = :pict WHERE id = :id";
// Guarded as well: a count that failed (the file locked by another program)
// reads as no series, and the group must not go while series name it.
const char* DeleteGroup
    = "DELETE FROM locomotive WHERE id = :id AND NOT EXISTS (SELECT 1 FROM loc_model WHERE locid = :id)";

}

namespace GroupStore {

WriteOutcome insertGroup(const QString& name, const QString& pictPath)
{
    SqlStatement statement(InsertGroup, { { ":nam", name }, { ":pict", pictPath } });
    return WriteOutcome::ofInsert(statement);
}

WriteOutcome updateGroupPicture(int groupId, const QString& pictPath)
{
    SqlStatement statement(UpdateGroupPicture, { { ":pict", pictPath }, { ":id", groupId } });
    return WriteOutcome::of(statement);
}

WriteOutcome removeGroup(int groupId)
{
    SqlStatement statement(DeleteGroup, { { ":id", groupId } });
    return WriteOutcome::of(statement);
}

}
