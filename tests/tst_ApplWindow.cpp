/*
 * Drives the main window over small collections in a temporary directory and checks its start
 * state, tool bars, background changes, start view and dialogs. init() prepares directory,
 * database, runtime files and prompt but no window; rows meant for the start view have to be added
 * before a test makes the window. Actions are triggered as a user would trigger them, and the
 * outcome is read from the current scene, the widgets or the settings table. A press or a trigger
 * may replace the scene or its items, so these are looked up again afterwards.
 */
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/ExifWriter.h"
#include "support/FormControls.h"
#include "support/ModalAnswerer.h"
#include "support/SceneCollection.h"
#include "support/SceneItems.h"
#include "support/TestSupport.h"
#include "ui/dialogs/PhotoDayDialog.h"
#include "ui/dialogs/SightingPanel.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/PictureScrollList.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/StartView.h"
#include "ui/scene/TextItem.h"

#include <QAction>
#include <QFontInfo>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

using namespace SceneCollection;
using namespace SceneItems;
using FormControls::backgroundButton;

namespace {

// Compared as a whole with the text of the box in informationBox(), so the spaces count too, down
// to the one after the last tag.
const char* AboutText
    = "Version 1.1.<p><b>Einleitung</b><p>Die Anwendung soll dazu dienen, dass Fotos einer bereits vorliegenden "
      "Fotosammlung, anhand von Angaben wie Baureihe und Nummer zusammengeführt werden können. Dies wird damit "
      "erreicht, "
      "dass ein einzelnes sogenanntes Fotoereignis dokumentiert und mit den dazugehörenden Fotos erfasst wird. Somit "
      "wird gewährleistet, dass diese, auch 'Einträge' genannt, nach gewissen Suchkriterien dargestellt werden können. "
      "Dem Benutzer wird damit ermöglicht, dass er z.B. sämtliche Einträge einer Lokomotive mit einer bestimmten "
      "Nummer, "
      "die er im Laufe der Zeit mehrere Male abgelichtet hat, auf einen Blick zu sehen bekommt.</p><p><b>Aufbaustruktur"
      "</b><p>Damit eine optimale Übersicht erreicht werden kann, wird folgende Aufbaustruktur vorgegeben: "
      "Baureihe-Gruppen welche eine oder mehrere Baureihen beinhalten. Z.B. kann eine Gruppe mit 'Krokodile' benannt "
      "werden, darunter sind dann Baureihen wie 'Ce 6/8, Be 6/8 etc.' eingetragen. Unter einer 'Baureihe' werden dann "
      "die entsprechenden 'Einträge' erfasst. Ein 'Eintrag' hält Name, Nummer, Ort, Datum und einen bis 200 Zeichen "
      "langen Kommentar fest, sowie max. 6 Fotos.</p> ";

// The colour of the band under the button's image.
QColor iconBand(QWidget* window)
{
    // Pixel (40, 70) lies below the image, which takes the upper 60 rows, and within the 88
    // columns of the band.
    return backgroundButton(window)->icon().pixmap(QSize(120, 80)).toImage().pixelColor(40, 70);
}

// Finds the items whose type() is that of Item, in the order of items(), which is topmost first.
// value(0) of the result is therefore the topmost one, or null in a scene without any.
template <typename Item> QList<Item*> itemsOf(QGraphicsScene* scene)
{
    QList<Item*> found;
    for (QGraphicsItem* item : scene->items())
        if (auto* cast = qgraphicsitem_cast<Item*>(item))
            found.append(cast);
    return found;
}

Picture* pictureOf(QGraphicsScene* scene, int kind)
{
    for (Picture* picture : itemsOf<Picture>(scene))
        if (picture->kind() == kind)
            return picture;
    return nullptr;
}

// Every box of the scene has the tile colour of the current background.
bool boxesAre(QGraphicsScene* scene, const QColor& color)
{
    const QList<QGraphicsRectItem*> boxes = itemsOf<QGraphicsRectItem>(scene);
    // all_of() is true for an empty list, so a scene without boxes is ruled out first; a rebuild
    // that drew nothing would otherwise pass.
    return !boxes.isEmpty() && std::all_of(boxes.begin(), boxes.end(), [&](QGraphicsRectItem* box) {
        return box->brush().color() == color && box->brush().style() == Qt::SolidPattern;
    });
}

}

