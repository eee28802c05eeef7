/*
 * Turns what a user typed into the list of numbers to add, or into a refusal text with no numbers.
 * A range is split around the last digit run of both ends and counted up, while a list is taken
 * line by line. skipKnown() then thins the accepted numbers by their reduced form, and may leave
 * none without setting a refusal.
 */
#include "storage/FleetInput.h"

#include "storage/NumberKey.h"

#include <QLocale>
#include <QObject>
#include <QRegularExpression>

namespace {

// A number split around its last run of digits.
struct CountedPart {
    QString before;
    QString digits;
    QString after;
    bool found = false;
};

CountedPart lastDigits(const QString& number)
{
    // The lazy head and the digit-free tail leave the whole last run to the middle group: "218
    // 001-4" splits into "218 001-", "4" and an empty tail.
    static const QRegularExpression lastRun("^(.*?)(\\d+)(\\D*)$");
    const QRegularExpressionMatch match = lastRun.match(number);
    if (!match.hasMatch())
        return {};
    return { match.captured(1), match.captured(2), match.captured(3), true };
}

QString tooLong(const QString& number)
{
    return QObject::tr("„%1“ ist länger als %2 Zeichen.").arg(number).arg(FleetInput::MaximumLength);
}

FleetInput refused(const QString& why)
{
    return { {}, why };
}

}

FleetInput FleetInput::range(const QString& first, const QString& last)
{
    const CountedPart from = lastDigits(first.trimmed());
    const CountedPart to = lastDigits(last.trimmed());
    if (!from.found || !to.found)
        return refused(QObject::tr("Erste und letzte Nummer brauchen beide Ziffern, die gezählt werden."));
    if (from.before != to.before || from.after != to.after)
        return refused(QObject::tr("„%1“ und „%2“ unterscheiden sich nicht nur in der letzten Ziffernfolge.")
                           .arg(first.trimmed(), last.trimmed()));
    bool fromOk = false;
    bool toOk = false;
    // Digits too many for a qlonglong clear their flag, and the range is refused below.
    const qlonglong low = qMin(from.digits.toLongLong(&fromOk), to.digits.toLongLong(&toOk));
    const qlonglong high = qMax(from.digits.toLongLong(), to.digits.toLongLong());
    if (!fromOk || !toOk || high - low + 1 > MaximumRange)
        return refused(QObject::tr("Ein Bereich umfasst höchstens %1 Nummern; „%2“ bis „%3“ sind mehr.")
                           .arg(QLocale(QLocale::German).toString(MaximumRange), first.trimmed(), last.trimmed()));
    FleetInput input;
    // The first number sets the width, which pads but never cuts: "098" to "101" gives 098, 099,
    // 100, 101.
    const int width = int(from.digits.size());
    for (qlonglong n = low; n <= high; ++n)
        input.numbers.append(from.before + QString::number(n).rightJustified(width, '0') + from.after);
    // Lengths never shrink while counting up, so checking the last number covers the range.
    if (input.numbers.constLast().size() > MaximumLength)
        return refused(tooLong(input.numbers.constLast()));
    return input;
}

FleetInput FleetInput::list(const QString& text)
{
    FleetInput input;
    for (const QString& line : text.split('\n')) {
        const QString number = line.trimmed();
        if (number.size() > MaximumLength)
            return refused(tooLong(number));
        if (!number.isEmpty())
            input.numbers.append(number);
    }
    if (input.numbers.isEmpty())
        input.refusal = QObject::tr("Bitte mindestens eine Nummer eingeben, eine je Zeile.");
    return input;
}

int FleetInput::skipKnown(QSet<QString> knownKeys)
{
    QStringList fresh;
    for (const QString& number : std::as_const(numbers)) {
        const QString key = NumberKey::reduce(number);
        if (!knownKeys.contains(key))
            fresh.append(number);
        // Adding each key also catches repeats within the input, where the first spelling stays.
        knownKeys.insert(key);
    }
    const int skipped = int(numbers.size() - fresh.size());
    numbers = fresh;
    return skipped;
}
