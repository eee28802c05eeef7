/*
 * Sets up a small collection with known faults, runs the real program on it and compares exit
 * status and German output with the expected text. A test builds rows and image files through
 * freshEntry, addPicture, image and copy while the database is open, closes it, and only then
 * starts the program, which works on the same folder as a process of its own. Paths are relative
 * to the current folder, and the fixture replaces the work folder around each data row. One test
 * needs no program and calls CheckReportText::shortened directly.
 */
#include "care/CheckReportText.h"

#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using namespace CollectionFixture;

namespace {

using ProgramRun::checkJson;

// The real program without a display, what it says on both channels; home is
// where it looks for moved folders of originals.
ProgramRun::Run ravo(const QStringList& arguments, const QString& home = QDir::currentPath())
{
    QProcessEnvironment env = ProgramRun::withoutDisplay();
    env.insert("HOME", home);
    ProgramRun::Run run = ProgramRun::ravo(arguments, QDir::currentPath(), 60000, env);
    // Standard error goes behind standard output, so a test for the start of out sees the report
    // first, and a test for the last line also notices anything written to the error channel.
    run.out += run.err;
    return run;
}

QString image(const QString& path, int width = 1200, int height = 900)
{
    QDir().mkpath(QFileInfo(path).path());
    TestSupport::writeImage(path, width, height);
    return QFileInfo(path).absoluteFilePath();
}

// Gives only the path and creates nothing. Passed to addPicture alone it makes a missing copy;
// passed through image() first, the copy exists.
QString copy(const QString& name, const QString& folder = "Folder001")
{
    return QString("./Data/Pictures/%1/%2").arg(folder, name);
}

// A group, a series and an entry in a fresh collection.
int freshEntry()
{
    TestSupport::openFreshDatabase();
    return addEntry(addSeries("BR 101", addGroup("Elektro")), "101 001-2", "Köln Hbf", "", QDate(2011, 3, 7));
}

// The start is compared with the untrimmed line, so indentation counts: two spaces and a slash
// pick the indented folder lines and pass over headings.
QStringList lines(const QString& text, const QString& start)
{
    QStringList found;
    for (const QString& line : text.split('\n'))
        if (line.startsWith(start))
            found << line;
    return found;
}

}

class tst_CheckReport : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<TempWorkDir>(); }
    void cleanup()
    {
        // The database lies in the work folder, so it is closed before the folder goes. This also
        // runs after a failed QCOMPARE, which leaves the test before its own closeDatabase.
        TestSupport::closeDatabase();
        m_dir.reset();
    }

    void findingsAsTheWindowShowsThem();
    void missingOriginalsByFolder_data();
    void missingOriginalsByFolder();
    void repairStatusAndLastLine_data();
    void repairStatusAndLastLine();
    void jsonListsOfOneShape();
    void sqliteTextShortened_data();
    void sqliteTextShortened();
    void countsInTheRightNumber_data();
    void countsInTheRightNumber();

private:
    std::unique_ptr<TempWorkDir> m_dir;
};

// The user looks for the entry in the window: the line names its group,
// series, number, date and place, never a row number; each kind says
// whether --repair mends it, and the two verdicts come first.
void tst_CheckReport::findingsAsTheWindowShowsThem()
{
    const int entry = freshEntry();
    addPicture(entry, copy("weg.jpg"), image("originals/a.jpg"));
    TestSupport::exec("UPDATE settings SET value = 9 WHERE name = 'BG_COLOR'");
    // Series 1 is the one freshEntry has just made in the empty database; the expected line for
    // this entry names BR 101 again.
    const int other = addEntry(1, "101 002-0", "Bonn", "", QDate(2012, 1, 1));
    // Month 13 makes no date, so the report quotes the stored text and leaves the date out of the
    // entry's description.
    TestSupport::exec(QString("UPDATE loc_seen SET locseendate = '2012-13-45' WHERE id = %1").arg(other));
    TestSupport::closeDatabase();

    const ProgramRun::Run run = ravo({ "--check" });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.out.startsWith("Datenbank: in Ordnung.\nSammlung: 3 Befunde. Davon behebt ravo-app --repair 2; "
                                "für die übrigen 1 steht unten, was zu tun ist.\n"),
        qPrintable(run.out));
    QVERIFY2(!run.out.contains("Zeile"), qPrintable(run.out));
    QVERIFY2(run.out.contains("\n  Gruppe Elektro, Baureihe BR 101, Nummer 101 001-2, 07.03.2011, Köln Hbf: "
                              "./Data/Pictures/Folder001/weg.jpg\n"),
        qPrintable(run.out));
    QVERIFY2(run.out.contains("\n  Gruppe Elektro, Baureihe BR 101, Nummer 101 002-0, Bonn – Datum \"2012-13-45\"\n"),
        qPrintable(run.out));
    QVERIFY2(run.out.contains("\n  Einstellung BG_COLOR – Wert 9\n"), qPrintable(run.out));
    // The count is part of each prefix: a heading that is missing or counts anything but 1 is not
    // collected, and the size falls short of 3.
    const QStringList headings = lines(run.out, "Kopie fehlt (1): ") + lines(run.out, "Datum ungültig (1): ")
        + lines(run.out, "Einstellung ausserhalb des Bereichs (1): ");
    QCOMPARE(headings.size(), 3);
    for (const QString& heading : headings)
        QVERIFY2(heading.contains("--repair"), qPrintable(heading));
}

