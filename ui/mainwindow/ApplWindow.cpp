/*
 * Builds the main window and turns its tool bar actions into dialogs and scene changes. The
 * constructor starts the start picture's decode, then makes the actions, bars, navigator, view and
 * group list, and puts the picture into the scene near the end. Navigator and view are also
 * entered in the shared ColorSetting, which the destructor takes down. Search, fleet, photo day
 * and statistics each run a dialog that lives on the stack and pass what it chose to the
 * navigator. A colour choice goes into the colour scheme first, then the current scene is drawn
 * again.
 */
#include "ui/mainwindow/ApplWindow.h"

#include "pictures/BackgroundWork.h"
#include "pictures/ImageFile.h"
#include "storage/ColorSetting.h"
#include "storage/EntryRows.h"
#include "storage/LocDataManager.h"
#include "storage/SightedNumbers.h"
#include "ui/dialogs/FleetDialog.h"
#include "ui/dialogs/FormKit.h"
#include "ui/dialogs/LocGroupForm.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/dialogs/NumberSearchDialog.h"
#include "ui/mainwindow/ViewFocusKeeper.h"
#include "ui/dialogs/PhotoDayDialog.h"
#include "ui/scene/EntryQuery.h"
#include "ui/dialogs/StatisticsDialog.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/PictureScrollList.h"
#include "ui/scene/SceneKeyboard.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/ScreenRatio.h"
#include "ui/scene/StartView.h"

#include <QAction>
#include <QFileDialog>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QTime>
#include <QToolBar>
#include <QToolButton>

namespace {

const char* BackgroundImage = ":/images/BGround.png";

// The text is the source text for tr(), which createColorMenu() applies when it makes the action.
struct MenuColor {
    const char* text;
    QColor color;
};

// createColorMenu() finds its default by comparing colours, so the colour createToolBar() passes,
// Qt::gray, has to stay in this list: without it the menu has no default action and
// m_currentColorAction starts as null.
QList<MenuColor> menuColors()
{
    return { { "grau", Qt::gray }, { "weiss", Qt::white }, { "schwarz", Qt::black }, { "blau", QColor(185, 230, 255) },
        { "gelb", QColor(250, 255, 175) }, { "grün", QColor(145, 255, 200) } };
}

QBrush solid(const QColor& color)
{
    return QBrush(color, Qt::SolidPattern);
}

}

ApplWindow::ApplWindow(QFuture<QList<SceneFont>> sceneFonts)
    : QMainWindow(nullptr)
    , m_settings(ColorSetting::instance())
{
    // Comes before the decode below, which captures ScreenRatio::current() when it is queued.
    ScreenRatio::update();
    // The start picture is drawn first, so that its decode runs while the
    // group rows, the tool bars, the view, the list and the start view's
    // texts are made: it is the longest of the decodes the first frame
    // waits for. Its scene is the one showStartPicture() builds.
    const std::optional<PictureSpan> span = LocDataManager::instance()->pictureSpan();
    // 0 stands for no start picture. The index is kept for the life of the window, so
    // showStartPicture() later asks for the same position again.
    m_startPictureIndex = span ? randomPictureIndex(span->entryPictures()) : 0;
    QSqlRecord startEntry;
    QSqlRecord startPicture;
    QFuture<QImage> startImage;
    // An index above 0 implies that span holds a value, so the test has to stand first. The job
    // gets its own copies of the record and the ratio and touches nothing of the window.
    if (m_startPictureIndex > 0 && readStartRows(*span, startEntry, startPicture))
        startImage = BackgroundWork::run(BackgroundWork::Priority::Awaited,
            [startPicture, ratio = ScreenRatio::current()] { return LocPictureForm::loadPicture(startPicture, ratio); });
    // The first screenful of group pictures decodes while the rest of the
    // window is made; the list has the others decoded later.
    const PictureScrollList::Groups groups = PictureScrollList::readGroups();
    createActions();
    createToolBar();

    // The navigator has to exist before createCentralArea(), which hands it to the group list.
    m_navigator = std::make_unique<SceneNavigator>(this);
    m_navigator->setStartViewPainter([this](PictureScene* shown) {
        // showStartPicture() returns without touching the scene when its rows are gone; clearing
        // here keeps the previous items from staying in that case.
        shown->clearItems();
        showStartPicture(shown);
    });
    m_settings->navigator = m_navigator.get();
    // Level 0 is opened first, so that current() has the scene which the view is given below.
    m_navigator->openLevel(0);
    PictureScene* scene = m_navigator->current();

    m_graphicsView = new QGraphicsView;
    m_settings->graphicsView = m_graphicsView;
    m_graphicsView->setScene(scene);
    m_graphicsView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    new SceneKeyboard(m_graphicsView);
    // The window is the keeper's parent and deletes it; the keeper's destructor then takes its
    // event filter off the application.
    new ViewFocusKeeper(m_graphicsView, this);

    createSceneFonts(sceneFonts);
    scene->setBackgroundBrush(solid(m_settings->colorScheme().background()));
    m_settings->clearTileRecords();

    setCentralWidget(createCentralArea(groups));
    // Only once it is in the window: the window gives it the keys when shown.
    m_graphicsView->setFocus(Qt::OtherFocusReason);
    // A default-made QFuture is not valid, so this is skipped when there was no picture or its
    // rows could not be read. A valid one also means that span holds a value.
    if (startImage.isValid()) {
        scene->clearItems();
        StartView::showSinglePicture(scene, startEntry, startPicture, startImage, span->entryPictures());
    }
    resize(1280, 850);
    setMaximumWidth(1300);
    setMinimumWidth(600);
    setWindowTitle(tr("Ravo App"));
}

