#pragma once

#include <QString>
#include <QTextStream>

// The care jobs as the command line starts them, on the collection below the
// working directory: each opens it (and takes its lock where it writes), runs
// its job, reports on standard output and its failures on standard error, and
// answers the exit status.
namespace CareJobs {

// 0 for success and a clean result, 1 for problems found, no number found
// or a failed action, 2 for a wrong call.
enum Status { Success = 0, Problems = 1, UsageError = 2 };

QTextStream& out();
QTextStream& err();

int check(bool json);
int repair();
int backup(const QString& targetDir);
int restore(const QString& backup);
int relink(const QString& oldFolder, const QString& newFolder, bool apply);
int exportCsv(const QString& fileName, const QString& separator);
int exportHtml(const QString& dir);
// The one job that may begin a collection, with apply.
int importCsv(const QString& fileName, bool apply);
int find(const QString& typed, bool json);
int fleet(bool json);
int stats(bool json);

}
