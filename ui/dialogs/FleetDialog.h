#pragma once

#include <QDialog>

class FleetTableModel;
class QComboBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;

// "Bestand": the fleet list of one series, every number it has or had in
// service with its sightings, the numbers never seen standing out, and the
// sightings whose number is in no fleet row below them.
class FleetDialog : public QDialog {
    Q_OBJECT
public:
    // Starts on seriesId when there is such a series, else on the first
    // series of the first group.
    FleetDialog(int seriesId, QWidget* parent);

    // The sighting whose number view a double click asked for; 0 when the
    // dialog was closed without one.
    int chosenEntryId() const { return m_chosenEntryId; }

private:
    enum Filter { All, Seen, NotSeen };

    void layOut();
    void connectControls();
    void fillGroups(int groupId);
    void fillSeries(int seriesId);
    void reload();
    void applyFilter();
    void addNumbers();
    void removeChosen();
    void rowDoubleClicked(const QModelIndex& index);
    int currentSeriesId() const;

    QComboBox* m_groupBox;
    QComboBox* m_seriesBox;
    QComboBox* m_filterBox;
    QLabel* m_header;
    QTableView* m_table;
    FleetTableModel* m_model;
    QPushButton* m_addButton;
    QPushButton* m_removeButton;
    QPushButton* m_closeButton;
    int m_chosenEntryId = 0;
};
