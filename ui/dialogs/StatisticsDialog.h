#pragma once

#include "storage/CollectionStatistics.h"

#include <QDialog>

#include <optional>

class QChartView;
class QComboBox;
class QLabel;
class SightingTable;

// The modal "Statistik": four charts of the collection or of one group,
// and below them the sightings behind the bar last clicked. A double click
// on one of them closes the dialog with that entry's number chosen.
class StatisticsDialog : public QDialog {
    Q_OBJECT
public:
    struct ChosenNumber {
        int entryId = 0;
        QString number;
    };

    explicit StatisticsDialog(QWidget* parent = nullptr);

    std::optional<ChosenNumber> chosenNumber() const { return m_chosen; }

private:
    QWidget* createGroupRow();
    QWidget* createCharts();
    void fillGroups();
    void showFigures();
    void showSightings(const QString& caption, const QList<StatSighting>& sightings);

    CollectionStatistics m_statistics;
    QComboBox* m_groups = nullptr;
    QList<QChartView*> m_views;
    QLabel* m_undated = nullptr;
    QLabel* m_caption = nullptr;
    SightingTable* m_table = nullptr;
    std::optional<ChosenNumber> m_chosen;
};
