#pragma once

#include "storage/WriteOutcome.h"

#include <functional>

// Runs writes on the default connection in one transaction: committed when
// they went through, rolled back otherwise, so that they land together or
// not at all. The outcome is that of the writes, or the driver's text of a
// transaction that could not begin or commit.
WriteOutcome writeTransaction(const std::function<WriteOutcome()>& writes);
