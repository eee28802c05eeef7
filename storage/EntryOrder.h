#pragma once

#include <QString>

// The orders in which a series' entries are listed. The latest-first order
// by number puts a number's latest sighting first, for listings that show
// each number once.
enum class EntryOrder { ByDate, ByNumber, ByNumberLatestFirst, ByPlace };

// The ORDER BY clause of order, as the listing statements use it.
QString entryOrderClause(EntryOrder order);
