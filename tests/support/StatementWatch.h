#pragma once

#include <QString>

#include <functional>

// Calls a function with the text of every statement the default database
// connection runs, bound values in place, while the watch lives: a test's
// way to act at a given point in the middle of an operation that runs no
// event loop.
class StatementWatch {
public:
    explicit StatementWatch(std::function<void(const QString& sql)> seen);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // False when the connection's SQLite library could not be reached.
    bool active() const { return m_connection != nullptr; }

private:
    static int traced(unsigned kind, void* context, void* statement, void* sql);

    std::function<void(const QString&)> m_seen;
    void* m_connection = nullptr;
};
