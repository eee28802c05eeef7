/*
 * Runs --import-csv as a child process against a collection folder and judges it by exit status,
 * German messages, the files in the folder and a fresh --export-csv. The lists are written beside
 * that folder and handed over by absolute path, because the child works inside it. Without --apply
 * the import only reports what it would make; with it, it writes. exported() turns the resulting
 * collection back into bytes, so that input and result can be compared in one form, and
 * filesBelow() takes snapshots where nothing may have changed.
 */
#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include "storage/CollectionLock.h"

#include <QCryptographicHash>
#include <QDirIterator>

using namespace ProgramRun;

namespace {

// The column order the tests index by: 4 is Datum, 5 Kommentar, 6 Fotos. csv() puts it first and
// also compares rows with it to know the header.
const QStringList Header = { "Gruppe", "Baureihe", "Nummer", "Ort", "Datum", "Kommentar", "Fotos", "Originale" };

// Inner quotes are doubled, so the text a"b becomes "a""b". The copy is needed because replace()
// changes the string it is called on.
QString quoted(const QString& text)
{
    return '"' + QString(text).replace('"', "\"\"") + '"';
}

// A list as --export-csv writes it: every text field quoted, the count of
// photos not.
QByteArray csv(const QList<QStringList>& lines, QChar separator = ',', bool bom = true, const char* end = "\r\n")
{
    QByteArray bytes = bom ? "\xEF\xBB\xBF" : "";
    for (const QStringList& fields : QList<QStringList> { Header } + lines) {
        QStringList cells;
        // Column 6 goes out bare in a data row, as 6, but quoted in the header, as "Fotos". The
        // loop follows the size of the row, not of the header, so that a row of seven fields stays
        // one field short.
        for (int i = 0; i < fields.size(); ++i)
            cells << (i == 6 && fields != Header ? fields.at(i) : quoted(fields.at(i)));
        bytes += cells.join(separator).toUtf8() + end;
    }
    return bytes;
}

QStringList line(const QString& number, const QString& date = "2024-05-03", const QString& originals = QString())
{
    return { "Elektro", "BR 101", number, "Köln", date, "", "0", originals };
}

// The collection in the working folder as --export-csv writes it.
QByteArray exported(const QString& workDir = QDir::currentPath())
{
    // The export lands beside the collection folder, not in it, so it does not show up among the
    // files a test checks there. The folder's name in the file name keeps the exports of two
    // collections apart: sammlung gives export-sammlung, leer gives export-leer. The path is
    // absolute because the child runs in workDir.
    const Run run = ravo(
        { "--export-csv", QDir(workDir).absoluteFilePath("../export-" + QFileInfo(workDir).fileName()) }, workDir);
    // Only a warning, since QVERIFY returns without a value and cannot stand in a function that
    // returns one.
    if (run.status != 0)
        qWarning() << run.err;
    return TestSupport::readFile(QDir(workDir).absoluteFilePath("../export-" + QFileInfo(workDir).fileName()));
}

int exportedEntries(const QString& workDir = QDir::currentPath())
{
    const QByteArray text = exported(workDir);
    // The header's line end is taken off: header and one entry make two, so the result is 1. A
    // "\r\n" inside a comment would be counted as well, so this fits only lists without one; a
    // bare "\n" does no harm.
    return text.isEmpty() ? 0 : text.count("\r\n") - 1;
}

// Every file below folder with its bytes, by path.
QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    // Two such maps are equal only if no file was added, removed or changed, which is what the
    // callers compare.
    QMap<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (!path.contains("/export-"))
            files.insert(path, TestSupport::readFile(path));
    }
    return files;
}

QString lockText(const Run& run)
{
    return run.out + run.err;
}

}