ApplWindow::~ApplWindow()
{
    // The destructor body runs before the members and child widgets are destroyed, so the
    // navigator and the view still exist while the settings that point to them are taken down.
    ColorSetting::destroy();
}

// Has to run before createToolBar(), which adds these three actions to its bars by pointer.
void ApplWindow::createActions()
{
    m_exitAction = new QAction(QIcon(":/images/exit.png"), tr("Beenden"), this);
    m_exitAction->setShortcut(QKeySequence(tr("Ctrl+Q")));
    connect(m_exitAction, &QAction::triggered, this, &ApplWindow::closeAppl);

    m_groupAction = new QAction(QIcon(":/images/br-gruppe.png"), tr("Baureihe-Gruppen bearbeiten"), this);
    connect(m_groupAction, &QAction::triggered, this, &ApplWindow::locGroup);

    m_infoAction = new QAction(QIcon(":/images/User.png"), tr("Info"), this);
    connect(m_infoAction, &QAction::triggered, this, &ApplWindow::aboutApplication);
}

// The menu is made first because its default action becomes the current colour action. The icon
// shows the scheme's background instead, which need not be that default.
void ApplWindow::createToolBar()
{
    m_colorMenu.reset(createColorMenu(&ApplWindow::itemColorChanged, Qt::gray));
    m_currentColorAction = m_colorMenu->defaultAction();

    m_backgroundButton = new QToolButton;
    // In this mode only the arrow opens the menu; a click on the button itself emits clicked() and
    // applies the current colour.
    m_backgroundButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_backgroundButton->setMenu(m_colorMenu.get());
    m_backgroundButton->setIcon(buttonIcon(BackgroundImage, m_settings->colorScheme().background()));
    m_backgroundButton->setToolTip(tr("Hintergrundfarbe"));
    connect(m_backgroundButton, &QToolButton::clicked, this, &ApplWindow::backgroundButtonTriggered);

    QToolBar* exitBar = addToolBar(tr("Exit"));
    exitBar->addAction(m_exitAction);
    exitBar->addSeparator();

    m_toolBar = addToolBar(tr("Hintergrund"));
    m_toolBar->addWidget(m_backgroundButton);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_groupAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_infoAction);
    m_toolBar->addSeparator();
    createCollectionToolBar();
}

void ApplWindow::createCollectionToolBar()
{
    QToolBar* bar = addToolBar(tr("Sammlung"));
    addSearchAction(bar);
    addFleetAction(bar);
    addPhotoDayAction(bar);
    addStatisticsAction(bar);
}

void ApplWindow::addSearchAction(QToolBar* bar)
{
    m_searchAction = new QAction(QIcon(":/images/nummer-suchen.png"), tr("Nummer suchen"), this);
    m_searchAction->setShortcut(QKeySequence(tr("Ctrl+F")));
    m_searchAction->setToolTip(tr("Nummer suchen (Strg+F): eine Lok der ganzen Sammlung nach ihrer Nummer finden"));
    connect(m_searchAction, &QAction::triggered, this, &ApplWindow::searchNumber);
    bar->addAction(m_searchAction);
}

