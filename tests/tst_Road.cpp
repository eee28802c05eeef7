/*
 * Takes one record through the real window with simulated clicks and keys and checks database
 * rows, files and scene after each stage. oneSighting runs capture, then search, then clicks the
 * edit and delete tiles, so each stage needs what the one before it left behind. Answers to modal
 * dialogs are queued in a ModalAnswerer before the click that opens them, and waitUntilAnswered
 * tells afterwards whether they were used up. The scene is read afresh from the navigator's
 * current page each time.
 */
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureItem.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"

#include <QDateEdit>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QTableView>
#include <QTextEdit>

using namespace CollectionFixture;
using FormDriver::buddyOf;
using FormDriver::typeText;

// One sighting through the real main window: captured from the group's
// query dialog with a photo, listed, edited and deleted from its tile.
class tst_Road : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneSighting();

private:
    void capture(PictureItem* group, const QString& photo);
    void search(PictureItem* group);
    void click(Picture* item);
    Picture* sceneItem(int kind);
    QStringList sceneTexts();

    std::unique_ptr<TempWorkDir> m_work;
    // Installed by its address in init, so it is a member that outlives the test function and not
    // a local.
    DialogPrompt m_prompt;
};

// The work directory comes first, since the later steps write below relative paths. The window is
// built by the test itself, after these rows exist.
void tst_Road::init()
{
    m_work = std::make_unique<TempWorkDir>();
    UserPrompt::install(&m_prompt);
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
    const QString groupPicture = "./Data/Pictures/AuxFolder/diesel.jpg";
    TestSupport::writeImage(groupPicture, 800, 600);
    addSeries("218", addGroup("Diesel", groupPicture));
    LocDataManager::instance()->reloadLocModels();
}

// Reverse order of init: the database is closed before its directory is given up.
void tst_Road::cleanup()
{
    TestSupport::closeDatabase();
    m_work.reset();
}

// Returns the first match, or nullptr if the page has none, which the test also uses to show that
// a tile is gone. Look the item up again after the page has been rebuilt and do not keep the
// pointer.
Picture* tst_Road::sceneItem(int kind)
{
    for (QGraphicsItem* item : ColorSetting::instance()->navigator->current()->items())
        if (auto* picture = qgraphicsitem_cast<Picture*>(item); picture && picture->kind() == kind)
            return picture;
    return nullptr;
}

