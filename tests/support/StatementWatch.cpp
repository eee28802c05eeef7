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
using ExpandFunction = char* (*)(void*);
using FreeFunction = void (*)(void*);

template <typename Function> Function sqliteFunction(const char* name)
{
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto function = reinterpret_cast<Function>(dlsym(library, name));
    dlclose(library);
    return function;
}

TraceFunction traceFunction()
{
    return sqliteFunction<TraceFunction>("sqlite3_trace_v2");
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

// The text with its bound values in place of the markers, as it ran; the
// text as prepared where SQLite cannot expand it.
int StatementWatch::traced(unsigned, void* context, void* statement, void* sql)
{
    static const auto expand = sqliteFunction<ExpandFunction>("sqlite3_expanded_sql");
    static const auto release = sqliteFunction<FreeFunction>("sqlite3_free");
    char* expanded = expand && release ? expand(statement) : nullptr;
    const QString text = QString::fromUtf8(expanded ? expanded : static_cast<const char*>(sql));
    if (expanded)
        release(expanded);
    static_cast<StatementWatch*>(context)->m_seen(text);
    return 0;
}