class tst_CsvImport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusedLine_data();
    void refusedLine();
    void fieldsAtTheirColumnWidthsAreTaken();
    void separatorDateFormAndBom_data();
    void separatorDateFormAndBom();
    void roundTripGivesTheSameFile();
    void dryRunWritesNothing();
    void missingOriginalIsNamedAndLeftOut();
    void refusedWhileTheWindowIsOpen();
    void killedImportIsCompletedByTheSecondRun();
    void fileThatIsNoListIsRefused_data();
    void fileThatIsNoListIsRefused();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

void tst_CsvImport::init()
{
    m_work = std::make_unique<TempWorkDir>();
    QVERIFY(QDir().mkpath("sammlung"));
}

void tst_CsvImport::cleanup()
{
    m_work.reset();
}

void tst_CsvImport::refusedLine_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no number") << line("") << "keine Nummer";
    QTest::newRow("number of blanks") << line("   ") << "keine Nummer";
    QTest::newRow("no group") << QStringList { "", "BR 101", "1", "Köln", "", "", "0", "" } << "keine Gruppe";
    QTest::newRow("no series") << QStringList { "Elektro", "", "1", "Köln", "", "", "0", "" } << "keine Baureihe";
    QTest::newRow("a word for a date") << line("1", "gestern") << "„gestern“ ist kein Datum";
    QTest::newRow("31 February") << line("1", "2024-02-31") << "„2024-02-31“ ist kein Datum";
    QTest::newRow("German form, month 13") << line("1", "01.13.2024") << "„01.13.2024“ ist kein Datum";
    QTest::newRow("American form") << line("1", "05/03/2024") << "„05/03/2024“ ist kein Datum";
    QTest::newRow("seven originals") << line("1", "2024-05-03", QStringList(7, "/fotos/a.jpg").join('\n'))
                                     << "7 Originale, höchstens 6";
    // One character more than fits; fieldsAtTheirColumnWidthsAreTaken() holds the other side of
    // the limit, here 20.
    QTest::newRow("number of 21 characters") << line(QString(21, '1')) << "Nummer mit 21 Zeichen zu lang, höchstens 20";
    QTest::newRow("place of 41 characters") << QStringList { "Elektro", "BR 101", "1", QString(41, 'o'), "", "", "0",
        "" } << "Ort mit 41 Zeichen zu lang, höchstens 40";
    QTest::newRow("comment of 10,000 characters") << QStringList { "Elektro", "BR 101", "1", "Köln", "",
        QString(10000, '='), "0", "" } << "Kommentar mit 10000 Zeichen zu lang, höchstens 200";
    QTest::newRow("group of 41 characters") << QStringList { QString(41, 'g'), "BR 101", "1", "Köln", "", "", "0", "" }
                                            << "Gruppe mit 41 Zeichen zu lang, höchstens 40";
    QTest::newRow("series of 41 characters") << QStringList { "Elektro", QString(41, 's'), "1", "Köln", "", "", "0",
        "" } << "Baureihe mit 41 Zeichen zu lang, höchstens 40";
    QTest::newRow("a field missing") << QStringList { "Elektro", "BR 101", "1", "Köln", "", "", "0" }
                                     << "7 Felder statt 8";
}

// The good line before it is made; the refused one is named by its line in
// the file, which counts the line break inside the quoted comment above.
void tst_CsvImport::refusedLine()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, reason);
    QStringList good = line("101 001");
    good[5] = "zwei\nZeilen";
    TestSupport::writeFile("liste.csv", csv({ good, fields }));
    const QString list = QDir::current().absoluteFilePath("liste.csv");

    const Run dry = ravo({ "--import-csv", list }, "sammlung");
    // One refused line is enough for status 1, even though the good one would be made.
    QCOMPARE(dry.status, 1);
    QVERIFY2(dry.out.contains("Zeile 4 abgelehnt: " + reason), qPrintable(dry.out));
    QVERIFY2(dry.out.contains("würden angelegt: 1 Gruppe, 1 Baureihe, 1 Eintrag, 0 Fotos."), qPrintable(dry.out));
    QCOMPARE(QDir("sammlung").entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    const Run apply = ravo({ "--import-csv", list, "--apply" }, "sammlung");
    QCOMPARE(apply.status, 1);
    QVERIFY2(apply.out.contains("Zeile 4 abgelehnt: " + reason), qPrintable(apply.out));
    // The good entry is in the collection despite status 1: a refused line does not undo the
    // others.
    QCOMPARE(exportedEntries("sammlung"), 1);
}

