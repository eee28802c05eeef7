/*
 * Numbers the changes a process makes, logs them and kills the process at a chosen number. SQLite
 * calls traceStatement as a statement starts; if the statement changes data, its text goes to
 * step(), which other code can also call for its own kinds of step. Nothing counts until arm()
 * sets the flag. start() has to run before that and before other threads, because the kill point
 * and working directory are plain variables, while the flag and counter are atomic.
 */
#include "StepCounter.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_armed { false };
std::atomic<int> g_steps { 0 };
int g_killPoint = 0;
// Set once in start(), before any other thread exists; read-only after.
std::string* g_workDir = nullptr;

// Straight to the kernel: the log must neither pass the interposed write()
// nor wait in a stdio buffer that SIGKILL would throw away.
void writeLine(const std::string& line)
{
    // Text and newline go out in one buffer, so a line is normally a single write. The loop
    // resumes after a partial write, and an error drops the rest silently.
    const std::string text = line + '\n';
    size_t done = 0;
    while (done < text.size()) {
        const long n = syscall(SYS_write, 1, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

bool startsWithWord(const char* sql, const char* word)
{
    while (*sql == ' ' || *sql == '\n' || *sql == '\t')
        ++sql;
    return strncasecmp(sql, word, strlen(word)) == 0;
}

// Plain reads change nothing on disk: a kill there equals a kill at the
// step before. Transaction control counts, though the library calls it
// read-only.
bool changesData(sqlite3_stmt* statement, const char* sql)
{
    if (!sqlite3_stmt_readonly(statement))
        return true;
    for (const char* word : { "BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE" })
        if (startsWithWord(sql, word))
            return true;
    return false;
}

int traceStatement(unsigned, void*, void* statementPointer, void* sqlPointer)
{
    auto* statement = static_cast<sqlite3_stmt*>(statementPointer);
    const char* sql = static_cast<const char*>(sqlPointer);
    if (!g_armed || !changesData(statement, sql))
        return 0;
    // The expanded text shows bound values in place of placeholders. It can be null, for instance
    // when memory runs out, so the raw SQL stands in; the buffer is SQLite's and needs
    // sqlite3_free.
    char* expanded = sqlite3_expanded_sql(statement);
    std::string text = expanded ? expanded : sql;
    sqlite3_free(expanded);
    // A log entry is one line, so a multi-line statement is flattened.
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    StepCounter::step("sql", text);
    return 0;
}

int traceNewConnection(sqlite3* connection, const char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, traceStatement, nullptr);
    return SQLITE_OK;
}

void removeDotSegments(std::string& path)
{
    while (path.compare(0, 2, "./") == 0)
        path.erase(0, 2);
    // Erasing two characters keeps one slash: "Data/./a" becomes "Data/a".
    for (size_t at; (at = path.find("/./")) != std::string::npos;)
        path.erase(at, 2);
    for (size_t at; (at = path.find("//")) != std::string::npos;)
        path.erase(at, 1);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

}

namespace StepCounter {

void start(int killPoint)
{
    g_killPoint = killPoint;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer))
        g_workDir = new std::string(std::string(buffer) + '/');
}

bool watchStatements()
{
    const QVariant handle = QSqlDatabase::database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    return sqlite3_trace_v2(
               *static_cast<sqlite3* const*>(handle.constData()), SQLITE_TRACE_STMT, traceStatement, nullptr)
        == SQLITE_OK;
}

void watchEveryConnection()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceNewConnection));
}

void arm()
{
    g_armed = true;
}

void disarm()
{
    g_armed = false;
}

bool armed()
{
    return g_armed;
}

int steps()
{
    return g_steps;
}

void step(const char* kind, const std::string& detail)
{
    if (!g_armed)
        return;
    // The local copy keeps this thread's own number if another thread counts meanwhile. Logging
    // precedes the kill, so the fatal step is still the last line. Numbers start at 1, so kill
    // point 0 never matches.
    const int n = ++g_steps;
    writeLine("S " + std::to_string(n) + ' ' + kind + ' ' + detail);
    if (n == g_killPoint)
        kill(getpid(), SIGKILL);
}

void say(const std::string& line)
{
    writeLine(line);
}

bool tracking()
{
    return g_workDir != nullptr;
}

std::string dataPath(const char* path)
{
    if (!g_workDir || !path)
        return std::string();
    std::string relative = path;
    if (relative.compare(0, g_workDir->size(), *g_workDir) == 0)
        relative.erase(0, g_workDir->size());
    else if (!relative.empty() && relative.front() == '/')
        return std::string();
    removeDotSegments(relative);
    // "Data" and "Data/a.jpg" pass, but "Database" fails on its fifth character.
    if (relative.compare(0, 4, "Data") != 0 || (relative.size() > 4 && relative[4] != '/'))
        return std::string();
    return relative;
}

}