void ApplWindow::addFleetAction(QToolBar* bar)
{
    m_fleetAction = new QAction(QIcon(":/images/bestand.png"), tr("Bestand"), this);
    m_fleetAction->setShortcut(QKeySequence(tr("Ctrl+B")));
    m_fleetAction->setToolTip(tr("Bestand (Strg+B): welche Loks einer Baureihe gesehen sind und welche fehlen"));
    connect(m_fleetAction, &QAction::triggered, this, &ApplWindow::showFleet);
    bar->addAction(m_fleetAction);
}

void ApplWindow::addPhotoDayAction(QToolBar* bar)
{
    // A local pointer is enough: the window owns the action, and its signal is connected here.
    auto* action = new QAction(QIcon(":/images/fototag.png"), tr("Fototag importieren"), this);
    action->setShortcut(QKeySequence(tr("Ctrl+I")));
    action->setToolTip(tr("Fototag importieren (Strg+I): die Fotos eines Ordners als Sichtungen anlegen"));
    connect(action, &QAction::triggered, this, &ApplWindow::importPhotoDay);
    bar->addAction(action);
}

void ApplWindow::addStatisticsAction(QToolBar* bar)
{
    auto* action = new QAction(QIcon(":/images/statistics.png"), tr("Statistik"), this);
    action->setShortcut(QKeySequence(tr("Ctrl+T")));
    action->setToolTip(tr("Statistik (Strg+T): Sichtungen und Bilder je Jahr, Orte und Gruppen"));
    connect(action, &QAction::triggered, this, &ApplWindow::showStatistics);
    bar->addAction(action);
}

// The caller owns the returned menu, which has no parent. The actions belong to the window, and
// each is connected to the same slot, which tells them apart by sender().
QMenu* ApplWindow::createColorMenu(void (ApplWindow::*slot)(), const QColor& defaultColor)
{
    auto* menu = new QMenu;
    for (const MenuColor& entry : menuColors()) {
        auto* action = new QAction(colorIcon(entry.color), tr(entry.text), this);
        // The slot reads the colour back from here, so the shown text can be translated freely.
        action->setData(entry.color);
        connect(action, &QAction::triggered, this, slot);
        menu->addAction(action);
        if (entry.color == defaultColor)
            menu->setDefaultAction(action);
    }
    return menu;
}

// Fonts made ahead are waited for, since result() blocks until they are ready; without a valid
// future they are made on the spot. They are added in list order, which is the order of the font
// table.
void ApplWindow::createSceneFonts(QFuture<QList<SceneFont>> madeAhead)
{
    const QList<SceneFont> fonts
        = madeAhead.isValid() ? madeAhead.result() : SceneFonts::make(ColorSetting::fontFamily());
    for (const SceneFont& font : fonts)
        m_settings->addFont(font.font, font.pixels);
}

