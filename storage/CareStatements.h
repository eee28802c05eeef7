/*
 * Holds SQL texts as constants and runs nothing itself. The joins climb from loc_picture by
 * locpictureid to loc_seen, by locseenid to loc_model and by locid to locomotive. Code that reads
 * results by position depends on the column order of the select lists.
 */
#pragma once

// The statements of the care jobs (care/), kept with the rest of the program's
// SQL. Each job has a namespace of its own; what a row or the user gives is
// always bound, never part of a text.
namespace CareStatements {

inline const char* Integrity = "PRAGMA integrity_check";

namespace Check {
// Needs loc_seen as e and supplies m and g, which SelectPictures and SelectDates name without
// joining them. Both hold a %1 for such joins and are not valid SQL until it is replaced.
inline const char* EntryJoins = "LEFT JOIN loc_model m ON m.id = e.locseenid LEFT JOIN locomotive g ON g.id = m.locid";
inline const char* SelectPictures
    = "SELECT p.id, p.pictAuxPath, p.pictOrigPath, g.name, m.modelname, e.nummer, "
      "e.locseendate, e.ort FROM loc_picture p LEFT JOIN loc_seen e ON e.id = p.locpictureid "
      "%1 ORDER BY p.id";
inline const char* SelectGroupPictures = "SELECT id, pictPath, name FROM locomotive ORDER BY id";
inline const char* SelectDates = "SELECT e.id, e.locseendate, e.startdate, g.name, m.modelname, e.nummer, e.ort "
                                 "FROM loc_seen e %1 ORDER BY e.id";
inline const char* SelectSettings = "SELECT id, category, name, value FROM settings ORDER BY id";
// The left join yields a NULL s.id where no entry matches, and WHERE keeps just those rows. A NULL
// locpictureid matches nothing, so it is reported too. The next two statements apply the same
// pattern further up.
inline const char* DanglingPictures = "SELECT p.id, p.pictAuxPath, p.locpictureid FROM loc_picture p "
                                      "LEFT JOIN loc_seen s ON s.id = p.locpictureid WHERE s.id IS NULL ORDER BY p.id";
inline const char* DanglingEntries = "SELECT e.id, e.locseenid, e.nummer, e.locseendate, e.ort FROM loc_seen e "
                                     "LEFT JOIN loc_model m ON m.id = e.locseenid WHERE m.id IS NULL ORDER BY e.id";
inline const char* DanglingSeries = "SELECT m.id, m.locid, m.modelname FROM loc_model m "
                                    "LEFT JOIN locomotive g ON g.id = m.locid WHERE g.id IS NULL ORDER BY m.id";
inline const char* SelectCopyPaths = "SELECT pictAuxPath FROM loc_picture";
inline const char* SelectGroupCopyPaths = "SELECT pictPath FROM locomotive";
}

namespace Backup {
// UNION drops duplicates, so a path named by several rows or by both tables comes out once.
inline const char* SelectNamedCopies = "SELECT pictAuxPath FROM loc_picture UNION SELECT pictPath FROM locomotive";
}

namespace Repair {
inline const char* SelectOriginal = "SELECT pictOrigPath, pictHeight, pictWidth FROM loc_picture WHERE id = :id";
inline const char* UpdateSize = "UPDATE loc_picture SET pictHeight = :height, pictWidth = :width WHERE id = :id";
inline const char* UpdateSetting = "UPDATE settings SET value = :value WHERE id = :id";
}

namespace Listing {
// Entries without a series or group stay in the result with NULL columns. Sorting by id after each
// name keeps two groups or series of the same name from mixing their rows.
inline const char* SelectEntries = "SELECT e.id, g.id, m.id, g.name, m.modelname, e.nummer, e.ort, e.kommentar, "
                                   "e.locseendate FROM loc_seen e LEFT JOIN loc_model m ON m.id = e.locseenid "
                                   "LEFT JOIN locomotive g ON g.id = m.locid "
                                   "ORDER BY g.name, g.id, m.modelname, m.id, e.locseendate, e.id";
inline const char* SelectPictures = "SELECT id, locpictureid, pictAuxPath, pictOrigPath FROM loc_picture ORDER BY id";
inline const char* SelectGroups = "SELECT id, name, pictPath FROM locomotive ORDER BY name, id";
inline const char* SelectSeries = "SELECT id, locid, modelname FROM loc_model ORDER BY modelname, id";
}

namespace Relink {
inline const char* SelectOriginals
    = "SELECT p.id, p.pictOrigPath, g.name, m.modelname, e.nummer, e.locseendate "
      "FROM loc_picture p LEFT JOIN loc_seen e ON e.id = p.locpictureid "
      "LEFT JOIN loc_model m ON m.id = e.locseenid LEFT JOIN locomotive g ON g.id = m.locid "
      "ORDER BY p.id";
// With the old path in the condition, a row changed since it was read matches nothing and keeps
// its newer value.
inline const char* UpdateOriginal
    = "UPDATE loc_picture SET pictOrigPath = :path WHERE id = :id AND pictOrigPath = :old";
}

}
