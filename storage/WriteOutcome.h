#pragma once

#include "storage/SqlStatement.h"

#include <QString>

// What a write tells the form that asked for it: whether it went through,
// the driver's text when it did not, and how many rows it changed (a
// guarded DELETE that goes through may change none).
struct WriteOutcome {
    bool ok = false;
    QString error;
    int rowsChanged = 0;
    // The new row's id, after an INSERT that went through.
    int insertedId = 0;

    static WriteOutcome of(SqlStatement& statement)
    {
        return { statement.ok(), statement.error(), statement.ok() ? statement.query().numRowsAffected() : 0 };
    }

    static WriteOutcome ofInsert(SqlStatement& statement)
    {
        WriteOutcome outcome = of(statement);
        if (outcome.ok)
            outcome.insertedId = statement.query().lastInsertId().toInt();
        return outcome;
    }
};
