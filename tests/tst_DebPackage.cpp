/*
 * Unpacks a built package into a temporary root and runs programs against the result as child
 * processes. initTestCase comes first, since it fills the root and sets the launcher path; when it
 * skips or fails, Qt Test runs neither of the two tests. Child processes go through run, which
 * hands back the exit status and both output streams. The last test builds a small collection in
 * this process, closes it and lets the unpacked program check it from outside.
 */
#include "support/CollectionFixture.h"
#include "support/TestSupport.h"

#include <QProcess>

// The package `make deb` built, unpacked with dpkg-deb -x as dpkg would
// install it, and run from there through its launcher, without a display.
// Skipped while no package has been built in this build folder.
class tst_DebPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void metainfoValidates();
    void runsFromThePackage();

private:
    struct Run {
        // Stays -1 when the program did not start, ran over the time limit or crashed, so a
        // comparison with 0 or 1 fails in each of these cases.
        int status = -1;
        QString out;
        QString err;
    };
    Run run(const QString& program, const QStringList& arguments);

    QTemporaryDir m_root;
    QString m_launcher;
};

tst_DebPackage::Run tst_DebPackage::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    // The launcher's default data folder is below HOME.
    env.insert("HOME", m_root.filePath("home"));
    // By the XDG convention this variable goes before HOME, so an inherited value would lead the
    // child out of the temporary root.
    env.remove("XDG_DATA_HOME");
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    // The wait gives up after 60 seconds; a child still running then is killed when its QProcess
    // goes out of scope.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void tst_DebPackage::initTestCase()
{
    const QDir build(qEnvironmentVariable("RAVO_BUILD_DIR"));
    // QDir::Time sorts the newest file first, so first() below picks the latest build when several
    // packages lie in the folder.
    const QStringList packages = build.entryList({ "ravo-app_*.deb" }, QDir::Files, QDir::Time);
    if (packages.isEmpty())
        QSKIP("no package built here; make deb builds one");
    QVERIFY(m_root.isValid());
    const Run unpack = run("dpkg-deb", { "-x", build.filePath(packages.first()), m_root.path() });
    QVERIFY2(unpack.status == 0, qPrintable(unpack.err));
    m_launcher = m_root.filePath("usr/bin/ravo-app");
}

void tst_DebPackage::metainfoValidates()
{
    const QStringList files = QDir(m_root.filePath("usr/share/metainfo")).entryList(QDir::Files);
    // Exactly one file is expected. A mismatch leaves the test here, so files.first() is not
    // reached on an empty list.
    QCOMPARE(files.size(), 1);
    const Run validate
        = run("appstreamcli", { "validate", "--no-net", m_root.filePath("usr/share/metainfo/" + files.first()) });
    QVERIFY2(validate.status == 0, qPrintable(validate.out + validate.err));
    for (const char* file :
        { "usr/share/applications/app.ravo.RavoApp.desktop", "usr/share/icons/hicolor/256x256/apps/ravo-app.png",
            "usr/share/man/man1/ravo-app.1", "usr/lib/ravo-app/plugins/sqldrivers/libqsqlite.so" })
        QVERIFY2(QFileInfo::exists(m_root.filePath(file)), file);
    // An image that can't be read has the size 0 x 0, so a damaged PNG fails here too.
    QCOMPARE(QImage(m_root.filePath("usr/share/icons/hicolor/256x256/apps/ravo-app.png")).size(), QSize(256, 256));
}

void tst_DebPackage::runsFromThePackage()
{
    const Run version = run(m_launcher, { "--version" });
    QVERIFY2(version.status == 0, qPrintable(version.err));
    QVERIFY2(version.out.startsWith("ravo-app "), qPrintable(version.out));
    // run only names this folder in HOME and does not create it, so its absence shows that asking
    // for the version wrote nothing there.
    QVERIFY(!QFileInfo::exists(m_root.filePath("home")));

    TempWorkDir work;
    QDir().mkpath("Lokfotos");
    // The calls below take no folder, so they run with Lokfotos as the current one, the same
    // folder the launcher is given later.
    QVERIFY(QDir::setCurrent("Lokfotos"));
    TestSupport::openFreshDatabase();
    const int series = CollectionFixture::addSeries("BR 101", CollectionFixture::addGroup("Elektro"));
    CollectionFixture::addEntry(series, "101 001", "Köln", "", QDate(2011, 3, 7));
    // Closed before the launcher starts, so that this process no longer holds the collection open.
    TestSupport::closeDatabase();
    QVERIFY(QDir::setCurrent(".."));

    const Run clean = run(m_launcher, { QDir(work.path()).filePath("Lokfotos"), "--check" });
    QVERIFY2(clean.status == 0, qPrintable(clean.out + clean.err));
    QVERIFY2(clean.out.startsWith("Keine Befunde"), qPrintable(clean.out));
    // No row names this picture file. It alone has to turn the result from status 0 to status 1.
    TestSupport::writeImage(QDir(work.path()).filePath("Lokfotos/Data/Pictures/Folder001/niemand.jpg"), 40, 30);
    const Run found = run(m_launcher, { QDir(work.path()).filePath("Lokfotos"), "--check" });
    QCOMPARE(found.status, 1);
    QVERIFY2(found.out.contains("niemand.jpg"), qPrintable(found.out));
}

QTEST_GUILESS_MAIN(tst_DebPackage)
#include "tst_DebPackage.moc"
