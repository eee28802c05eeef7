#pragma once

#include <QString>

// What to do about a database that is damaged or cannot be read to its
// end: the newest snapshots in Data/Sicherung with their dates and the
// command that puts one back, for the reports of --check and --repair.
namespace RestoreAdvice {

QString text();
// path as a shell takes it, in single quotes when it holds more than
// letters, digits and . / _ - + : ,
QString shellQuoted(const QString& path);

}
