#pragma once

#include "storage/SightedNumbers.h"

#include <QDialog>

#include <optional>

class FoundNumberTable;
class QLineEdit;
class QModelIndex;
class QTableView;

// "Nummer suchen": every number of the collection found as it is typed;
// Enter or a double click on a row chooses that number and closes.
class NumberSearchDialog : public QDialog {
    Q_OBJECT
public:
    NumberSearchDialog(SightedNumbers numbers, QWidget* parent = nullptr);

    // The number chosen; nothing when the dialog was left without one.
    std::optional<SightedNumber> chosen() const { return m_chosen; }

    // More than this many are counted in the last line, not listed.
    static const int ShownRows = 200;

private slots:
    void search(const QString& typed);
    void enterInField();
    void choose(const QModelIndex& index);

private:
    void setUpTable();

    SightedNumbers m_numbers;
    QLineEdit* m_numberField;
    QTableView* m_table;
    FoundNumberTable* m_rows;
    std::optional<SightedNumber> m_chosen;
};