// The widths of the table's columns themselves, and six originals, pass.
void tst_CsvImport::fieldsAtTheirColumnWidthsAreTaken()
{
    QStringList originals;
    for (int i = 1; i <= 6; ++i) {
        originals << QDir::current().absoluteFilePath(QString("fotos/%1.jpg").arg(i));
        TestSupport::writeImage(originals.last(), 1600, 1200);
    }
    // The count "6" has to match the six originals, since the export below is compared byte for
    // byte with this list.
    const QStringList fields { QString(40, 'g'), QString(40, 's'), QString(20, '1'), QString(40, 'o'), "2024-05-03",
        QString(200, 'k'), "6", originals.join('\n') };
    TestSupport::writeFile("liste.csv", csv({ fields }));

    const Run apply = ravo({ "--import-csv", QDir::current().absoluteFilePath("liste.csv"), "--apply" }, "sammlung");
    QVERIFY2(apply.status == 0, qPrintable(lockText(apply)));
    QVERIFY2(apply.out.contains("Angelegt: 1 Gruppe, 1 Baureihe, 1 Eintrag, 6 Fotos."), qPrintable(apply.out));
    QCOMPARE(exported("sammlung"), csv({ fields }));
    const Run check = ravo({ "--check" }, "sammlung");
    QVERIFY2(check.status == 0, qPrintable(check.out));
}

void tst_CsvImport::separatorDateFormAndBom_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QByteArray>("end");
    for (const char* separator : { ",", ";" })
        for (const char* date : { "2024-05-03", "03.05.2024" })
            for (bool bom : { true, false })
                QTest::addRow("'%s', %s, %s", separator, date, bom ? "BOM" : "no BOM")
                    << separator << date << bom << QByteArray(bom ? "\r\n" : "\n");
}

// A spreadsheet of a German locale writes semicolons and dd.MM.yyyy; the
// entry is the same. The separator inside a quoted field is text.
void tst_CsvImport::separatorDateFormAndBom()
{
    QFETCH(QString, separator);
    QFETCH(QString, date);
    QFETCH(bool, bom);
    QFETCH(QByteArray, end);
    const QStringList fields { "Elektro", "BR 101", "101 001", "Köln; Hbf, Gleis 2", date, "Mit \"Zitat\"\nund Zeile",
        "0", "" };
    TestSupport::writeFile("liste.csv", csv({ fields }, separator.at(0), bom, end.constData()));

    const Run apply = ravo({ "--import-csv", QDir::current().absoluteFilePath("liste.csv"), "--apply" }, "sammlung");
    QVERIFY2(apply.status == 0, qPrintable(lockText(apply)));
    QStringList expected = fields;
    // The export writes the ISO form whichever form came in, and csv() with its defaults gives
    // commas, the mark and "\r\n" for the comparison.
    expected[4] = "2024-05-03";
    QCOMPARE(QString::fromUtf8(exported("sammlung")), QString::fromUtf8(csv({ expected })));
}