// dynamic_cast also finds classes derived from QGraphicsTextItem, whose own type() would make
// qgraphicsitem_cast miss them.
QStringList tst_Road::sceneTexts()
{
    QStringList texts;
    for (QGraphicsItem* item : ColorSetting::instance()->navigator->current()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            texts.append(text->toPlainText());
    return texts;
}

void tst_Road::click(Picture* item)
{
    QVERIFY(item);
    QGraphicsView* view = ColorSetting::instance()->graphicsView;
    // Scrolling has to come before mapFromScene, whose result depends on the scroll position.
    view->ensureVisible(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(item->sceneBoundingRect().center()));
}

// Steps 1 to 4: "Neue Lok" in the query dialog, typed and saved, a photo
// through the picture form, then both dialogs closed.
void tst_Road::capture(PictureItem* group, const QString& photo)
{
    // The answers are used in the order queued: query dialog, entry form, picture form, file
    // dialog. The later ones open from clicks made inside the earlier ones.
    ModalAnswerer answerer;
    answerer.act([](QWidget* query) {
        QVERIFY(clickButton(query, "Neue Lok"));
        QVERIFY(clickButton(query, "Schliessen"));
    });
    answerer.act([](QWidget* form) {
        FormDriver::typeText(buddyOf<QLineEdit>(form, "Nummer:"), "218 001-5");
        FormDriver::typeText(buddyOf<QLineEdit>(form, "Ort:"), "Hamm (Westf)");
        FormDriver::typeText(buddyOf<QTextEdit>(form, "Kommentar:"), "mit IC nach Norddeich");
        QVERIFY(clickButton(form, "Speichern"));
        QVERIFY(clickButton(form, "Neues Bild"));
        // No date was typed: 3 May 2010 is the modification time the test gave the photo.
        QCOMPARE(form->findChild<QDateEdit*>()->date(), QDate(2010, 5, 3));
        QCOMPARE(buddyOf<QTableView>(form, "Verzeichnisse der Bilder")->model()->rowCount(), 1);
        QVERIFY(clickButton(form, "Schliessen"));
    });
    answerer.act([](QWidget* pictureForm) {
        QVERIFY(clickButton(pictureForm, "Bild auswählen"));
        QVERIFY(clickButton(pictureForm, "Bild speichern"));
    });
    answerer.chooseFile(photo);
    QTest::mouseClick(group, Qt::LeftButton);
    QVERIFY(answerer.waitUntilAnswered());
    // The query dialog, the entry form, the picture form and the file dialog.
    QCOMPARE(answerer.seen.size(), 4);
}

// Step 5: the group again, "Suchen" with the preset choices.
void tst_Road::search(PictureItem* group)
{
    ModalAnswerer answerer;
    answerer.press("Suchen");
    QTest::mouseClick(group, Qt::LeftButton);
    QVERIFY(answerer.waitUntilAnswered());
}

void tst_Road::oneSighting()
{
    const QString photo = QDir::current().absoluteFilePath("Fotos/218 001.jpg");
    TestSupport::writeImage(photo, 1600, 1200);
    {
        // setFileTime needs an open file, and Append leaves the image bytes as they are. The block
        // closes the file before the window uses it.
        QFile file(photo);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.setFileTime(QDateTime(QDate(2010, 5, 3), QTime(9, 30)), QFileDevice::FileModificationTime));
    }
    ApplWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* group = window.findChild<PictureItem*>();
    QVERIFY(group);
    QVERIFY(!group->icon().isNull());

    capture(group, photo);
    const int entry = TestSupport::scalar("SELECT id FROM loc_seen WHERE nummer = '218 001-5'").toInt();
    // A query without a row would give 0 here.
    QVERIFY(entry > 0);
    QCOMPARE(TestSupport::scalar("SELECT locseendate FROM loc_seen").toDate(), QDate(2010, 5, 3));
    const QString copy = TestSupport::scalar("SELECT pictAuxPath FROM loc_picture").toString();
    QVERIFY2(QFile::exists(copy), qPrintable(copy));
    QCOMPARE(TestSupport::scalar("SELECT pictOrigPath FROM loc_picture").toString(), photo);

    search(group);
    QVERIFY2(sceneTexts().contains("1 Eintrag der Baureihe 218"), qPrintable(sceneTexts().join(" | ")));
    QVERIFY(sceneTexts().contains("mit IC nach Norddeich"));
    Picture* shown = sceneItem(Photo);
    QVERIFY(shown);
    // The tile shows the collection's copy but still knows where the original lies.
    QCOMPARE(shown->imagePath(), copy);
    QCOMPARE(shown->sourcePath(), photo);
    QVERIFY(!shown->picture().isNull());
    QCOMPARE(sceneItem(EditButton)->id(), entry);

    // Step 6: edited from the tile; closing the form writes the change and
    // the page is built again from the database.
    ModalAnswerer edit;
    edit.act([](QWidget* form) {
        auto* comment = buddyOf<QTextEdit>(form, "Kommentar:");
        // Moves the cursor to the end, so that ", Regen" is appended to the text already there.
        QTest::keyClick(comment, Qt::Key_End, Qt::ControlModifier);
        typeText(comment, ", Regen");
        QVERIFY(clickButton(form, "Schliessen"));
    });
    click(sceneItem(EditButton));
    QVERIFY(edit.waitUntilAnswered());
    QCOMPARE(TestSupport::scalar("SELECT kommentar FROM loc_seen").toString(), QString("mit IC nach Norddeich, Regen"));
    QVERIFY2(sceneTexts().contains("mit IC nach Norddeich, Regen"), qPrintable(sceneTexts().join(" | ")));

    ModalAnswerer removal;
    removal.press("Ja");
    click(sceneItem(DeleteButton));
    QVERIFY(removal.waitUntilAnswered());
    QCOMPARE(removal.seen.first().title, QString("Eintrag Entfernen"));
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_seen").toInt(), 0);
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_picture").toInt(), 0);
    // Deleting takes the copy with it and leaves the user's own photo alone.
    QVERIFY(!QFile::exists(copy));
    QVERIFY(QFile::exists(photo));
    QVERIFY(!sceneItem(EditButton));
    QVERIFY2(sceneTexts().contains("0 Einträge der Baureihe 218"), qPrintable(sceneTexts().join(" | ")));
}

QTEST_MAIN(tst_Road)
#include "tst_Road.moc"
