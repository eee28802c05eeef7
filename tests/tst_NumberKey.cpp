/*
 * Checks how a number is reduced to a comparable key and how typed text is matched against such
 * keys. Both halves are table-driven: Qt Test calls the function ending in _data first, then runs
 * its namesake once per row, which fetches the columns by name. The match test sends each number
 * through reduce() before the pattern sees it, so its results rest on both.
 */
#include "storage/NumberKey.h"

#include <QtTest>

class tst_NumberKey : public QObject {
    Q_OBJECT

private slots:
    void reduce_data();
    void reduce();
    void matches_data();
    void matches();
};

// Letters and digits stay, in lower case and also outside ASCII; blanks, hyphens, dots, slashes
// and apostrophes go. Text made of signs alone gives an empty key.
void tst_NumberKey::reduce_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("key");
    QTest::newRow("blanks") << "460 001" << "460001";
    QTest::newRow("check digit") << "460 001-5" << "4600015";
    QTest::newRow("letters") << "E 10 228" << "e10228";
    QTest::newRow("dots and slashes") << "Re 4/4.11 161" << "re4411161";
    QTest::newRow("unicode letters") << "Ae 6/6 Ä-11" << "ae66ä11";
    QTest::newRow("apostrophe") << "Ce 6/8'' 14305" << "ce6814305";
    QTest::newRow("only signs") << " - / . " << "";
}

void tst_NumberKey::reduce()
{
    QFETCH(QString, number);
    QFETCH(QString, key);
    QCOMPARE(NumberKey::reduce(number), key);
}

// Without a star or question mark the typed text has to start the number; with one it has to cover
// the whole number. So 4600 finds 460001, while 110 2? asks for five signs and misses the six of
// 110228.
void tst_NumberKey::matches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("match");
    QTest::newRow("prefix") << "4600" << "460 001" << true;
    QTest::newRow("prefix with blank") << "460 0" << "460 001-5" << true;
    QTest::newRow("prefix with hyphen") << "460-0" << "460 001" << true;
    QTest::newRow("prefix is not a middle") << "600" << "460 001" << false;
    QTest::newRow("letters ignore case") << "e10" << "E 10 228" << true;
    QTest::newRow("star at the start") << "*228" << "E 10 228" << true;
    QTest::newRow("star at the start, other") << "*228" << "110 228" << true;
    QTest::newRow("star needs the whole number") << "*228" << "110 2281" << false;
    QTest::newRow("star in the middle") << "46*5" << "460 001-5" << true;
    QTest::newRow("star at the end") << "110*" << "110 228" << true;
    QTest::newRow("question mark is one sign") << "110 22?" << "110 228" << true;
    QTest::newRow("question mark is not two") << "110 2?" << "110 228" << false;
    QTest::newRow("stars keep their runs' order") << "4*0*1" << "460 001" << true;
    QTest::newRow("stars keep their runs' order, reversed") << "4*1*0" << "460 001" << false;
    // The key 46001 holds a single 01, and each run needs signs of its own; 460101 in the next row
    // has two.
    QTest::newRow("runs between stars do not overlap") << "*01*01" << "460 01" << false;
    QTest::newRow("runs between stars, twice") << "*01*01" << "4601 01" << true;
    QTest::newRow("star alone") << "*" << "460 001" << true;
    QTest::newRow("two stars") << "46**1" << "460 001" << true;
    QTest::newRow("question mark at the start") << "?60*" << "460 001" << true;
    QTest::newRow("question mark, then the start") << "4?0*" << "450 001" << true;
    QTest::newRow("question mark alone, one sign") << "?" << "4" << true;
    QTest::newRow("question mark alone, two signs") << "?" << "46" << false;
    QTest::newRow("head and tail do not overlap") << "46*60" << "460" << false;
    QTest::newRow("apostrophe typed") << "ce6/8''" << "Ce 6/8'' 14305" << true;
    // Percent and underscore are dropped like other signs: 46% becomes the prefix 46, but 4_0
    // becomes 40, which does not start 460001.
    QTest::newRow("percent is no wildcard") << "46%" << "460 001" << true;
    QTest::newRow("percent is no wildcard, either way") << "%1" << "460 001" << false;
    QTest::newRow("underscore is no wildcard") << "4_0" << "460 001" << false;
    QTest::newRow("nothing typed") << "" << "460 001" << false;
    QTest::newRow("only signs typed") << " - " << "460 001" << false;
    QTest::newRow("unicode") << "ä" << "Ä 1" << true;
}

void tst_NumberKey::matches()
{
    QFETCH(QString, typed);
    QFETCH(QString, number);
    QFETCH(bool, match);
    QCOMPARE(NumberKey::Pattern(typed).matches(NumberKey::reduce(number)), match);
}

QTEST_GUILESS_MAIN(tst_NumberKey)
#include "tst_NumberKey.moc"
