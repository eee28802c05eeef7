/*
 * Feeds one table of stored date texts to both overloads of SeenDate::parsed, the one for raw
 * bytes and the one for a QVariant, and holds each to the same expected QDate. An invalid QDate()
 * is the expected result for a refused text, and two invalid dates compare equal.
 */
#include "storage/SeenDate.h"

#include <QtTest>

// The byte reading walks the common form itself; it must agree with the
// reading of the stored value on every text, valid or not.
class tst_SeenDate : public QObject {
    Q_OBJECT

private slots:
    void bytesAgreeWithValue_data();
    void bytesAgreeWithValue();
};

void tst_SeenDate::bytesAgreeWithValue_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QDate>("date");
    QTest::newRow("valid") << QByteArray("2004-07-15") << QDate(2004, 7, 15);
    QTest::newRow("leap day") << QByteArray("2004-02-29") << QDate(2004, 2, 29);
    QTest::newRow("no leap day") << QByteArray("2001-02-29") << QDate();
    QTest::newRow("day 30 of february") << QByteArray("2001-02-30") << QDate();
    QTest::newRow("month 13") << QByteArray("2001-13-01") << QDate();
    QTest::newRow("year zero") << QByteArray("0000-01-01") << QDate();
    QTest::newRow("empty") << QByteArray() << QDate();
    QTest::newRow("nine bytes") << QByteArray("2001-01-1") << QDate();
    QTest::newRow("eleven bytes") << QByteArray("2001-01-011") << QDate();
    // Ten bytes like a valid text, so the length alone does not refuse it; the second dash sits
    // one place too early.
    QTest::newRow("short month") << QByteArray("2001-1-011") << QDate();
    QTest::newRow("signed year") << QByteArray("+001-01-01") << QDate();
    QTest::newRow("german form") << QByteArray("15.07.2004") << QDate();
    QTest::newRow("non-ascii digit") << QByteArray("2004-07-1\xc2") << QDate();
}

void tst_SeenDate::bytesAgreeWithValue()
{
    QFETCH(QByteArray, stored);
    QFETCH(QDate, date);
    QCOMPARE(SeenDate::parsed(QByteArrayView(stored)), date);
    // fromUtf8 turns the lone \xc2 into the replacement character, so this side meets a non-digit
    // too.
    QCOMPARE(SeenDate::parsed(QVariant(QString::fromUtf8(stored))), date);
}

QTEST_APPLESS_MAIN(tst_SeenDate)
#include "tst_SeenDate.moc"
