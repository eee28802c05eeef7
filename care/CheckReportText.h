#pragma once

#include "care/CollectionCheck.h"

#include <QString>

// The text --check prints: first the verdict on the database and the one
// on the collection, then kind by kind what was found, named as the window
// shows it (or by its file), and what --repair does or the user can do.
namespace CheckReportText {

QString of(const CheckReport& report);
// SQLite's own text, indented: its first lines and how many more there are.
QString shortened(const QString& sqliteText);

}
