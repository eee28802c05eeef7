/*
 * Begins, runs the callback, then commits or rolls back; a failed begin returns without calling
 * the writes.
 */
#include "storage/WriteTransaction.h"

#include <QSqlDatabase>
#include <QSqlError>

WriteOutcome writeTransaction(const std::function<WriteOutcome()>& writes)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return { false, db.lastError().text() };
    WriteOutcome outcome = writes();
    if (outcome.ok && db.commit())
        return outcome;
    // Taken before rollback(), which could replace the commit's error.
    if (outcome.ok)
        outcome = { false, db.lastError().text() };
    db.rollback();
    return outcome;
}
