#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QVariant>

// The rule for a stored seen date: a text of ten characters that is an ISO
// date. Another program may have left NULL, an empty text or anything else,
// and the window keeps such a value until the user sets a date.
namespace SeenDate {

// Invalid when the stored value is no date by that rule.
QDate parsed(const QVariant& stored);
// The same for the stored text as SQLite hands it over (UTF-8).
QDate parsed(QByteArrayView stored);
bool isValid(const QVariant& stored);

}
