#pragma once

#include "storage/SightedNumbers.h"

#include <QByteArray>
#include <QList>
#include <QString>

// --find: the number search's rows without a window, every one of them,
// in the dialog's order, as aligned columns or as one JSON object.
class NumberFind {
public:
    explicit NumberFind(const QString& typed);

    // False when the numbers could not be read; error then holds the
    // driver's text.
    bool run(QString* error);
    bool found() const { return !m_numbers.isEmpty(); }

    QString text() const;
    QByteArray json() const;

private:
    QString m_typed;
    QList<SightedNumber> m_numbers;
};
