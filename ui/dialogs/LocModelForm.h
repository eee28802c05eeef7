/*
 * Declares the dialog that lists, adds, moves and deletes the series of one group, with slots for
 * the user's actions and private helpers that build and refresh the window.
 */
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SeriesTable;
struct Series;
class QTableView;

// "Baureihen": the series of one group.
class LocModelForm : public QDialog {
    Q_OBJECT
public:
    LocModelForm(int groupId, QWidget* parent);

private slots:
    void checktextEdits();
    void addModel();
    void moveModel();
    void deleteModel();
    void getTableViewIndex();

private:
    // Warns "Daten vorhanden" when the series still holds entries.
    bool refusedForEntries(int seriesId);
    void buildWindow();
    void setUpTable();
    void refreshTable();
    // Needs a valid current row in the view; callers check that first.
    Series currentSeries() const;

    // Set once by the constructor; it selects the listed series and is the target of new ones.
    int m_groupId;
    SeriesTable* m_model = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_tableLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_moveButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QDialogButtonBox* m_entryBox = nullptr;
    QDialogButtonBox* m_rowBox = nullptr;
    QDialogButtonBox* m_closeBox = nullptr;
};
