/*
 * Lets the user choose a series and how to query it. Picking a series refreshes its name, entry
 * count and offered start entries; searching closes the dialog with result 1, while capturing
 * opens a form on top and leaves this dialog open.
 */
#pragma once

#include <QDialog>
#include <QList>
#include <QSqlRecord>

class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "Benutzereingabe": series, start entry and the three query choices for
// one series group.
class OptionDialog : public QDialog {
    Q_OBJECT
public:
    OptionDialog(const QList<QSqlRecord>& series, int groupId, QWidget* parent = nullptr);

    int getModelPosition() const;
    // With 100 entries the box offers 1, 40 and 80; picking 80 returns 81.
    int getStartEntry() const;
    // These three also remember their choice in the settings store.
    QString getSingleOrMultiText();
    QString getPicturesText();
    QString getSortText();

private slots:
    void locModelSelectionChanged();
    void startSearch();
    void startLocCapture();

private:
    void fillSeries(const QList<QSqlRecord>& series);
    void fillChoices();
    void connectButtons();
    void updateEntryCount();
    void layOut(const QString& groupName);
    QGroupBox* seriesGroup();
    QGroupBox* queryGroup();
    QGroupBox* captureGroup();
    QLayout* buttonRow();

    int m_groupId;
    int m_entryCount = 0;
    QDialogButtonBox* m_buttonBox;
    QLineEdit* m_entryCountField;
    QComboBox* m_seriesBox;
    QComboBox* m_startEntryBox;
    QComboBox* m_singleOrMultiBox;
    QComboBox* m_picturesBox;
    QComboBox* m_sortBox;
    QLineEdit* m_seriesNameField;
    QPushButton* m_searchButton;
    QPushButton* m_captureButton;
    QPushButton* m_closeButton;
    // Parallel to the rows of m_seriesBox: fillSeries() appends to both, and updateEntryCount()
    // indexes it by row.
    QList<int> m_seriesIds;
};