void tst_CheckReport::missingOriginalsByFolder_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("now");
    // Both rows keep the last folder name, 2019, and change what stands above it. In this one the
    // new place is found below HOME.
    QTest::newRow("moved below the home") << "home"
                                          << "alt/2019"
                                          << "home/Bilder/2019";
    // HOME is an empty folder here, so it cannot help: the new place has to be found from the
    // recorded path, beside the renamed Fotos folder.
    QTest::newRow("parent renamed, outside the home") << "leer"
                                                      << "platte/Fotos/2019"
                                                      << "platte/Lokfotos/2019";
}

// Two originals of one folder moved, one of another folder gone: a line per
// folder, the first with the --relink call that, run, finds them again.
void tst_CheckReport::missingOriginalsByFolder()
{
    QFETCH(QString, home);
    QFETCH(QString, recorded);
    QFETCH(QString, now);
    // In the second row nothing else creates this folder.
    QDir().mkpath(home);
    const QString old = QDir::current().absoluteFilePath(recorded);
    const QString moved = QDir::current().absoluteFilePath(now);
    const int entry = freshEntry();
    // The originals are written only at the new place while the rows record the old one. The small
    // copies exist, so no missing copy adds a finding.
    for (const char* name : { "a.jpg", "b.jpg" }) {
        image(moved + "/" + name);
        addPicture(entry, image(copy(name), 40, 30), old + "/" + name);
    }
    addPicture(entry, image(copy("c.jpg"), 40, 30), QDir::current().absoluteFilePath("weg/c.jpg"));
    TestSupport::closeDatabase();

    const QString homePath = QDir::current().absoluteFilePath(home);
    const ProgramRun::Run run = ravo({ "--check" }, homePath);
    QCOMPARE(run.status, 1);
    const QStringList folders = lines(run.out, "  /");
    QCOMPARE(folders.size(), 2);
    const QString call = "ravo-app --relink " + old + " " + moved;
    QCOMPARE(folders.at(0), QString("  %1: 2 Bilder – liegen jetzt unter %2: %3").arg(old, moved, call));
    QVERIFY2(folders.at(1).endsWith("weg: 1 Bild – kein Ordner dieses Namens mit diesen Dateien gefunden"),
        qPrintable(folders.at(1)));

    // The suggested call lacks --apply, which is added here so that the new paths are written and
    // the next check finds only c.jpg missing.
    QCOMPARE(ravo({ "--relink", old, moved, "--apply" }, homePath).status, 0);
    const QJsonArray left = checkJson().value("missing_originals").toArray();
    QCOMPARE(left.size(), 1);
    QVERIFY(left.first().toObject().value("path").toString().endsWith("weg/c.jpg"));
}

void tst_CheckReport::repairStatusAndLastLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("nothing found") << "none" << 0 << "Nichts zu beheben.";
    QTest::newRow("copy that does not decode") << "unreadable" << 0 << "1 Befund behoben.";
    QTest::newRow("orphan and missing copy") << "mendable" << 0 << "2 Befunde behoben.";
    QTest::newRow("missing original left") << "original" << 1 << "0 behoben, 1 nicht behoben (--check zeigt sie).";
}

// 0 only when nothing is left; a copy that does not decode is written anew
// from its original like a missing one.
void tst_CheckReport::repairStatusAndLastLine()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, lastLine);
    const int entry = freshEntry();
    const QString path = image(copy("a.jpg"), 40, 30);
    if (kind == "unreadable")
        TestSupport::writeFile(path, TestSupport::randomBytes(3000));
    // Two findings: the picture row for a.jpg has no file, and niemand.jpg is a file no row names.
    if (kind == "mendable") {
        QFile::remove(path);
        image(copy("niemand.jpg", "Folder002"), 40, 30);
    }
    addPicture(entry, copy("a.jpg"), kind == "original" ? "/nirgends/a.jpg" : image("originals/a.jpg"));
    TestSupport::closeDatabase();

    const ProgramRun::Run run = ravo({ "--repair" });
    QCOMPARE(run.status, status);
    // trimmed() takes off the final newline; without it the last part of the split would be empty.
    QCOMPARE(run.out.trimmed().split('\n').last(), lastLine);
    const bool remade = kind == "unreadable" || kind == "mendable";
    // 900 pixels are brought down to 500, and 1200 * 500 / 900 = 666.7 gives 666. An unreadable or
    // missing file would load as a null image of size 0 x 0 and match neither.
    QCOMPARE(QImage(path).size(), remade ? QSize(666, 500) : QSize(40, 30));
}

