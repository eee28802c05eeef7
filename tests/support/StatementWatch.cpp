#include "support/StatementWatch.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>

namespace {

// SQLite's statement trace, reached through the library that the toolkit's
// SQLite driver loaded, so that the tests need no SQLite headers of their own.
const unsigned TraceStatement = 0x01;
using TraceCallback = int (*)(unsigned, void*, void*, void*);
using TraceFunction = int (*)(void*, unsigned, TraceCallback, void*);

TraceFunction traceFunction()
{
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto function = reinterpret_cast<TraceFunction>(dlsym(library, "sqlite3_trace_v2"));
    dlclose(library);
    return function;
}

void* connectionHandle()
{
    const QVariant handle = QSqlDatabase::database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<void* const*>(handle.constData());
}

}

StatementWatch::StatementWatch(std::function<void(const QString& sql)> seen)
    : m_seen(std::move(seen))
{
    const TraceFunction trace = traceFunction();
    void* connection = connectionHandle();
    if (trace && connection && trace(connection, TraceStatement, &StatementWatch::traced, this) == 0)
        m_connection = connection;
}

StatementWatch::~StatementWatch()
{
    if (const TraceFunction trace = traceFunction(); trace && m_connection)
        trace(m_connection, 0, nullptr, nullptr);
}

int StatementWatch::traced(unsigned, void* context, void*, void* sql)
{
    static_cast<StatementWatch*>(context)->m_seen(QString::fromUtf8(static_cast<const char*>(sql)));
    return 0;
}
