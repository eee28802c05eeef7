/*
 * Searches the sighted numbers anew at each change of the typed text and lets the user pick one,
 * which closes the dialog as accepted. The text goes from the field through search into the row
 * model, which the view displays. Enter in the field and activating a row both end in choose, the
 * one place that sets the chosen number, so it stays empty when the dialog is cancelled.
 */
#include "ui/dialogs/NumberSearchDialog.h"

#include "pictures/RuntimeFiles.h"
#include "ui/dialogs/FormKit.h"
#include "ui/dialogs/FoundNumberTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Pixels in the model's column order, 690 in all against a dialog width of 760; the last column is
// stretched over the space left. A column without a value here would get width 0.
const int ColumnWidths[FoundNumberTable::ColumnCount] = { 140, 150, 170, 80, 90, 60 };

}

NumberSearchDialog::NumberSearchDialog(SightedNumbers numbers, QWidget* parent)
    : QDialog(parent)
    , m_numbers(std::move(numbers))
    , m_numberField(new QLineEdit)
    , m_table(new QTableView)
    , m_rows(new FoundNumberTable(this))
{
    auto* label = new QLabel(tr("&Nummer:"));
    label->setBuddy(m_numberField);
    m_numberField->setPlaceholderText(tr("z.B. 460 0, 460-0 oder *228"));
    m_numberField->setClearButtonEnabled(true);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(label);
    fieldRow->addWidget(m_numberField);
    setUpTable();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fieldRow);
    layout->addWidget(m_table);

    connect(m_numberField, &QLineEdit::textChanged, this, &NumberSearchDialog::search);
    connect(m_numberField, &QLineEdit::returnPressed, this, &NumberSearchDialog::enterInField);
    connect(m_table, &QTableView::activated, this, &NumberSearchDialog::choose);
    m_numberField->setFocus();
    resize(760, 480);
    setWindowIcon(RuntimeFiles().icon("Lok.ico"));
    setWindowTitle(tr("Nummer suchen"));
}

void NumberSearchDialog::setUpTable()
{
    m_table->setModel(m_rows);
    FormKit::setUpRowTable(m_table);
    m_table->verticalHeader()->hide();
    // Rows as close as a list's, so that a screenful shows many numbers.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    for (int column = 0; column < FoundNumberTable::ColumnCount; ++column)
        m_table->setColumnWidth(column, ColumnWidths[column]);
    m_table->horizontalHeader()->setStretchLastSection(true);
}

void NumberSearchDialog::search(const QString& typed)
{
    const NumberKey::Pattern pattern(typed);
    m_rows->show(m_numbers.find(pattern, ShownRows), !pattern.isEmpty());
    // The view keeps its spans apart from the rows, so the one made for the previous result goes
    // before the new note row, right below the last number, is spanned.
    m_table->clearSpans();
    if (m_rows->hasNote())
        m_table->setSpan(m_rows->numberCount(), 0, 1, FoundNumberTable::ColumnCount);
}

// One number found is chosen at once; of several, the first row takes the
// focus, where the arrows and Enter choose among them.
void NumberSearchDialog::enterInField()
{
    if (m_rows->numberCount() == 1) {
        choose(m_rows->index(0, 0));
    } else if (m_rows->numberCount() > 1) {
        m_table->setFocus();
        m_table->setCurrentIndex(m_rows->index(0, 0));
    }
}

void NumberSearchDialog::choose(const QModelIndex& index)
{
    // A row for which the model returns null leaves the dialog open with nothing chosen.
    const SightedNumber* number = m_rows->numberAt(index.row());
    if (!number)
        return;
    m_chosen = *number;
    accept();
}