// Hostile texts (formula starts, quotes, line breaks, NUL) are data like any
// other: they come back as they went in, and --check finds all well.
void tst_CsvImport::roundTripGivesTheSameFile()
{
    // The fixture works on the current folder, so the test steps into sammlung to fill it and back
    // out before the relative paths below are used.
    QVERIFY(QDir::setCurrent("sammlung"));
    TestSupport::openFreshDatabase();
    const QString photo = QDir::current().absoluteFilePath("../fotos/a.jpg");
    const QString other = QDir::current().absoluteFilePath("../fotos/b.png");
    TestSupport::writeImage(photo, 800, 600);
    TestSupport::writeImage(other, 300, 400, "PNG");
    const int electric = CollectionFixture::addGroup("Elektro");
    const int series = CollectionFixture::addSeries("BR 101", electric);
    const int entry
        = CollectionFixture::addEntry(series, "=1+2", "+Köln", "-\"Zitat\"\r\nzweite Zeile", QDate(2011, 3, 7));
    CollectionFixture::addPicture(entry, "./Data/Pictures/Folder001/x.jpg", photo);
    CollectionFixture::addPicture(entry, "./Data/Pictures/Folder001/y.jpg", other);
    // The length 9 is four letters, the NUL and four more; without it the text would end at Null.
    CollectionFixture::addEntry(CollectionFixture::addSeries("@BR 103", electric), "103 245",
        QString::fromUtf8("Null\0Byte", 9), "", QDate(1999, 12, 31));
    CollectionFixture::addEntry(
        CollectionFixture::addSeries("V 200", CollectionFixture::addGroup("Diesel")), "220 001", QDate(2020, 2, 29));
    TestSupport::closeDatabase();
    QVERIFY(QDir::setCurrent(".."));
    const QByteArray first = exported("sammlung");
    // Keeps two empty exports from passing as equal further down.
    QVERIFY(first.contains("=1+2"));
    const QMap<QString, QByteArray> originals = filesBelow("fotos");

    QVERIFY(QDir().mkpath("leer"));
    const Run apply = ravo({ "--import-csv", QDir::current().absoluteFilePath("export-sammlung"), "--apply" }, "leer");
    QVERIFY2(apply.status == 0, qPrintable(lockText(apply)));
    QVERIFY2(apply.out.contains("Angelegt: 2 Gruppen, 3 Baureihen, 3 Einträge, 2 Fotos."), qPrintable(apply.out));
    QCOMPARE(QString::fromUtf8(exported("leer")), QString::fromUtf8(first));
    QCOMPARE(filesBelow("fotos"), originals);
    const Run check = ravo({ "--check" }, "leer");
    QVERIFY2(check.status == 0, qPrintable(check.out));
    QCOMPARE(QDir("leer/Data/Pictures/AuxFolder").entryList(QDir::Files).size(), 2);
}

void tst_CsvImport::dryRunWritesNothing()
{
    const QString list = QDir::current().absoluteFilePath("liste.csv");
    TestSupport::writeFile(list, csv({ line("101 001"), line("101 002") }));
    QVERIFY2(ravo({ "--import-csv", list, "--apply" }, "sammlung").status == 0, "first import");
    const QMap<QString, QByteArray> before = filesBelow("sammlung");

    const QString photo = QDir::current().absoluteFilePath("fotos/a.jpg");
    TestSupport::writeImage(photo, 640, 480);
    // 101 003 joins a series that exists, so the new group and the new series both come from the
    // Diesel line: 1 and 1, with two entries and its one photo.
    TestSupport::writeFile(list,
        csv({ line("101 001"), line("101 002"), line("101 003"),
            { "Diesel", "V 200", "220 001", "Kiel", "", "", "0", photo } }));
    const Run dry = ravo({ "--import-csv", list }, "sammlung");
    QVERIFY2(dry.status == 0, qPrintable(lockText(dry)));
    QVERIFY2(dry.out.contains("würden angelegt: 1 Gruppe, 1 Baureihe, 2 Einträge, 1 Foto."), qPrintable(dry.out));
    QVERIFY2(dry.out.contains("2 Zeilen schon in der Sammlung, übersprungen."), qPrintable(dry.out));
    // The snapshot holds the database file too, so even a change to its bytes alone would fail.
    QCOMPARE(filesBelow("sammlung"), before);
}

