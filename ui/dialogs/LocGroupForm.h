#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

struct Group;
class GroupTable;
class PictureScrollList;
class QDialogButtonBox;
class QGraphicsScene;
class QGraphicsView;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

// "Baureihe-Gruppen (mit Bild)" maintains the series groups; the second
// constructor builds the small "Baureihe-Gruppen" window that moves one
// series into another group.
class LocGroupForm : public QDialog {
    Q_OBJECT
public:
    LocGroupForm(PictureScrollList* groupList, QWidget* parent);
    LocGroupForm(int seriesId, const QString& seriesName, int groupId, QWidget* parent);
    ~LocGroupForm() override;

    // In QDialog, accept(), reject() and the title bar's close button all end in done(), so an
    // override here sees each of these ways of closing.
    void done(int result) override;

private slots:
    void checktextEdits();
    void addGroup();
    void moveToGroup();
    void showLocPicture();
    void newLocPicture();
    void changeLocPicture();
    void deleteGroup();
    void editLocModel();
    void getTableViewIndex();

private:
    // Warns "Daten vorhanden" when the group still holds series.
    bool refusedForSeries(int groupId);
    void buildGroupWindow();
    void buildMoveWindow(const QString& seriesName);
    QGroupBox* framedGrid(const QString& title, QGridLayout* grid);
    QVBoxLayout* tableBox();
    void setUpTable();
    void refreshTable();
    bool assignPicture();
    void clearPreview();
    void reloadGroupList();
    void removeUnsavedCopies();
    static void removeCopy(const QString& path);
    Group currentGroup() const;
    bool hasCurrentRow() const;

    bool m_managementMode;
    int m_seriesId = 0;
    bool m_picturePending = false;
    GroupTable* m_model = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_tableLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QString m_pendingPath;
    // Copies written by "Bild zuweisen" in this opening that no saved group
    // has taken, in the order written.
    QStringList m_unsavedCopies;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_showButton = nullptr;
    QPushButton* m_assignButton = nullptr;
    QPushButton* m_changeButton = nullptr;
    QPushButton* m_modelsButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QDialogButtonBox* m_entryBox = nullptr;
    QDialogButtonBox* m_rowBox = nullptr;
    QDialogButtonBox* m_closeBox = nullptr;
    QGraphicsScene* m_previewScene = nullptr;
    QGraphicsView* m_previewView = nullptr;
    PictureScrollList* m_groupList = nullptr;
};