// Needs m_navigator and m_graphicsView to be made already. The scroll area takes over the list,
// and the central widget takes over the scroll area and the view through the layout.
QWidget* ApplWindow::createCentralArea(const PictureScrollList::Groups& groups)
{
    m_groupList = new PictureScrollList(m_navigator.get(), groups);
    auto* scrollArea = new QScrollArea;
    scrollArea->setWidget(m_groupList);
    scrollArea->viewport()->setBackgroundRole(QPalette::Dark);
    scrollArea->viewport()->setAutoFillBackground(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Equal minimum and maximum pin the column at 152 pixels, so resizing the window changes only
    // the view's width.
    scrollArea->setMinimumWidth(152);
    scrollArea->setMaximumWidth(152);

    auto* layout = new QHBoxLayout;
    layout->addWidget(scrollArea, 0);
    layout->addWidget(m_graphicsView, 0);
    auto* central = new QWidget;
    central->setLayout(layout);
    return central;
}

QIcon ApplWindow::colorIcon(const QColor& color)
{
    QPixmap pixmap(75, 50);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(0, 0, 75, 50), color);
    // The painter has to let go of the pixmap before it is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

QIcon ApplWindow::buttonIcon(const QString& imagePath, const QColor& color)
{
    QPixmap pixmap(120, 80);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // A band of the colour under the image, along the bottom 20 rows.
    painter.fillRect(QRect(0, 60, 88, 80), color);
    const QPixmap image = QPixmap::fromImage(ImageFile::read(imagePath));
    // The top left 100 by 67 pixels of the image are scaled into 90 by 60, ending where the colour
    // band starts at row 60. The canvas right of column 89 stays transparent. A null image draws
    // nothing and leaves just the band.
    painter.drawPixmap(QRectF(0, 0, 90, 60), image, QRectF(0, 0, 100, 67));
    painter.end();
    return QIcon(pixmap);
}

// Draws an index from the clock: at 7 seconds and 45 milliseconds with 40 pictures, the values
// become 17 and 145, the product 2465, and the remainder by 40 gives 25. The product lies between
// 1000 and 58941, so it fits an int.
int ApplWindow::randomPictureIndex(int count)
{
    const QTime now = QTime::currentTime();
    int seconds = now.second();
    int milliseconds = now.msec();
    if (seconds < 10)
        seconds += 10;
    if (milliseconds < 100)
        milliseconds += 100;
    // Has to come before the remainder, as dividing by 0 is undefined. Callers read 0 as no
    // picture.
    if (count < 1)
        return 0;
    const int index = (milliseconds * seconds) % count;
    // Indexes start at 1, so a remainder of 0 becomes 1; with a single picture that is the result
    // each time.
    return index == 0 ? 1 : index;
}

// The picture row at the drawn index and its entry; false when either is gone.
bool ApplWindow::readStartRows(const PictureSpan& span, QSqlRecord& entry, QSqlRecord& picture) const
{
    LocDataManager* data = LocDataManager::instance();
    QList<QSqlRecord> pictures;
    data->getLocPictureAt(m_startPictureIndex, span, pictures);
    if (pictures.isEmpty())
        return false;
    QList<QSqlRecord> entries;
    data->getLocseen(PictureRow::fromRecord(pictures.first()).entryId, entries);
    if (entries.isEmpty())
        return false;
    // Both records are written only once both rows are found, so a false return leaves the
    // caller's records as they were.
    entry = entries.first();
    picture = pictures.first();
    return true;
}

// Reads the span and the rows again, since the collection can have changed since the window was
// made. The picture is loaded right here, on the calling thread, and wrapped in a finished future
// because showSinglePicture() takes one.
void ApplWindow::showStartPicture(PictureScene* scene)
{
    const std::optional<PictureSpan> span = LocDataManager::instance()->pictureSpan();
    QSqlRecord entry;
    QSqlRecord picture;
    if (!span || !readStartRows(*span, entry, picture))
        return;
    scene->clearItems();
    StartView::showSinglePicture(scene, entry, picture,
        QtFuture::makeReadyFuture(LocPictureForm::loadPicture(picture, ScreenRatio::current())), span->entryPictures());
}

void ApplWindow::closeAppl()
{
    close();
}

void ApplWindow::itemColorChanged()
{
    // sender() is null when the slot is called directly and not by a signal; there is no colour to
    // take then.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // Set before the call below, which returns at once while no colour has been chosen.
    m_colorChosen = true;
    m_currentColorAction = action;
    m_backgroundButton->setIcon(buttonIcon(BackgroundImage, action->data().value<QColor>()));
    backgroundButtonTriggered();
}

// Runs for a click on the button and after a menu choice. When the colour is already the scheme's
// background nothing is redrawn, so clicking the button right after a choice changes nothing.
void ApplWindow::backgroundButtonTriggered()
{
    if (!m_colorChosen)
        return;
    const QColor color = m_currentColorAction->data().value<QColor>();
    ColorScheme& scheme = m_settings->colorScheme();
    if (color == scheme.background())
        return;
    scheme.setBackgroundColor(color);

    PictureScene* scene = m_navigator->current();
    // Empties the scene before the branches fill it anew. They ask for level() and startView()
    // only afterwards, so clearItems() has to leave both as they are.
    scene->clearItems();
    scene->setBackgroundBrush(solid(color));
    if (scene->level() != 0) {
        scene->reshowNumberEntries();
        scene->setBackgroundChanged(true);
    } else if (scene->startView()) {
        showStartPicture(scene);
    } else {
        // A listing is built again from start index 1, wherever it stood before.
        scene->setStartIndex(1);
        scene->showEntries(false);
    }
}

void ApplWindow::aboutApplication()
{
    // The whole text is one tr() key: changing a single character here detaches it from an
    // existing translation.
    QMessageBox::about(this, tr("Info zu Ravo App"),
        tr("Version 1.1.<p><b>Einleitung</b><p>Die Anwendung soll dazu dienen, dass Fotos einer bereits vorliegenden "
           "Fotosammlung, anhand von Angaben wie Baureihe und Nummer zusammengeführt werden können. Dies wird damit "
           "erreicht, dass ein einzelnes sogenanntes Fotoereignis dokumentiert und mit den dazugehörenden Fotos "
           "erfasst wird. Somit wird gewährleistet, dass diese, auch 'Einträge' genannt, nach gewissen "
           "Suchkriterien dargestellt werden können. Dem Benutzer wird damit ermöglicht, dass er z.B. sämtliche "
           "Einträge einer Lokomotive mit einer bestimmten Nummer, die er im Laufe der Zeit mehrere Male "
           "abgelichtet hat, auf einen Blick zu sehen bekommt.</p><p><b>Aufbaustruktur</b><p>Damit eine optimale "
           "Übersicht erreicht werden kann, wird folgende Aufbaustruktur vorgegeben: Baureihe-Gruppen welche eine "
           "oder mehrere Baureihen beinhalten. Z.B. kann eine Gruppe mit 'Krokodile' benannt werden, darunter sind "
           "dann Baureihen wie 'Ce 6/8, Be 6/8 etc.' eingetragen. Unter einer 'Baureihe' werden dann die "
           "entsprechenden 'Einträge' erfasst. Ein 'Eintrag' hält Name, Nummer, Ort, Datum und einen bis 200 "
           "Zeichen langen Kommentar fest, sowie max. 6 Fotos.</p> "));
}

// Opened on a series listing, the dialog starts on that series.
void ApplWindow::showFleet()
{
    const PictureScene* scene = m_navigator->current();
    const bool listing = scene->level() == 0 && !scene->startView() && scene->query();
    // The query is checked for null as part of listing. In the other cases 0 is passed, which
    // stands for no series.
    FleetDialog dialog(listing ? scene->query()->seriesId() : 0, this);
    if (dialog.exec() == QDialog::Accepted && dialog.chosenEntryId() != 0)
        m_navigator->showNumber(dialog.chosenEntryId(), QString(), m_graphicsView);
}

void ApplWindow::importPhotoDay()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Ordner des Fototags"), LocPictureForm::startDirectory());
    // The file dialog returns an empty string when it is cancelled.
    if (folder.isEmpty())
        return;
    PhotoDayDialog dialog(folder, this);
    dialog.exec();
    // The result of exec() is not looked at: whichever way the dialog was closed, a series it
    // reports is shown, with the choices the query dialog remembers.
    if (dialog.lastSeries() != 0)
        m_navigator->showSeries(EntryQuery::remembered(dialog.lastSeries()), 1);
}