// QtTest runs the private slots in the order of declaration, on one object. init() and cleanup()
// surround each run, data rows included, and a slot ending in _data fills the table for the slot
// it is named after.
class tst_ApplWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStart();
    void sceneFonts_data();
    void sceneFonts();
    void toolBarsAndColourMenu();
    void widthStaysBetween600And1300_data();
    void widthStaysBetween600And1300();
    void startPicture_data();
    void startPicture();
    void backgroundButtonShowsItsImageOverTheBand();
    void backgroundButtonBeforeAnyPickDoesNothing();
    void pickingTheCurrentColourOnlyChangesTheIcon();
    void backgroundChangeRebuilds_data();
    void backgroundChangeRebuilds();
    void backgroundChangeAfterDeletingInTheNumberView();
    void ctrlQClosesAndStoresTheColour();
    void informationBox();
    void groupFormOpensModally();
    void photoDayShowsTheSeriesOfItsLastSighting();
    void startViewIsTheOneBuiltFromItsRows_data();
    void startViewIsTheOneBuiltFromItsRows();

private:
    void numberView();

    std::unique_ptr<TempWorkDir> m_work;
    std::unique_ptr<RecordingPrompt> m_prompt;
    std::unique_ptr<ApplWindow> m_window;
    // Set by the tests that need it; numberView() adds its entries to this series, so the series
    // has to exist before that call.
    int m_seriesId = 0;
};

void tst_ApplWindow::init()
{
    // The working directory comes first, since the database and the runtime files are placed in
    // whatever directory is current.
    m_work = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
    m_prompt = std::make_unique<RecordingPrompt>();
    UserPrompt::install(m_prompt.get());
}

void tst_ApplWindow::cleanup()
{
    // QtTest calls this after a failed test too, so the window may be missing, which reset()
    // allows. The window goes while the database is open, and the directory last, because the
    // database file lies in it.
    m_window.reset();
    TestSupport::closeDatabase();
    m_prompt.reset();
    m_work.reset();
}

