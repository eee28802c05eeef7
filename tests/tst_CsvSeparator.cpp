/*
 * Checks the --separator option of the CSV export: a semicolon is taken and used throughout the
 * list, and the values and the call in separatorRefused_data() are refused with status 2. Each run
 * is a child process working on a collection made in a fresh folder and closed before the program
 * starts.
 */
#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

using namespace CollectionFixture;
using namespace ProgramRun;

class tst_CsvSeparator : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<TempWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void semicolonsForGermanSpreadsheets();
    void separatorRefused_data();
    void separatorRefused();

private:
    std::unique_ptr<TempWorkDir> m_dir;
};

// Every text quoted, so a text holding the separator keeps its column;
// the count of photos is the one field that is no text.
void tst_CsvSeparator::semicolonsForGermanSpreadsheets()
{
    TestSupport::openFreshDatabase();
    // Place and original path both hold the chosen separator; split wrongly, they would shift the
    // columns after them.
    addPicture(addEntry(addSeries("BR 101", addGroup("Elektro")), "101 001", "Köln; Hbf", "=1+1", QDate(2011, 3, 7)),
        "./Data/Pictures/Folder001/a.jpg", "/fotos/a;b.jpg");
    TestSupport::closeDatabase();
    const Run run = ravo({ "--export-csv", "liste.csv", "--separator", ";" });
    QCOMPARE(run.status, 0);
    // value() gives an empty string where a line is missing, so a failed export ends in a failed
    // comparison and not in an access out of range below.
    const QStringList lines = QString::fromUtf8(TestSupport::readFile("liste.csv")).split("\r\n");
    QCOMPARE(lines.value(0),
        QString("\uFEFF\"Gruppe\";\"Baureihe\";\"Nummer\";\"Ort\";\"Datum\";\"Kommentar\";"
                "\"Fotos\";\"Originale\""));
    QCOMPARE(lines.value(1),
        QString("\"Elektro\";\"BR 101\";\"101 001\";\"Köln; Hbf\";\"2011-03-07\";\"=1+1\";1;\"/fotos/a;b.jpg\""));
}

void tst_CsvSeparator::separatorRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("tab") << QStringList { "--export-csv", "liste.csv", "--separator", "\t" };
    QTest::newRow("pipe") << QStringList { "--export-csv", "liste.csv", "--separator", "|" };
    QTest::newRow("two characters") << QStringList { "--export-csv", "liste.csv", "--separator", ";;" };
    QTest::newRow("empty") << QStringList { "--export-csv", "liste.csv", "--separator", "" };
    // The separator itself is fine here; it is refused because no export is asked for.
    QTest::newRow("without the export") << QStringList { "--check", "--separator", ";" };
}

void tst_CsvSeparator::separatorRefused()
{
    QFETCH(QStringList, arguments);
    TestSupport::openFreshDatabase();
    TestSupport::closeDatabase();
    const Run run = ravo(arguments);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("--separator"), qPrintable(run.err));
    // Refused before the list is opened for writing: not even an empty file may remain.
    QVERIFY(!QFileInfo::exists("liste.csv"));
}

QTEST_GUILESS_MAIN(tst_CsvSeparator)
#include "tst_CsvSeparator.moc"