// The entry is made without the photo that is not there, or is no photo;
// the original that is there is only read.
void tst_CsvImport::missingOriginalIsNamedAndLeftOut()
{
    const QString photo = QDir::current().absoluteFilePath("fotos/a.jpg");
    const QString gone = QDir::current().absoluteFilePath("fotos/weg.jpg");
    const QString text = QDir::current().absoluteFilePath("fotos/notiz.jpg");
    TestSupport::writeImage(photo, 1200, 900);
    TestSupport::writeFile(text, "kein Bild");
    const QMap<QString, QByteArray> originals = filesBelow("fotos");
    // Cut at its NUL, the name would be that of the photo.
    const QString cut = photo + QChar::Null + "x";
    // The count of photos is the export's, never read.
    QStringList fields = line("101 001", "2024-05-03", QStringList { gone, photo, text, cut }.join('\n'));
    fields[6] = "99";
    TestSupport::writeFile("liste.csv", csv({ fields }));

    const Run apply = ravo({ "--import-csv", QDir::current().absoluteFilePath("liste.csv"), "--apply" }, "sammlung");
    QVERIFY2(apply.status == 0, qPrintable(lockText(apply)));
    QVERIFY2(apply.out.contains("Zeile 2: Original fehlt: " + gone), qPrintable(apply.out));
    QVERIFY2(apply.out.contains("Zeile 2: Original ist kein lesbares Bild: " + text), qPrintable(apply.out));
    QVERIFY2(apply.out.contains("Zeile 2: Original fehlt: " + cut), qPrintable(apply.out));
    QVERIFY2(apply.out.contains("1 Eintrag, 1 Foto."), qPrintable(apply.out));
    QCOMPARE(filesBelow("fotos"), originals);
    const QStringList copies = QDir("sammlung/Data/Pictures/Folder001").entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    // 1200 by 900 is brought down to a height of 500; the width 1200 * 500 / 900 is 666.67 and
    // loses its fraction.
    QCOMPARE(QImage("sammlung/Data/Pictures/Folder001/" + copies.first()).size(), QSize(666, 500));
    QVERIFY(exported("sammlung").contains(quoted(photo).toUtf8()));
}

void tst_CsvImport::refusedWhileTheWindowIsOpen()
{
    const QString list = QDir::current().absoluteFilePath("liste.csv");
    TestSupport::writeFile(list, csv({ line("101 001") }));
    // Makes the Data folder the lock below is taken on, and the one entry that must be left at the
    // end.
    QVERIFY(ravo({ "--import-csv", list, "--apply" }, "sammlung").status == 0);
    TestSupport::writeFile(list, csv({ line("101 002") }));
    // Plays the part of the open window: the lock is held until the function ends. The export in
    // the last line therefore runs under it too and still has to deliver its entry.
    CollectionLock window(QDir("sammlung/Data").absolutePath());
    QVERIFY(window.tryLock());

    const Run apply = ravo({ "--import-csv", list, "--apply" }, "sammlung");
    QCOMPARE(apply.status, 1);
    QVERIFY2(apply.err.contains("gerade im Programm geöffnet"), qPrintable(apply.err));
    QCOMPARE(exportedEntries("sammlung"), 1);
}

