#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/LocseenForm.h"
#include "ui/scene/TilePicture.h"

#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>
#include <QTextEdit>

#include <memory>

// Rows that another program, an old backup or a damaged page left behind,
// of a kind this program never writes itself.
class tst_ForeignRows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entryWithoutAValidIdOpensAsMissing_data();
    void entryWithoutAValidIdOpensAsMissing();
    void pictureWithoutCopyPathIsAnUnreadableCopy_data();
    void pictureWithoutCopyPathIsAnUnreadableCopy();

private:
    std::unique_ptr<TempWorkDir> m_work;
    // Owned here while UserPrompt gets the raw pointer; cleanup() leaves it alone, so it lives
    // until the next init() replaces it.
    std::unique_ptr<DialogPrompt> m_prompt;
    int m_seriesId = 0;
};

void tst_ForeignRows::init()
{
    // The directory comes first because the runtime files are found by relative paths.
    m_work = std::make_unique<TempWorkDir>();
    m_prompt = std::make_unique<DialogPrompt>();
    UserPrompt::install(m_prompt.get());
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
    m_seriesId = CollectionFixture::addSeries("E 94", CollectionFixture::addGroup("Elektro"));
    LocDataManager::instance()->reloadLocModels();
}

void tst_ForeignRows::cleanup()
{
    TestSupport::closeDatabase();
    m_work.reset();
}

void tst_ForeignRows::entryWithoutAValidIdOpensAsMissing_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("id 0") << 0;
    QTest::newRow("id -1, the new entry's") << -1;
    QTest::newRow("id -5") << -5;
}

// The edit button of such an entry: the box of an entry that no longer
// exists, no form, and nothing written. Should a form open, it is filled
// in and saved as a user would, which shows what it would write.
void tst_ForeignRows::entryWithoutAValidIdOpensAsMissing()
{
    QFETCH(int, id);
    // The id is written outright so that the row carries exactly the tested value: id -5 gives
    // VALUES (-5, '194 158', ...).
    TestSupport::exec(QString("INSERT INTO loc_seen (id, nummer, locseenid, ort, kommentar, startdate, locseendate) "
                              "VALUES (%1, '194 158', %2, 'Basel', 'fremd', '2000-01-01', '2020-05-01')")
                          .arg(id)
                          .arg(m_seriesId));
    ModalAnswerer answerer;
    answerer.act([](QWidget* modal) {
        // A modal with an OK button is taken as the expected box; anything else is treated as the
        // form.
        if (clickButton(modal, "OK"))
            return;
        FormDriver::typeText(FormDriver::buddyOf<QLineEdit>(modal, "Nummer:"), "1");
        FormDriver::typeText(FormDriver::buddyOf<QLineEdit>(modal, "Ort:"), "Olten");
        FormDriver::typeText(FormDriver::buddyOf<QTextEdit>(modal, "Kommentar:"), "neu");
        clickButton(modal, "Speichern");
        // Closing the form too lets the blocked editLocseen() return, so the test fails at a
        // comparison instead of hanging.
        clickButton(modal, "Schliessen");
    });
    // Starts away from the expected 0, which shows that editLocseen() sets it even when it opens
    // nothing.
    int resultEntryId = 99;
    QString number = "x";

    const bool changed = LocDataManager::instance()->editLocseen(id, &resultEntryId, &number);

    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("Eintrag fehlt"));
    QCOMPARE(answerer.seen.first().text, QString("Der Eintrag %1 existiert nicht mehr.").arg(id));
    QVERIFY(!changed);
    QCOMPARE(resultEntryId, 0);
    // Without a WHERE clause an added row would show as well as a changed one. Id -5 in series 1
    // must read "-5 194 158 Basel 1".
    QCOMPARE(TestSupport::column("SELECT id || ' ' || nummer || ' ' || ort || ' ' || locseenid FROM loc_seen"),
        QStringList(QString("%1 194 158 Basel %2").arg(id).arg(m_seriesId)));
}

void tst_ForeignRows::pictureWithoutCopyPathIsAnUnreadableCopy_data()
{
    QTest::addColumn<QVariant>("path");
    QTest::addColumn<int>("counted");
    QTest::newRow("empty path") << QVariant(QString("")) << 1;
    QTest::newRow("NULL path") << QVariant(QMetaType(QMetaType::QString)) << 0;
}

// Never drawn, and "Bild zeigen" tells that the copy cannot be found. An
// empty path is counted and chosen like any entry picture; a NULL one
// matches no pattern, so the statistics and the start view leave it out.
void tst_ForeignRows::pictureWithoutCopyPathIsAnUnreadableCopy()
{
    QFETCH(QVariant, path);
    QFETCH(int, counted);
    const int entryId = CollectionFixture::addEntry(m_seriesId, "194 158", "Basel", "fremd", QDate(2020, 5, 1));
    CollectionFixture::insert("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, "
                              "locpictureid) VALUES (?, '/fotos/a.jpg', 500, 750, ?)",
        { path, entryId });
    LocDataManager* data = LocDataManager::instance();

    QCOMPARE(data->countLocPictures(), counted);
    QCOMPARE(data->countPicturesOfLocseen(entryId), 1);
    QList<QSqlRecord> records;
    const std::optional<PictureSpan> span = data->pictureSpan();
    QVERIFY(span);
    data->getLocPictureAt(0, *span, records);
    QCOMPARE(records.size(), counted);
    records.clear();
    data->getPicturesOfLocseen(entryId, records);
    QVERIFY(TilePicture::makeTilePictures(records, 80, entryId).isEmpty());

    LocseenForm form(entryId, 0, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableView* table = FormControls::table(&form);
    QCOMPARE(table->model()->rowCount(), 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
    ModalAnswerer answerer;
    answerer.press("OK");
    QVERIFY(clickButton(&form, "Bild zeigen"));
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.first().title, QString("File-Info"));
    QCOMPARE(answerer.seen.first().text, QString("Die Datei konnte nicht gefunden werden!"));
}

// The moc file is included below because the Q_OBJECT class is defined in this source file, not in
// a header.
QTEST_MAIN(tst_ForeignRows)
#include "tst_ForeignRows.moc"
