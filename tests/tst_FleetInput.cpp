/*
 * Checks how typed ranges and pasted lists become fleet numbers. FleetInput::range() and
 * FleetInput::list() give back either numbers or a refusal text, and the tests check that the
 * other one is empty. skipKnown() then works on an accepted input: it drops what the fleet has
 * already and returns how many were dropped. No database is involved, so the tests need no setup
 * and do not depend on one another.
 */
#include "storage/FleetInput.h"

#include <QtTest>

// The numbers a user gives to a fleet: ranges and pasted lists, and the
// numbers left out because the fleet has them already.
class tst_FleetInput : public QObject {
    Q_OBJECT

private slots:
    void rangeCountsTheLastRunOfDigits_data();
    void rangeCountsTheLastRunOfDigits();
    void rangeIsRefused_data();
    void rangeIsRefused();
    void listTakesOneNumberPerLine();
    void listIsRefused_data();
    void listIsRefused();
    void knownNumbersAreSkippedAndCounted();
};

void tst_FleetInput::rangeCountsTheLastRunOfDigits_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("count");
    // Holds the first, the second and the last number expected, enough to show the start, the step
    // and the end of a long range.
    QTest::addColumn<QStringList>("ends");

    QTest::newRow("width kept") << "460 001"
                                << "460 119" << 119 << QStringList({ "460 001", "460 002", "460 119" });
    // From 098 to 102 the numbers keep three digits, so the step from 099 to 100 neither drops a
    // zero nor adds one.
    QTest::newRow("width kept across a new digit")
        << "E 10 098"
        << "E 10 102" << 5 << QStringList({ "E 10 098", "E 10 099", "E 10 102" });
    // Without leading zeros the width grows with the value: 8, 9, 10, 11.
    QTest::newRow("no leading zeros") << "BR 8"
                                      << "BR 11" << 4 << QStringList({ "BR 8", "BR 9", "BR 11" });
    // Digits occur three times here, but counting happens in the last run, 11401 to 11403. "Ae 6/6
    // " before it and "a" after it are fixed text.
    QTest::newRow("text after the digits kept")
        << "Ae 6/6 11401a"
        << "Ae 6/6 11403a" << 3 << QStringList({ "Ae 6/6 11401a", "Ae 6/6 11402a", "Ae 6/6 11403a" });
    QTest::newRow("backwards gives the same numbers")
        << "460 119"
        << "460 001" << 119 << QStringList({ "460 001", "460 002", "460 119" });
    QTest::newRow("one number") << "151 033"
                                << "151 033" << 1 << QStringList({ "151 033", "151 033", "151 033" });
    QTest::newRow("blanks around are dropped") << "  460 001 "
                                               << " 460 003" << 3 << QStringList({ "460 001", "460 002", "460 003" });
    // The limit itself is still allowed. The first number sets a width of four digits, and 10000
    // outgrows it.
    QTest::newRow("exactly 10,000") << "0001"
                                    << "10000" << 10000 << QStringList({ "0001", "0002", "10000" });
}

void tst_FleetInput::rangeCountsTheLastRunOfDigits()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, count);
    QFETCH(QStringList, ends);
    const FleetInput input = FleetInput::range(first, last);
    QVERIFY2(input.refusal.isEmpty(), qPrintable(input.refusal));
    QCOMPARE(input.numbers.size(), count);
    // A range of one number has no second, so the first stands in for it; that is why the row for
    // 151 033 lists it three times.
    QCOMPARE(
        QStringList({ input.numbers.first(), input.numbers.value(1, input.numbers.first()), input.numbers.last() }),
        ends);
    // As many distinct numbers as numbers in all: the range repeats none.
    QCOMPARE(QSet<QString>(input.numbers.begin(), input.numbers.end()).size(), count);
}

void tst_FleetInput::rangeIsRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("says");

    // 1 to 10001 are 10,001 numbers, one above the limit.
    QTest::newRow("more than 10,000") << "1"
                                      << "10001"
                                      << "höchstens 10.000 Nummern";
    QTest::newRow("far more, backwards") << "460 999999"
                                         << "460 000001"
                                         << "höchstens 10.000 Nummern";
    // Twenty nines do not fit into 64 bits. The answer has to be the same refusal as for other
    // long ranges, not a count from an overflowed value.
    QTest::newRow("digits beyond any count") << "1"
                                             << "99999999999999999999"
                                             << "höchstens 10.000 Nummern";
    QTest::newRow("other text before") << "460 001"
                                       << "465 119"
                                       << "nicht nur in der letzten Ziffernfolge";
    QTest::newRow("other text after") << "11401a"
                                      << "11403b"
                                      << "nicht nur in der letzten Ziffernfolge";
    QTest::newRow("no digits") << "Krokodil"
                               << "Krokodil"
                               << "Ziffern";
    QTest::newRow("last empty") << "460 001"
                                << ""
                                << "Ziffern";
    // The range has 999 numbers, well within the limit, but a number such as "Re 460 Lötschberg
    // 001" is 21 characters long.
    QTest::newRow("longer than a number may be") << "Re 460 Lötschberg 001"
                                                 << "Re 460 Lötschberg 999"
                                                 << "länger als 20 Zeichen";
}

void tst_FleetInput::rangeIsRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, says);
    const FleetInput input = FleetInput::range(first, last);
    QVERIFY(input.numbers.isEmpty());
    QVERIFY2(input.refusal.contains(says), qPrintable(input.refusal));
}

void tst_FleetInput::listTakesOneNumberPerLine()
{
    // Covers Windows line ends, an empty line, a line with just a tab, and blanks around a number.
    // The hyphen in "460-002" stays: the spelling is kept as typed.
    const FleetInput input = FleetInput::list("460 001\r\n\n   460-002  \n\t\nE 10 228\n");
    QVERIFY(input.refusal.isEmpty());
    QCOMPARE(input.numbers, QStringList({ "460 001", "460-002", "E 10 228" }));
}

void tst_FleetInput::listIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    QTest::newRow("nothing") << ""
                             << "mindestens eine Nummer";
    QTest::newRow("blank lines only") << " \n\n\t\n"
                                      << "mindestens eine Nummer";
    // The second line has 21 digits. It refuses the whole list, so the good 460 001 before it is
    // not taken either.
    QTest::newRow("one line too long") << "460 001\n123456789012345678901\n"
                                       << "länger als 20 Zeichen";
}

void tst_FleetInput::listIsRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, says);
    const FleetInput input = FleetInput::list(text);
    QVERIFY(input.numbers.isEmpty());
    QVERIFY2(input.refusal.contains(says), qPrintable(input.refusal));
}

// Known means reduced alike: "460-001" is the fleet's "460 001". A number
// given twice counts once.
void tst_FleetInput::knownNumbersAreSkippedAndCounted()
{
    FleetInput input = FleetInput::list("460-001\n460 002\n460 003\n460.002\n460 004");
    // Known numbers are passed in reduced form. Skipped are "460-001" and "460 004", which are
    // known, and "460.002", which repeats 460 002, so three in all. The first spelling of a
    // repeated number is the one kept.
    QCOMPARE(input.skipKnown({ "460001", "460004" }), 3);
    QCOMPARE(input.numbers, QStringList({ "460 002", "460 003" }));
}

QTEST_GUILESS_MAIN(tst_FleetInput)
#include "tst_FleetInput.moc"