// A kill at any moment leaves whole transactions of 500 lines; the second
// run skips what is there and ends with the collection a single run makes.
void tst_CsvImport::killedImportIsCompletedByTheSecondRun()
{
    QList<QStringList> lines;
    // The number i makes the 4200 entries distinct. Numbers divisible by 11 carry the comment
    // "doppelt", and two of them, 11 and 22, are then listed a second time, which gives 4202
    // lines.
    for (int i = 0; i < 4200; ++i)
        lines << QStringList { QString("Gruppe %1").arg(i % 3), QString("BR %1").arg(i % 7), QString::number(i), "Ort",
            QDate(2001, 1, 1).addDays(i % 50).toString(Qt::ISODate), i % 11 ? "" : "doppelt", "0", "" };
    lines << lines.at(11) << lines.at(22);
    TestSupport::writeFile("liste.csv", csv(lines));
    const QString list = QDir::current().absoluteFilePath("liste.csv");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(ravo({ "--import-csv", list, "--apply" }, "sammlung").status == 0);
    const qint64 whole = timer.elapsed();
    const QByteArray full = exported("sammlung");
    // A repeated line within one file is an entry of its own: all 4202 are made.
    QCOMPARE(full.count("\r\n") - 1, lines.size());

    bool cutShort = false;
    for (const double share : { 0.05, 0.2, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9 }) {
        const QString folder = QString("gestoppt-%1").arg(int(share * 100));
        QVERIFY(QDir().mkpath(folder));
        QProcess killed;
        killed.setWorkingDirectory(folder);
        killed.setProcessEnvironment(withoutDisplay());
        // Started by hand, because ravo() returns only once the program has ended.
        killed.start(qEnvironmentVariable("RAVO_APP"), { "--import-csv", list, "--apply" });
        QVERIFY(killed.waitForStarted());
        QTest::qWait(int(whole * share));
        killed.kill();
        killed.waitForFinished();
        const int made = exportedEntries(folder);
        // 4202 lines are eight transactions of 500 and a last one of 202, so a count of 1300 would
        // mean a transaction was split.
        QVERIFY2(made % 500 == 0 || made == lines.size(), qPrintable(QString::number(made)));
        // At least one kill must leave a collection that is neither empty nor complete; otherwise
        // picking up a half-done import was not put to the test.
        cutShort = cutShort || (made > 0 && made < lines.size());

        const Run second = ravo({ "--import-csv", list, "--apply" }, folder);
        QVERIFY2(second.status == 0, qPrintable(lockText(second)));
        if (made > 0)
            QVERIFY2(second.out.contains(QString("%1 Zeilen schon in der Sammlung, übersprungen.").arg(made)),
                qPrintable(second.out));
        // Equality with the single run also covers the repeated lines. After 4000 made entries, 11
        // and 22 are there once, yet the second run has to add them again: it skips 4000 lines,
        // not 4002.
        QCOMPARE(exported(folder), full);
    }
    QVERIFY2(cutShort, "no kill fell into the import");
}

void tst_CsvImport::fileThatIsNoListIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("tabs") << QByteArray("Gruppe\tBaureihe\tNummer\tOrt\tDatum\tKommentar\n");
    QTest::newRow("no Nummer column") << QByteArray("Gruppe,Baureihe,Ort,Datum,Kommentar\n");
    QTest::newRow("an unknown column") << QByteArray("Gruppe,Baureihe,Nummer,Ort,Datum,Kommentar,Farbe\n");
    QTest::newRow("empty") << QByteArray();
    // The header is right here; the byte F6 is no valid UTF-8 in this place.
    QTest::newRow("Latin-1") << QByteArray("Gruppe,Baureihe,Nummer,Ort,Datum,Kommentar\nElektro,BR 101,2,K\xF6ln,,\n");
}

// Nothing is made of a file whose header is not that of the list.
void tst_CsvImport::fileThatIsNoListIsRefused()
{
    QFETCH(QByteArray, bytes);
    // A good line follows, so an importer that overlooked the header would have something to make.
    // In the row "empty" this line becomes the first and stands where the header should.
    TestSupport::writeFile("liste.csv", bytes + "Elektro,BR 101,1,Köln,2024-05-03,\n");

    const Run apply = ravo({ "--import-csv", QDir::current().absoluteFilePath("liste.csv"), "--apply" }, "sammlung");
    QCOMPARE(apply.status, 1);
    QVERIFY2(apply.err.startsWith("Fehler: "), qPrintable(apply.err));
    QCOMPARE(QDir("sammlung").entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_GUILESS_MAIN(tst_CsvImport)
#include "tst_CsvImport.moc"
