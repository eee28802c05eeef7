#pragma once

#include <QColor>
#include <QMainWindow>
#include <QSqlRecord>

#include "ui/mainwindow/SceneFonts.h"
#include "ui/scene/PictureScrollList.h"

#include <QFuture>

#include <memory>

class ColorSetting;
class PictureScene;
struct PictureSpan;
class QAction;
class QGraphicsView;
class QMenu;
class QToolBar;
class QToolButton;
class SceneNavigator;

// The only main window: group pictures on the left, the browsing scene on
// the right, tool bars for leaving, the background colour, the groups and
// the information box, and one for the collection as a whole.
class ApplWindow : public QMainWindow {
    Q_OBJECT
public:
    // The scene fonts are made here unless the start made them ahead.
    explicit ApplWindow(QFuture<QList<SceneFont>> sceneFonts = {});
    ~ApplWindow() override;

public slots:
    void closeAppl();
    void itemColorChanged();
    void backgroundButtonTriggered();
    void aboutApplication();
    void locGroup();
    void searchNumber();
    void showFleet();
    void importPhotoDay();
    void showStatistics();

private:
    void createActions();
    void createToolBar();
    void createCollectionToolBar();
    void addSearchAction(QToolBar* bar);
    void addFleetAction(QToolBar* bar);
    void addPhotoDayAction(QToolBar* bar);
    void addStatisticsAction(QToolBar* bar);
    QMenu* createColorMenu(void (ApplWindow::*slot)(), const QColor& defaultColor);
    void createSceneFonts(QFuture<QList<SceneFont>> madeAhead);
    static QIcon colorIcon(const QColor& color);
    static QIcon buttonIcon(const QString& imagePath, const QColor& color);
    static int randomPictureIndex(int count);
    bool readStartRows(const PictureSpan& span, QSqlRecord& entry, QSqlRecord& picture) const;
    void showStartPicture(PictureScene* scene);
    QWidget* createCentralArea(const PictureScrollList::Groups& groups);

    int m_startPictureIndex = 0;
    QToolBar* m_toolBar = nullptr;
    QAction* m_currentColorAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_infoAction = nullptr;
    QAction* m_groupAction = nullptr;
    QAction* m_searchAction = nullptr;
    QAction* m_fleetAction = nullptr;
    bool m_colorChosen = false;
    QToolButton* m_backgroundButton = nullptr;
    QGraphicsView* m_graphicsView = nullptr;
    ColorSetting* m_settings = nullptr;
    PictureScrollList* m_groupList = nullptr;
    std::unique_ptr<SceneNavigator> m_navigator;
    // The tool button does not own its menu.
    std::unique_ptr<QMenu> m_colorMenu;
};
