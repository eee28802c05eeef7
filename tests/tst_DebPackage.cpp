/*
 * Tests the newest Debian package in the build folder as an installed file tree. initTestCase
 * unpacks it once into m_root and sets m_package and m_launcher, which the other tests read; if it
 * skips, Qt Test runs none of them. Contents are checked in the tree, dependencies and lintian
 * against the package itself, and the program is started through its launcher. Outside programs
 * all start through run(), which gives them a HOME below m_root.
 */
#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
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
    void usesTheSystemsPlugins();
    void shipsEveryRunTimeImage();
    void lintianFindsNothing();
    void runsFromThePackage();

private:
    using Run = ProgramRun::Run;
    Run run(const QString& program, const QStringList& arguments);

    QTemporaryDir m_root;
    QString m_package;
    QString m_launcher;
};

tst_DebPackage::Run tst_DebPackage::run(const QString& program, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    // The launcher's default data folder is below HOME.
    env.insert("HOME", m_root.filePath("home"));
    // If set, these would take precedence over HOME, and the program could work in the folders of
    // whoever runs the test.
    env.remove("XDG_DATA_HOME");
    env.remove("XDG_CONFIG_HOME");
    return ProgramRun::run(program, arguments, QDir::currentPath(), 60000, env);
}

void tst_DebPackage::initTestCase()
{
    const QDir build(qEnvironmentVariable("RAVO_BUILD_DIR"));
    // QDir::Time puts the newest first, so packages.first() is the latest build even when older
    // ones lie beside it.
    const QStringList packages = build.entryList({ "ravo-app_*.deb" }, QDir::Files, QDir::Time);
    if (packages.isEmpty())
        QSKIP("no package built here; make deb builds one");
    QVERIFY(m_root.isValid());
    m_package = build.filePath(packages.first());
    // -x only unpacks the files: no maintainer script runs and nothing is installed, so no root
    // rights are needed.
    const Run unpack = run("dpkg-deb", { "-x", m_package, m_root.path() });
    QVERIFY2(unpack.status == 0, qPrintable(unpack.err));
    m_launcher = m_root.filePath("usr/bin/ravo-app");
}

void tst_DebPackage::metainfoValidates()
{
    const QStringList files = QDir(m_root.filePath("usr/share/metainfo")).entryList(QDir::Files);
    // files.first() below needs this check, as the list could otherwise be empty.
    QCOMPARE(files.size(), 1);
    // --no-net keeps the result from depending on a network: links in the metainfo are not
    // fetched.
    const Run validate
        = run("appstreamcli", { "validate", "--no-net", m_root.filePath("usr/share/metainfo/" + files.first()) });
    QVERIFY2(validate.status == 0, qPrintable(validate.out + validate.err));
    for (const char* file : { "usr/share/applications/app.ravo.RavoApp.desktop",
             "usr/share/icons/hicolor/256x256/apps/ravo-app.png", "usr/share/man/man1/ravo-app.1.gz",
             "usr/share/doc/ravo-app/copyright", "usr/share/doc/ravo-app/changelog.gz" })
        QVERIFY2(QFileInfo::exists(m_root.filePath(file)), file);
    const QImage icon(m_root.filePath("usr/share/icons/hicolor/256x256/apps/ravo-app.png"));
    QCOMPARE(icon.size(), QSize(256, 256));
    // A transparent corner shows that the icon kept its alpha channel and has no filled
    // background.
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
}

// The buttons' images, their twins for high-density screens among them,
// as they are committed.
void tst_DebPackage::shipsEveryRunTimeImage()
{
    const QDir committed(QString(RAVO_SOURCE_DIR) + "/images");
    const QStringList names = committed.entryList(QDir::Files);
    // Also guards the loop: with a wrong or empty folder it would compare nothing and pass.
    QVERIFY(names.contains("more@2x.png"));
    for (const QString& name : names)
        QVERIFY2(TestSupport::readFile(m_root.filePath("usr/share/ravo-app/images/" + name))
                == TestSupport::readFile(committed.filePath(name)),
            qPrintable(name));
}