void ApplWindow::locGroup()
{
    LocGroupForm form(m_groupList, nullptr);
    form.exec();
}

void ApplWindow::searchNumber()
{
    QString error;
    std::optional<SightedNumbers> numbers = SightedNumbers::read(&error);
    // An empty optional means that the read failed; the error is told and no search dialog opens.
    if (!numbers) {
        FormKit::tellDriverError(this, tr("DB-Fehler"), error);
        return;
    }
    // The numbers are moved into the dialog, so the local optional must not be used for them
    // below.
    NumberSearchDialog dialog(std::move(*numbers), this);
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen())
        return;
    const SightedNumber chosen = *dialog.chosen();
    m_navigator->showFoundNumber(chosen.latestEntryId, chosen.number, m_graphicsView);
}

// A number chosen in the statistics shows as its count badge shows it; back
// from there, the listing is where it was.
void ApplWindow::showStatistics()
{
    StatisticsDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || !dialog.chosenNumber())
        return;
    PictureScene* scene = m_navigator->current();
    // The centre of the visible part is saved before showNumber() changes what the view shows. On
    // other levels nothing is saved, so that a position kept earlier is not overwritten from here.
    if (scene->level() == 0)
        scene->setSavedPosition(m_graphicsView->mapToScene(m_graphicsView->viewport()->rect().center()));
    m_navigator->showNumber(dialog.chosenNumber()->entryId, dialog.chosenNumber()->number, m_graphicsView);
}
