#include "storage/SqliteHandle.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace SqliteHandle {

sqlite3* of(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void keepNoMemoryCount()
{
    // Refused once SQLite is in use; the count then stays as it was.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

}
