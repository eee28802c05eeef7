#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/LocPictureForm.h"

#include <QDir>

#include <memory>

// The picture form on a mount that refuses to sync, through the interposed
// file calls of the crash test: a folder that cannot be synced is no
// failure, a copy that cannot be synced is.
class tst_RefusedSync : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void importUnderRefusal_data();
    void importUnderRefusal();

private:
    std::unique_ptr<TempWorkDir> m_workDir;
};

void tst_RefusedSync::init()
{
    m_workDir = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
}

void tst_RefusedSync::cleanup()
{
    qunsetenv("RAVO_REFUSE_SYNC");
    TestSupport::closeDatabase();
    m_workDir.reset();
}

void tst_RefusedSync::importUnderRefusal_data()
{
    QTest::addColumn<QByteArray>("refusal");
    QTest::addColumn<bool>("stored");

    QTest::newRow("folder: EINVAL") << QByteArray("folder EINVAL") << true;
    QTest::newRow("folder: ENOTSUP") << QByteArray("folder ENOTSUP") << true;
    QTest::newRow("folder: EBADF") << QByteArray("folder EBADF") << true;
    QTest::newRow("folder: EIO") << QByteArray("folder EIO") << false;
    QTest::newRow("copy: EINVAL") << QByteArray("file EINVAL") << false;
    QTest::newRow("copy: EIO") << QByteArray("file EIO") << false;
}

void tst_RefusedSync::importUnderRefusal()
{
    QFETCH(QByteArray, refusal);
    QFETCH(bool, stored);
    const QString photo = QDir::current().absoluteFilePath("photos/photo.jpg");
    TestSupport::writeImage(photo, 800, 600);
    LocPictureForm form(1, nullptr);
    form.show();
    ModalAnswerer chooser;
    chooser.chooseFile(photo);
    QVERIFY(clickButton(&form, "Bild auswählen"));
    QVERIFY(chooser.waitUntilAnswered());

    // A box, if any, comes and is answered while the button is pressed.
    qputenv("RAVO_REFUSE_SYNC", refusal);
    ModalAnswerer answerer;
    answerer.press("OK");
    QVERIFY(clickButton(&form, "Bild speichern"));

    QCOMPARE(answerer.seen.size(), stored ? 0 : 1);
    QCOMPARE(form.isSaved(), stored);
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_picture").toInt(), stored ? 1 : 0);
    QCOMPARE(QDir("./Data/Pictures/Folder001").entryList(QDir::Files).size(), stored ? 1 : 0);
    if (!stored)
        QCOMPARE(answerer.seen.value(0).title, QString("Datei-Fehler"));
}

QTEST_MAIN(tst_RefusedSync)
#include "tst_RefusedSync.moc"