void tst_ApplWindow::firstStart()
{
    m_window = std::make_unique<ApplWindow>();
    QCOMPARE(m_window->windowTitle(), QString("Ravo App"));
    QCOMPARE(m_window->size(), QSize(1280, 850));
    QCOMPARE(m_window->minimumWidth(), 600);
    QCOMPARE(m_window->maximumWidth(), 1300);
    QVERIFY(!m_window->findChild<QMenuBar*>());
    QVERIFY(!m_window->findChild<QStatusBar*>());

    ColorSetting* settings = ColorSetting::instance();
    QGraphicsView* view = m_window->findChild<QGraphicsView*>();
    QCOMPARE(settings->graphicsView, view);
    QCOMPARE(view->scene(), currentScene());
    QCOMPARE(view->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(currentScene()->level(), 0);
    QVERIFY(currentScene()->startView());
    QCOMPARE(currentScene()->backgroundBrush(), QBrush(Qt::gray, Qt::SolidPattern));
    // Nothing but the invisible anchor: no start picture without pictures.
    QCOMPARE(currentScene()->items().size(), 1);

    auto* scrollArea = m_window->findChild<QScrollArea*>();
    QVERIFY(qobject_cast<PictureScrollList*>(scrollArea->widget()));
    QCOMPARE(scrollArea->minimumWidth(), 152);
    QCOMPARE(scrollArea->maximumWidth(), 152);
    QCOMPARE(scrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(scrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(scrollArea->viewport()->backgroundRole(), QPalette::Dark);
    QVERIFY(scrollArea->viewport()->autoFillBackground());
    QCOMPARE(scrollArea->widget()->findChildren<QToolButton*>().size(), 0);

    // Geometry and visibility are settled once the window is on screen, so the checks of the
    // layout wait for it.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(scrollArea->width(), 152);
    QVERIFY(scrollArea->verticalScrollBar()->isVisible());
    QVERIFY(scrollArea->geometry().right() < view->geometry().left());
}

void tst_ApplWindow::sceneFonts_data()
{
    QTest::addColumn<bool>("madeAhead");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("pixels");

    // Made by the window, or ahead on another thread as the start does.
    for (const bool ahead : { false, true }) {
        const char* how = ahead ? "ahead" : "here";
        // The pixel sizes match points x 120 / 72 without the fraction: 14 pt gives 23, 12 pt 20,
        // 10 pt 16, 9 pt 15 and 8 pt 13.
        QTest::addRow("%s 0 bold 14 pt", how) << ahead << 0 << true << 23;
        QTest::addRow("%s 1 italic 12 pt", how) << ahead << 1 << false << 20;
        QTest::addRow("%s 2 bold 10 pt", how) << ahead << 2 << true << 16;
        QTest::addRow("%s 3 italic 10 pt", how) << ahead << 3 << false << 16;
        QTest::addRow("%s 4 italic 9 pt", how) << ahead << 4 << false << 15;
        QTest::addRow("%s 5 italic 8 pt", how) << ahead << 5 << false << 13;
    }
}

void tst_ApplWindow::sceneFonts()
{
    QFETCH(bool, madeAhead);
    QFETCH(int, index);
    QFETCH(bool, bold);
    QFETCH(int, pixels);
    // Stays a default future unless the row asks for fonts made ahead; the window then makes them
    // itself.
    QFuture<QList<SceneFont>> ahead;
    if (madeAhead)
        ahead = QtConcurrent::run([] { return SceneFonts::make(ColorSetting::fontFamily()); });
    m_window = std::make_unique<ApplWindow>(ahead);
    const QFont font = ColorSetting::instance()->fontAt(index);
    // QFontInfo describes the face the system matched, while QFont keeps what was asked for, so
    // style and size are checked on the former.
    const QFontInfo shown(font);
    QCOMPARE(shown.bold(), bold);
    QCOMPARE(shown.italic(), !bold);
    QCOMPARE(shown.pixelSize(), pixels);
    // Arial itself, or the face the system puts in its place.
    QCOMPARE(font.family(), QString("Arial"));
}

void tst_ApplWindow::toolBarsAndColourMenu()
{
    m_window = std::make_unique<ApplWindow>();
    // findChildren() lists the bars in the order in which they became children of the window, and
    // the indexes below depend on that order.
    const QList<QToolBar*> bars = m_window->findChildren<QToolBar*>();
    QCOMPARE(bars.size(), 3);
    QCOMPARE(bars.at(0)->windowTitle(), QString("Exit"));
    QCOMPARE(bars.at(1)->windowTitle(), QString("Hintergrund"));
    QCOMPARE(bars.at(2)->windowTitle(), QString("Sammlung"));
    QCOMPARE(bars.at(2)->iconSize(), bars.at(1)->iconSize());
    QCOMPARE(m_window->toolBarArea(bars.at(2)), m_window->toolBarArea(bars.at(1)));
    QCOMPARE(bars.at(2)->actions().at(2)->text(), QString("Fototag importieren"));
    QCOMPARE(bars.at(2)->actions().at(2)->shortcut(), QKeySequence("Ctrl+I"));
    QVERIFY(!bars.at(2)->actions().at(2)->icon().isNull());
    QCOMPARE(bars.at(2)->actions().at(3)->text(), QString("Statistik"));
    QCOMPARE(bars.at(2)->actions().at(3)->shortcut(), QKeySequence("Ctrl+T"));

    QStringList exitBar;
    for (QAction* action : bars.at(0)->actions())
        exitBar.append(action->isSeparator() ? "|" : action->text());
    QCOMPARE(exitBar, QStringList({ "Beenden", "|" }));
    QStringList backgroundBar;
    for (QAction* action : bars.at(1)->actions())
        backgroundBar.append(action->isSeparator() ? "|" : action->text());
    // The first action carries the colour button as its widget and is checked further down, so the
    // comparison starts at the second.
    QCOMPARE(backgroundBar.mid(1), QStringList({ "|", "Baureihe-Gruppen bearbeiten", "|", "Info", "|" }));
    QCOMPARE(FormControls::action(m_window.get(), "Beenden")->shortcut(), QKeySequence("Ctrl+Q"));
    QAction* fleet = FormControls::action(m_window.get(), "Bestand");
    QVERIFY(bars.at(2)->actions().contains(fleet));
    QCOMPARE(fleet->shortcut(), QKeySequence("Ctrl+B"));
    QVERIFY(!fleet->toolTip().isEmpty());
    QVERIFY(!fleet->icon().isNull());

    QToolButton* button = backgroundButton(m_window.get());
    QCOMPARE(bars.at(1)->widgetForAction(bars.at(1)->actions().first()), button);
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    QStringList texts;
    QList<QColor> colors;
    for (QAction* action : button->menu()->actions()) {
        texts.append(action->text());
        colors.append(action->data().value<QColor>());
        QCOMPARE(action->icon().pixmap(QSize(75, 50)).toImage().pixelColor(37, 25), colors.last());
    }
    QCOMPARE(texts, QStringList({ "grau", "weiss", "schwarz", "blau", "gelb", "grün" }));
    // The menu follows the colour table, so an entry's place in the menu is also its index there:
    // schwarz is 2, the number that ctrlQClosesAndStoresTheColour() finds in the settings.
    QCOMPARE(colors, ColorScheme::colorTable());
    QCOMPARE(button->menu()->defaultAction()->text(), QString("grau"));
    QCOMPARE(iconBand(m_window.get()), QColor(Qt::gray));
}

void tst_ApplWindow::widthStaysBetween600And1300_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 300 << 600;
    QTest::newRow("wide") << 2000 << 1300;
    QTest::newRow("between") << 900 << 900;
}

void tst_ApplWindow::widthStaysBetween600And1300()
{
    QFETCH(int, requested);
    QFETCH(int, width);
    m_window = std::make_unique<ApplWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The window's minimum and maximum bound resize(): 300 becomes 600, 2000 becomes 1300, and 900
    // is kept.
    m_window->resize(requested, 800);
    QCOMPARE(m_window->width(), width);
}

void tst_ApplWindow::startPicture_data()
{
    QTest::addColumn<bool>("entryExists");
    QTest::newRow("one picture: always that one") << true;
    QTest::newRow("its entry is gone") << false;
}

// The collection holds one picture, so its path and position can be foretold. When the entry is
// deleted its picture row is left over, and the scene must then hold nothing but the anchor rather
// than a photo without its sighting.
void tst_ApplWindow::startPicture()
{
    QFETCH(bool, entryExists);
    m_seriesId = addSeries("Ae 6/6", addGroup("Loks"));
    const int entry = addEntry(m_seriesId, "11402", QDate(2021, 6, 1), "Gurtnellen");
    const int picture = addPicture(entry, 750, 500);
    if (!entryExists)
        TestSupport::exec("DELETE FROM loc_seen");

    m_window = std::make_unique<ApplWindow>();
    PictureScene* scene = currentScene();
    QVERIFY(scene->startView());
    Picture* photo = pictureOf(scene, Photo);
    QCOMPARE(bool(photo), entryExists);
    if (!entryExists) {
        QCOMPARE(scene->items().size(), 1);
        return;
    }
    QCOMPARE(photo->imagePath(), QString("./Data/Pictures/Folder001/copy%1.jpg").arg(picture));
    // A photo 750 wide is centred on x = 550: its left edge lies 375 to the left, at 175.
    QCOMPARE(photo->pos(), QPointF(550 - 375, 240));
}

// The compiled-in image, scaled into the upper 90 x 60 pixels, over the
// band of the background colour.
void tst_ApplWindow::backgroundButtonShowsItsImageOverTheBand()
{
    // Registers the compiled-in resources by hand; resources linked in from a static library may
    // otherwise not be found.
    Q_INIT_RESOURCE(resources);
    m_window = std::make_unique<ApplWindow>();
    QPixmap expected(120, 80);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    // The rectangle is 80 high, but the pixmap ends with row 79, so the band fills rows 60 to 79.
    // The columns from 88 on stay transparent.
    painter.fillRect(QRect(0, 60, 88, 80), QColor(Qt::gray));
    const QPixmap image(":/images/BGround.png");
    QVERIFY(!image.isNull());
    painter.drawPixmap(QRectF(0, 0, 90, 60), image, QRectF(0, 0, 100, 67));
    painter.end();
    const QImage shown = backgroundButton(m_window.get())->icon().pixmap(QSize(120, 80)).toImage();
    // Comparing two QImages also compares their formats, so both sides are brought to the same
    // one.
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), expected.toImage().convertToFormat(QImage::Format_ARGB32));
}