// A reader takes every list as objects of one set of keys, whatever the
// finding: two settings, both date columns, a copy named by no path.
void tst_CheckReport::jsonListsOfOneShape()
{
    const int entry = freshEntry();
    addPicture(entry, copy("weg.jpg"));
    addPicture(entry, QString());
    TestSupport::exec("UPDATE settings SET value = 9 WHERE name IN ('BG_COLOR', 'Sort')");
    TestSupport::exec("UPDATE loc_seen SET locseendate = 'gestern', startdate = 'heute'");
    TestSupport::closeDatabase();

    const QJsonObject report = checkJson();
    QCOMPARE(report.value("format").toInt(), 1);
    QCOMPARE(report.value("collection").toString(), QDir::current().absolutePath());
    const QJsonObject counts = report.value("counts").toObject();
    QCOMPARE(counts.value("bad_settings").toInt(), 2);
    QCOMPARE(counts.value("bad_dates").toInt(), 2);
    QCOMPARE(counts.value("missing_copies").toInt(), 2);
    for (auto it = report.constBegin(); it != report.constEnd(); ++it) {
        if (!it.value().isArray())
            continue;
        const QJsonArray items = it.value().toArray();
        // A key absent from counts reads as -1, which differs from the size of an empty list, 0.
        QCOMPARE(counts.value(it.key()).toInt(-1), items.size());
        // An empty list skips the loop, so first() is only called on a list with items. keys()
        // comes sorted, which makes the order of writing irrelevant.
        for (const QJsonValue& item : items)
            QVERIFY2(item.toObject().keys() == items.first().toObject().keys(), qPrintable(it.key()));
    }
    QCOMPARE(report.value("bad_settings").toArray().first().toObject().keys(), QStringList({ "id", "name", "value" }));
}

void tst_CheckReport::sqliteTextShortened_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("last");
    QTest::newRow("one line") << 1 << "  row 1 missing from index";
    QTest::newRow("five lines") << 5 << "  row 5 missing from index";
    // Six lines is the first length that is cut: five stay and the last line only gives the number
    // left, 6 - 5 = 1, in the singular. With 44 lines it is 39.
    QTest::newRow("six lines") << 6 << "  … 1 weitere Zeile";
    QTest::newRow("44 lines") << 44 << "  … 39 weitere Zeilen";
}

// A damaged file gives a line per broken row: the first five and a count.
void tst_CheckReport::sqliteTextShortened()
{
    QFETCH(int, lines);
    QFETCH(QString, last);
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QString("row %1 missing from index").arg(i);
    const QStringList shown = CheckReportText::shortened(text.join('\n')).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(shown.size(), std::min(lines, 6));
    QCOMPARE(shown.first(), QString("  row 1 missing from index"));
    QCOMPARE(shown.last(), last);
}

void tst_CheckReport::countsInTheRightNumber_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("check") << QStringList { "--check" } << "Sammlung: 1 Befund. ravo-app --repair behebt ihn.";
    // %1 stays a placeholder because Qt Test builds the rows before init() has made the work
    // folder.
    QTest::newRow("relink") << QStringList { "--relink", "%1/originals", "neu" }
                            << "1 Bild hat sein Original unter %1/originals; davon liegen 0 unter neu.";
    QTest::newRow("csv") << QStringList { "--export-csv", "liste.csv" } << "1 Eintrag nach liste.csv geschrieben.";
    QTest::newRow("backup") << QStringList { "--backup", "." } << "Datenbank und 1 Bilddatei gesichert";
}

// One entry, one picture, one finding: no "1 Bilder".
void tst_CheckReport::countsInTheRightNumber()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    addPicture(freshEntry(), image(copy("a.jpg"), 40, 30), image("originals/a.jpg"));
    image(copy("niemand.jpg", "Folder002"), 40, 30);
    TestSupport::closeDatabase();
    // Only the --check row needs the stray copy, as its one finding; without it the --backup row
    // has one image file to count.
    if (arguments.first() != "--check")
        QFile::remove(copy("niemand.jpg", "Folder002"));
    arguments.replaceInStrings("%1", QDir::currentPath());

    const ProgramRun::Run run = ravo(arguments);
    QVERIFY2(run.out.contains(expected.arg(QDir::currentPath())), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(tst_CheckReport)
#include "tst_CheckReport.moc"
