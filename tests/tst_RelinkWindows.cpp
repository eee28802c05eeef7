/*
 * Runs the program's --relink command against collections whose original paths were stored on
 * Windows, then reads the database to see which rows changed. Each test builds its collection in a
 * new temporary working folder, puts the moved originals below a new folder, starts ravo and
 * checks exit status, printed text and the stored paths. A call without --apply only reports; one
 * with it rewrites rows after saving a snapshot. Paths are relative to the working folder, so init
 * has to run before the collection is made.
 */
#include "care/SessionSnapshot.h"

#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

using namespace CollectionFixture;
using namespace ProgramRun;

namespace {

// One picture per original, on entries the user can tell apart.
void makeCollection(const QStringList& originals)
{
    TestSupport::openFreshDatabase();
    const int series = addSeries("BR 218", addGroup("Diesel"));
    for (int i = 0; i < originals.size(); ++i) {
        const QString copy = QString("./Data/Pictures/Folder001/copy%1.jpg").arg(i);
        TestSupport::writeImage(copy, 75, 50);
        // Number and day both follow the index: i = 1 gives number "218 001" seen on 02.04.2003,
        // the text the dry run has to print for the second row.
        addPicture(addEntry(series, QString("218 00%1").arg(i), QDate(2003, 4, i + 1)), copy, originals.at(i));
    }
    TestSupport::closeDatabase();
}

QStringList storedOriginals()
{
    QStringList paths;
    {
        // The handle and the query live in their own block because removeDatabase needs both gone
        // first; otherwise Qt warns that the connection is still in use. If opening or selecting
        // fails, the list stays empty.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "read");
        db.setDatabaseName("./Data/ravobas.dat");
        QSqlQuery query(db);
        if (db.open() && query.exec("SELECT pictOrigPath FROM loc_picture ORDER BY id"))
            while (query.next())
                paths << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase("read");
    return paths;
}

}

class tst_RelinkWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<TempWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void followsWindowsPaths_data();
    void followsWindowsPaths();
    void dryRunNamesRowsNotFound();
    void applyTakesSnapshotFirst();

private:
    std::unique_ptr<TempWorkDir> m_dir;
};

void tst_RelinkWindows::followsWindowsPaths_data()
{
    // Every stored path leaves 2003/a.jpg once its old folder is taken off, whatever the slashes
    // or the case of the drive letter, so one file below neu serves all rows.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("oldFolder");
    QTest::newRow("backslashes") << "C:\\Users\\Otto\\Bilder\\2003\\a.jpg"
                                 << "C:\\Users\\Otto\\Bilder";
    QTest::newRow("forward slashes") << "C:/Users/Otto/Bilder/2003/a.jpg"
                                     << "C:/Users/Otto/Bilder";
    QTest::newRow("mixed, old given other way") << "C:\\Users/Otto\\Bilder/2003\\a.jpg"
                                                << "C:/Users/Otto/Bilder/";
    QTest::newRow("lower-case drive stored") << "d:\\Fotos\\Bilder\\2003\\a.jpg"
                                             << "D:\\Fotos\\Bilder";
    QTest::newRow("lower-case drive given") << "E:\\Bilder\\2003\\a.jpg"
                                            << "e:\\Bilder";
    QTest::newRow("whole drive") << "F:\\2003\\a.jpg"
                                 << "f:\\";
}

void tst_RelinkWindows::followsWindowsPaths()
{
    QFETCH(QString, stored);
    QFETCH(QString, oldFolder);
    // Ends in the same 2003\a.jpg but lies outside each old folder, so it must be neither counted
    // nor rewritten.
    const QString elsewhere = "C:\\Users\\Anna\\2003\\a.jpg";
    makeCollection({ stored, elsewhere });
    TestSupport::writeImage("neu/2003/a.jpg", 20, 20);
    const Run dry = ravo({ "--relink", oldFolder, "neu" });
    QCOMPARE(dry.status, 0);
    QVERIFY2(dry.out.startsWith("1 Bild hat sein Original unter " + oldFolder + "; davon liegen 1 unter neu."),
        qPrintable(dry.out));
    const Run apply = ravo({ "--relink", oldFolder, "neu", "--apply" });
    QCOMPARE(apply.status, 0);
    QCOMPARE(storedOriginals(), QStringList({ QDir::current().absoluteFilePath("neu/2003/a.jpg"), elsewhere }));
}

// The user is told which pictures stay where they were, by what the window
// shows, and the call that rewrites the others.
void tst_RelinkWindows::dryRunNamesRowsNotFound()
{
    makeCollection({ "C:\\Fotos\\a.jpg", "C:\\Fotos\\fehlt.jpg" });
    TestSupport::writeImage("neu fotos/a.jpg", 20, 20);
    const Run dry = ravo({ "--relink", "C:\\Fotos", "neu fotos" });
    QCOMPARE(dry.status, 0);
    const QString newFolder = QDir::current().absoluteFilePath("neu fotos");
    QVERIFY2(dry.out.contains("Nicht unter " + newFolder
                 + " gefunden:\n  Gruppe Diesel, Baureihe BR 218, Nummer "
                   "218 001, 02.04.2003: C:\\Fotos\\fehlt.jpg\n"),
        qPrintable(dry.out));
    // Entry 218 000 has its file in the new folder, so the list of missing originals must not
    // mention it.
    QVERIFY2(!dry.out.contains("218 000"), qPrintable(dry.out));
    const QString call = dry.out.trimmed().split('\n').last();
    // Only the new folder is quoted, because it holds a space. The old one is printed with forward
    // slashes, which a shell does not take for escapes.
    QCOMPARE(call,
        QString("Zum Umschreiben: ravo-app %1 --relink C:/Fotos '%2' --apply").arg(QDir::currentPath(), newFolder));
    QCOMPARE(storedOriginals().first(), QString("C:\\Fotos\\a.jpg"));
}

void tst_RelinkWindows::applyTakesSnapshotFirst()
{
    makeCollection({ "C:\\Fotos\\a.jpg" });
    TestSupport::writeImage("neu/a.jpg", 20, 20);
    const Run apply = ravo({ "--relink", "C:\\Fotos", "neu", "--apply" });
    QCOMPARE(apply.status, 0);
    const QStringList snapshots = SessionSnapshot::snapshots();
    QCOMPARE(snapshots.size(), 1);
    const QString snapshot = SessionSnapshot::folder() + "/" + snapshots.first();
    QVERIFY2(apply.out.contains(QDir::cleanPath(snapshot)), qPrintable(apply.out));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "snapshot");
        db.setDatabaseName(snapshot);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("SELECT pictOrigPath FROM loc_picture") && query.next());
        // The snapshot still holds the Windows path while the live database, read below, has the
        // new one, which shows that the copy was made before the rewrite.
        QCOMPARE(query.value(0).toString(), QString("C:\\Fotos\\a.jpg"));
    }
    QSqlDatabase::removeDatabase("snapshot");
    QCOMPARE(storedOriginals().first(), QDir::current().absoluteFilePath("neu/a.jpg"));
}

QTEST_GUILESS_MAIN(tst_RelinkWindows)
#include "tst_RelinkWindows.moc"