void tst_ApplWindow::backgroundButtonBeforeAnyPickDoesNothing()
{
    m_window = std::make_unique<ApplWindow>();
    // Puts scheme and scene at odds, white in the settings and gray on screen. A click that
    // applied either colour to the other side would show.
    ColorSetting::instance()->colorScheme().setBackgroundColor(Qt::white);
    backgroundButton(m_window.get())->click();
    QCOMPARE(ColorSetting::instance()->colorScheme().background(), QColor(Qt::white));
    QCOMPARE(currentScene()->backgroundBrush().color(), QColor(Qt::gray));
}

void tst_ApplWindow::pickingTheCurrentColourOnlyChangesTheIcon()
{
    m_seriesId = addSeries("Ae 6/6", addGroup("Loks"));
    addEntry(m_seriesId, "11402", QDate(2021, 6, 1));
    m_window = std::make_unique<ApplWindow>();
    currentScene()->setQuery(EntryQuery(m_seriesId, false, false, "Datum"));
    currentScene()->showEntries(false);
    // A QPointer turns null when its item is deleted, so it tells a rebuild of the scene from a
    // mere repaint.
    const QPointer<TextItem> aText = itemsOf<TextItem>(currentScene()).value(0);

    FormControls::action(m_window.get(), "schwarz")->trigger();
    QCOMPARE(iconBand(m_window.get()), QColor(Qt::black));
    QVERIFY(aText.isNull());
    const QPointer<TextItem> blackText = itemsOf<TextItem>(currentScene()).value(0);
    // The same pick a second time leaves the items alone; the text made after the first pick is
    // still there.
    FormControls::action(m_window.get(), "schwarz")->trigger();
    QVERIFY(!blackText.isNull());

    // Changed elsewhere in between, the button applies the picked colour again.
    ColorSetting::instance()->colorScheme().setBackgroundColor(Qt::white);
    // The last pick was black while the scheme now says white, so the click has something to apply
    // and the scene is built again.
    backgroundButton(m_window.get())->click();
    QVERIFY(blackText.isNull());
    QCOMPARE(ColorSetting::instance()->colorScheme().background(), QColor(Qt::black));
}

