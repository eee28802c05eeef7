#pragma once

#include "storage/EntryRows.h"
#include "storage/WriteOutcome.h"

// The writes of table loc_picture, made by the picture and entry forms.
namespace PictureStore {

// Every field of picture but its id; the new row's id is the outcome's
// insertedId.
WriteOutcome insertPicture(const PictureRow& picture);
// Deletes the row and, unless keepCopy, its copy once no other row names
// it. A row that is not there changes nothing and is no failure; when the
// row cannot be read or deleted, the copy stays.
WriteOutcome removePicture(int pictureId, bool keepCopy);

}
