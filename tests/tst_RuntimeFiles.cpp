/*
 * Checks where the program takes its images from when the working folder has none, has a foreign
 * images folder or has a file that does not decode. Init builds an install tree with lib and share
 * inside the temporary folder and tells RuntimeFiles that the executable lies in lib. Each test
 * then prepares the working folder before it creates a button or dialog, and compares the result
 * with the file in share.
 */
#include "pictures/RuntimeFiles.h"
#include "support/TestSupport.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/scene/Picture.h"

#include <QDir>

// The program's images are found in the working directory or, where they are
// missing or broken there, in the install beside the executable: here an
// install tree of the built layout, which the program's path stands for.
class tst_RuntimeFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void shareFolderBesideTheExecutable();
    void buttonsFromTheInstall_data();
    void buttonsFromTheInstall();
    void dialogIconFromTheInstall_data();
    void dialogIconFromTheInstall();

private:
    static void placeDataFolder(const QString& kind, const QString& file);

    RecordingPrompt m_prompt;
    std::unique_ptr<TempWorkDir> m_work;
    QString m_share;
};

void tst_RuntimeFiles::init()
{
    m_work = std::make_unique<TempWorkDir>();
    const QString prefix = m_work->path() + "/install";
    QVERIFY(QDir().mkpath(prefix + "/lib/ravo-app"));
    m_share = prefix + "/share/ravo-app";
    QVERIFY(QDir().mkpath(m_share));
    // installRuntimeFiles is given no target, so the working folder is moved to share for the call
    // and back afterwards. Left there, the tests would find the images in the first place
    // searched.
    QVERIFY(QDir::setCurrent(m_share));
    TestSupport::installRuntimeFiles();
    QVERIFY(QDir::setCurrent(m_work->path()));
    RuntimeFiles::setExecutableFolder(prefix + "/lib/ravo-app");
    UserPrompt::install(&m_prompt);
    TestSupport::openFreshDatabase();
}

void tst_RuntimeFiles::cleanup()
{
    TestSupport::closeDatabase();
    // The executable folder is set through a static call and outlasts the test, so it is emptied
    // before the tree it points to is deleted.
    RuntimeFiles::setExecutableFolder(QString());
    m_work.reset();
}

void tst_RuntimeFiles::shareFolderBesideTheExecutable()
{
    QCOMPARE(RuntimeFiles().shareFolder(), m_share);
    // The order is the rule here: the working folder comes first and the install second.
    QCOMPARE(
        RuntimeFiles().places("images/more.png"), QStringList({ "./images/more.png", m_share + "/images/more.png" }));
}

// kind: what the data folder holds where the program looks first.
void tst_RuntimeFiles::placeDataFolder(const QString& kind, const QString& file)
{
    if (kind == "nothing")
        return;
    // A photographer's own folder "images", likely in ~/Bilder/Lokfotos.
    TestSupport::writeImage("images/Urlaub-2019-001.jpg", 640, 480);
    // "broken file" also gets the photo above, so it differs from "own photos" only by the
    // undecodable file itself.
    if (kind == "broken file")
        TestSupport::writeFile(file, "no picture here");
}

void tst_RuntimeFiles::buttonsFromTheInstall_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::newRow("no images folder") << "nothing";
    QTest::newRow("a folder of own photos") << "own photos";
    QTest::newRow("a button that does not decode") << "broken file";
}

// The tiles keep their edit and delete buttons, and the pages their arrows.
void tst_RuntimeFiles::buttonsFromTheInstall()
{
    QFETCH(QString, dataFolder);
    for (const auto& [kind, file] : { std::pair(EditButton, "Bearbeiten-Button.png"),
             std::pair(DeleteButton, "Loeschen-Button.png"), std::pair(MoreButton, "more.png") }) {
        placeDataFolder(dataFolder, QString("images/") + file);
        const Picture button(kind);
        QVERIFY2(!button.picture().isNull(), file);
        QCOMPARE(button.imagePath(), m_share + "/images/" + file);
        // The button may be smaller than its file, so the file is scaled to the button's size in
        // the same fast way. Both sides get one pixel format, since images of different formats do
        // not compare as equal.
        QCOMPARE(button.picture().toImage().convertToFormat(QImage::Format_ARGB32),
            QImage(m_share + "/images/" + file)
                .scaled(button.picture().size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .convertToFormat(QImage::Format_ARGB32));
    }
}

void tst_RuntimeFiles::dialogIconFromTheInstall_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::newRow("no icon") << "nothing";
    QTest::newRow("an icon that does not decode") << "broken file";
}

void tst_RuntimeFiles::dialogIconFromTheInstall()
{
    QFETCH(QString, dataFolder);
    placeDataFolder(dataFolder, "Lok.ico");
    const LocPictureForm form(-1, nullptr);
    QVERIFY(!form.windowIcon().isNull());
    // QIcon has no comparison operator, so the sizes it offers stand in for its identity.
    QCOMPARE(form.windowIcon().availableSizes(), QIcon(m_share + "/Lok.ico").availableSizes());
}

QTEST_MAIN(tst_RuntimeFiles)
#include "tst_RuntimeFiles.moc"