// A number seen 3 times and its number view opened from the badge.
void tst_ApplWindow::numberView()
{
    for (int k = 0; k < 3; ++k)
        addEntry(m_seriesId, "100", QDate(2021, 1, 1 + k));
    addEntry(m_seriesId, "200", QDate(2021, 2, 1));
    currentScene()->setQuery(EntryQuery(m_seriesId, true, false, "Datum"));
    currentScene()->showEntries(false);
    // Opens the number view at level 1, which currentScene() returns from here on.
    PictureScene::handlePress(pictureOf(currentScene(), CountBadge));
}

void tst_ApplWindow::backgroundChangeRebuilds_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("level 0, start view") << "start view";
    QTest::newRow("level 0, listing page 2") << "listing";
    QTest::newRow("level 1, number view") << "number view";
}

void tst_ApplWindow::backgroundChangeRebuilds()
{
    QFETCH(QString, state);
    m_seriesId = addSeries("Re 4/4", addGroup("Loks"));
    // Entry 1 with its picture gives the start view a photo; entries added later get the ids from
    // 2 on.
    addPicture(addEntry(m_seriesId, "start", QDate(2020, 1, 1)), 750, 500);
    m_window = std::make_unique<ApplWindow>();
    if (state == "listing") {
        // Entries 2 to 41 make 41 in all. The first page holds 40, so pressing the more button
        // leaves entry 41 alone on the second.
        inTransaction([this] {
            for (int k = 1; k <= 40; ++k)
                addEntry(m_seriesId, QString::number(k), QDate(2020, 1, 1).addDays(k));
        });
        currentScene()->setQuery(EntryQuery(m_seriesId, false, false, "Datum"));
        currentScene()->showEntries(false);
        PictureScene::handlePress(pictureOf(currentScene(), MoreButton));
        QCOMPARE(shownEntries(currentScene()), QList<int>({ 41 }));
    } else if (state == "number view") {
        numberView();
    }
    PictureScene* scene = currentScene();
    QStringList textsBefore;
    for (TextItem* text : itemsOf<TextItem>(scene))
        textsBefore.append(text->toPlainText());

    FormControls::action(m_window.get(), "schwarz")->trigger();

    QCOMPARE(currentScene(), scene);
    QCOMPARE(scene->backgroundBrush(), QBrush(Qt::black, Qt::SolidPattern));
    QVERIFY(boxesAre(scene, Qt::darkGray));
    for (TextItem* text : itemsOf<TextItem>(scene))
        QCOMPARE(text->defaultTextColor(), QColor(Qt::white));
    if (state == "start view") {
        QVERIFY(scene->startView());
        QVERIFY(pictureOf(scene, Photo));
        QCOMPARE(pictureOf(scene, Photo)->pos(), QPointF(175, 240));
        // The same entry and the same statistics, drawn again in the new colours.
        QStringList textsAfter;
        for (TextItem* text : itemsOf<TextItem>(scene))
            textsAfter.append(text->toPlainText());
        QCOMPARE(textsAfter, textsBefore);
    } else if (state == "listing") {
        // The rebuilt listing starts over at page 1 with 40 entries from entry 1 on, not at the
        // second page that was open.
        QCOMPARE(shownEntries(scene).size(), 40);
        QCOMPARE(shownEntries(scene).first(), 1);
    } else {
        // Entry 1 is the one numbered start, so the three sightings of 100 are entries 2 to 4.
        QCOMPARE(shownEntries(scene), QList<int>({ 2, 3, 4 }));
        // The number view still reports the change before the way back; level 0 then has to appear
        // in the new colours too.
        QVERIFY(scene->backgroundChanged());
        PictureScene::handlePress(pictureOf(scene, BackButton));
        PictureScene* level0 = currentScene();
        QCOMPARE(level0->level(), 0);
        QCOMPARE(level0->backgroundBrush(), QBrush(Qt::black, Qt::SolidPattern));
        QVERIFY(boxesAre(level0, Qt::darkGray));
        // This list shows a number once: entry 2 stands for 2, 3 and 4.
        QCOMPARE(shownEntries(level0), QList<int>({ 1, 2, 5 }));
    }
}

