#pragma once

#include "storage/WriteOutcome.h"

#include <QString>

// The writes of table locomotive, made by the group form.
namespace GroupStore {

// The longest group or series name that is stored, in UTF-16 units.
inline constexpr int NameLength = 38;

// The new group's id is the outcome's insertedId.
WriteOutcome insertGroup(const QString& name, const QString& pictPath);
WriteOutcome updateGroupPicture(int groupId, const QString& pictPath);
// Changes no row while a series still names the group.
WriteOutcome removeGroup(int groupId);

}
