#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The numbers a user gives to add to a fleet: a range from a first to a
// last number, or a pasted list. refusal says why nothing can be added.
struct FleetInput {
    QStringList numbers;
    QString refusal;

    static constexpr int MaximumRange = 10000;
    static constexpr int MaximumLength = 20;

    // The last run of digits counts up from first to last (or down, the
    // same numbers), its width kept; the text around it must be the same.
    static FleetInput range(const QString& first, const QString& last);
    // One number per line; blank lines are left out.
    static FleetInput list(const QString& text);

    // Leaves out the numbers whose reduced form is known, or came earlier
    // in the input; answers how many were left out.
    int skipKnown(QSet<QString> knownKeys);
};