void tst_ApplWindow::backgroundChangeAfterDeletingInTheNumberView()
{
    m_seriesId = addSeries("Re 4/4", addGroup("Loks"));
    m_window = std::make_unique<ApplWindow>();
    numberView();
    // Deleting asks for confirmation, and the prompt says no unless told otherwise.
    m_prompt->answer = true;
    Picture* firstDelete = nullptr;
    // Here the sightings of 100 are entries 1 to 3, as no entry was added before them. The scene
    // has several delete buttons, so the id picks the one of entry 1.
    for (Picture* picture : itemsOf<Picture>(currentScene()))
        if (picture->kind() == DeleteButton && picture->id() == 1)
            firstDelete = picture;
    PictureScene::handlePress(firstDelete);
    QCOMPARE(shownEntries(currentScene()), QList<int>({ 2, 3 }));

    FormControls::action(m_window.get(), "blau")->trigger();
    // The rebuild has to work from the entries that remain: the deleted one must not come back
    // with the new colours.
    QCOMPARE(shownEntries(currentScene()), QList<int>({ 2, 3 }));
    QVERIFY(boxesAre(currentScene(), QColor(222, 222, 222)));
}

void tst_ApplWindow::ctrlQClosesAndStoresTheColour()
{
    m_window = std::make_unique<ApplWindow>();
    m_window->show();
    // A shortcut reaches the window's action when the window is active, so being exposed is not
    // enough here.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    FormControls::action(m_window.get(), "schwarz")->trigger();
    QCOMPARE(currentScene()->backgroundBrush().color(), QColor(Qt::black));

    QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!m_window->isVisible());
    m_window.reset();
    QCOMPARE(TestSupport::scalar("SELECT value FROM settings WHERE name = 'BG_COLOR'").toInt(), 2);

    // A second window on the same database must start with the stored colour, in the scene and on
    // the button alike.
    m_window = std::make_unique<ApplWindow>();
    QCOMPARE(currentScene()->backgroundBrush(), QBrush(Qt::black, Qt::SolidPattern));
    QCOMPARE(iconBand(m_window.get()), QColor(Qt::black));
}