// No copies of Qt's plugins, so no pin to one Qt build; the packages that
// hold the system's plugins are dependencies, each package named once.
void tst_DebPackage::usesTheSystemsPlugins()
{
    QVERIFY(!QFileInfo::exists(m_root.filePath("usr/lib/ravo-app/plugins")));
    const Run fields = run("dpkg-deb", { "-f", m_package, "Depends" });
    QVERIFY2(fields.status == 0, qPrintable(fields.err));
    QStringList names;
    // An entry such as "libqt6gui6 (>= 6.4)" is cut at the first space, which leaves "libqt6gui6".
    for (const QString& dependency : fields.out.trimmed().split(", "))
        names.append(dependency.section(' ', 0, 0));
    for (const char* holder : { "libqt6gui6", "libqt6sql6-sqlite", "qt6-qpa-plugins" })
        QVERIFY2(names.contains(holder), qPrintable(fields.out));
    QVERIFY2(!names.contains("qt6-base-abi"), qPrintable(fields.out));
    // removeDuplicates returns how many it took out, so 0 means each name stood there once. It
    // changes the list and so comes last.
    QCOMPARE(names.removeDuplicates(), 0);
}

// Debian's own checks of a package: no error, no warning.
void tst_DebPackage::lintianFindsNothing()
{
    if (QStandardPaths::findExecutable("lintian").isEmpty())
        QSKIP("lintian is not installed");
    const Run lintian = run("lintian", { m_package });
    QStringList findings;
    // Only errors and warnings count; lintian's milder tags pass.
    for (const QString& line : (lintian.out + lintian.err).split('\n'))
        if (line.startsWith("E: ") || line.startsWith("W: "))
            findings.append(line);
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
    // Checked after the findings, so that a failure lists the tags first.
    QVERIFY2(lintian.status == 0, qPrintable(lintian.out + lintian.err));
}

void tst_DebPackage::runsFromThePackage()
{
    const Run version = run(m_launcher, { "--version" });
    QVERIFY2(version.status == 0, qPrintable(version.err));
    QVERIFY2(version.out.startsWith("ravo-app "), qPrintable(version.out));
    // The test itself never creates this HOME, so it would exist only if a started program had
    // made it; asking for the version must leave no data folder behind.
    QVERIFY(!QFileInfo::exists(m_root.filePath("home")));

    TempWorkDir work;
    QDir().mkpath("Lokfotos");
    // The database and picture paths are relative, so the collection is built from inside its own
    // folder.
    QVERIFY(QDir::setCurrent("Lokfotos"));
    TestSupport::openFreshDatabase();
    const int series = CollectionFixture::addSeries("BR 101", CollectionFixture::addGroup("Elektro"));
    CollectionFixture::addEntry(series, "101 001", "Köln", "", QDate(2011, 3, 7));
    TestSupport::closeDatabase();
    // run() starts programs in the current folder. From the parent, the launcher has to find the
    // collection by its argument.
    QVERIFY(QDir::setCurrent(".."));

    const Run clean = run(m_launcher, { QDir(work.path()).filePath("Lokfotos"), "--check" });
    QVERIFY2(clean.status == 0, qPrintable(clean.out + clean.err));
    QVERIFY2(clean.out.startsWith("Datenbank: in Ordnung.\nSammlung: keine Befunde."), qPrintable(clean.out));
    // No database row names this picture, so the same check now has a finding: status 1 instead of
    // 0, with the file named in the output.
    TestSupport::writeImage(QDir(work.path()).filePath("Lokfotos/Data/Pictures/Folder001/niemand.jpg"), 40, 30);
    const Run found = run(m_launcher, { QDir(work.path()).filePath("Lokfotos"), "--check" });
    QCOMPARE(found.status, 1);
    QVERIFY2(found.out.contains("niemand.jpg"), qPrintable(found.out));
}

QTEST_GUILESS_MAIN(tst_DebPackage)
#include "tst_DebPackage.moc"