void tst_ApplWindow::informationBox()
{
    m_window = std::make_unique<ApplWindow>();
    ModalAnswerer answerer;
    // Queued before the trigger, because trigger() does not return until the modal box is closed.
    answerer.press("OK");
    FormControls::action(m_window.get(), "Info")->trigger();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("Info zu Ravo App"));
    QCOMPARE(answerer.seen.first().text, QString(AboutText));
}

void tst_ApplWindow::groupFormOpensModally()
{
    m_window = std::make_unique<ApplWindow>();
    ModalAnswerer answerer;
    answerer.press("Escape");
    FormControls::action(m_window.get(), "Baureihe-Gruppen bearbeiten")->trigger();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().className, QString("LocGroupForm"));
}

namespace {

// What a scene shows, item by item in stacking order.
QStringList sceneContent(QGraphicsScene* scene)
{
    // One line per item holds type, place and extent and, depending on the kind, text and font,
    // box colours or the picture. Two scenes are taken as the same when their lists are equal, so
    // the stacking order counts as well.
    QStringList content;
    for (QGraphicsItem* item : scene->items(Qt::AscendingOrder)) {
        QString line;
        QDebug(&line) << item->type() << item->pos() << item->zValue() << item->boundingRect();
        // dynamic_cast also accepts classes derived from QGraphicsTextItem; qgraphicsitem_cast
        // goes by type() and would miss those with a type of their own.
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            QDebug(&line) << text->toPlainText() << text->font() << text->defaultTextColor();
        if (auto* box = qgraphicsitem_cast<QGraphicsRectItem*>(item))
            QDebug(&line) << box->rect() << box->brush() << box->pen();
        if (auto* picture = qgraphicsitem_cast<Picture*>(item)) {
            // The pixels enter as a hash, which keeps the line short and still makes a different
            // image show up.
            const QImage image = picture->picture().toImage();
            QDebug(&line) << picture->kind() << picture->imagePath() << picture->sourcePath() << image.size()
                          << qHashBits(image.constBits(), size_t(image.sizeInBytes()));
        }
        content.append(line);
    }
    return content;
}

}

void tst_ApplWindow::startViewIsTheOneBuiltFromItsRows_data()
{
    QTest::addColumn<int>("pictures");
    QTest::newRow("one picture") << 1;
    QTest::newRow("five pictures of three entries") << 5;
}

// The window decodes its start picture while it builds the group list; the
// scene is the same as the one built from the rows in one go.
void tst_ApplWindow::startViewIsTheOneBuiltFromItsRows()
{
    QFETCH(int, pictures);
    m_seriesId = addSeries("Ae 6/6", addGroup("Loks"));
    for (int i = 0; i < pictures; ++i) {
        // i / 2 pairs the numbers: five rounds give 11401, 11401, 11402, 11402 and 11403, on five
        // days. The picture sizes run from 750 x 500 to 590 x 620, so a picture that belongs to
        // another row would be noticed.
        const int entry = addEntry(m_seriesId, QString::number(11401 + i / 2), QDate(2021, 6, 1 + i),
            QString("Ort %1").arg(i), QString("Kommentar %1").arg(i));
        addPicture(entry, 750 - 40 * i, 500 + 30 * i);
    }
    m_window = std::make_unique<ApplWindow>();
    PictureScene* scene = currentScene();
    Picture* photo = pictureOf(scene, Photo);
    QVERIFY(photo);

    QSqlQuery row;
    // With five pictures the window's choice is not known beforehand, so the row is found by the
    // path of the photo it shows.
    QVERIFY(row.prepare("SELECT * FROM loc_picture WHERE pictAuxPath = ?"));
    row.addBindValue(photo->imagePath());
    QVERIFY(row.exec() && row.next());
    const QSqlRecord picture = row.record();
    QList<QSqlRecord> entries;
    LocDataManager::instance()->getLocseen(picture.value("locpictureid").toInt(), entries);
    QCOMPARE(entries.size(), 1);

    QGraphicsScene reference;
    StartView::showSinglePicture(&reference, entries.first(), picture);
    // Two empty lists would be equal, so the reference has to show something before it is
    // compared.
    QVERIFY(!sceneContent(&reference).isEmpty());
    QCOMPARE(sceneContent(scene), sceneContent(&reference));
}

// The folder, one sighting numbered: the scene then lists that
// sighting's series, as after a query.
void tst_ApplWindow::photoDayShowsTheSeriesOfItsLastSighting()
{
    const int group = CollectionFixture::addGroup("Ae 6/6");
    const int series = CollectionFixture::addSeries("Ae 6/6", group);
    CollectionFixture::addEntry(series, "11401", QDate(2010, 5, 1));
    QDir().mkpath("Tag");
    TestSupport::writeImage("Tag/a.jpg", 300, 200);
    QVERIFY(ExifWriter::write("Tag/a.jpg", { { "Exif.Photo.DateTimeOriginal", "2012:08:01 10:00:00" } }));
    m_window = std::make_unique<ApplWindow>();
    m_window->show();

    QString closing;
    ModalAnswerer answerer;
    // Both answers are queued before the trigger: the first modal window is the folder choice, the
    // second the import dialog.
    answerer.chooseFile(QFileInfo("Tag").absoluteFilePath()).act([&closing](QWidget* modal) {
        auto* dialog = qobject_cast<PhotoDayDialog*>(modal);
        QVERIFY(dialog);
        dialog->findChild<SightingPanel*>()->findChild<QLineEdit*>("number")->setText("11402");
        // Importing ends in a message box that blocks clickButton(). The timer keeps firing in the
        // event loop of the box, so it can read the text and accept the box. While another widget
        // is the active modal one, the cast gives null and the poll goes on. The timer ends with
        // the lambda.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&closing] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                closing = box->text();
                box->accept();
            }
        });
        poll.start(10);
        clickButton(dialog, "Importieren");
    });
    FormControls::action(m_window.get(), "Fototag importieren")->trigger();
    QVERIFY(answerer.waitUntilAnswered());

    QCOMPARE(closing, QString("1 Einträge mit 1 Bildern angelegt"));
    PictureScene* scene = ColorSetting::instance()->navigator->current();
    QVERIFY(scene->query());
    QCOMPARE(scene->query()->seriesId(), series);
    QVERIFY(!scene->startView());
}

// Makes the QApplication that widgets need and runs the slots. The moc output is included below
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(tst_ApplWindow)
#include "tst_ApplWindow.moc"
