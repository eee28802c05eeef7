#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>

#include <optional>

class QDateEdit;
class QDialogButtonBox;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class PictureTable;
struct Entry;
struct EntryFields;
struct PictureRow;

// Captures a new entry (entry id -1) or edits an existing one, with up to
// six pictures.
class LocseenForm : public QDialog {
    Q_OBJECT
public:
    LocseenForm(int entryId, int seriesId, QWidget* parent);

    // An entry that vanished before the form was opened is announced and
    // the form closes at once, having written nothing.
    int exec() override;
    void done(int result) override;
    bool getResult(int* entryId, QString* number);

private slots:
    void checktextEdits();
    void addLocseen();
    void showLocPicture();
    void newLocPicture();
    void deleteLocPicture();
    void getTableViewIndex();

private:
    void createButtons();
    void loadEntry(const Entry& entry);
    void showSeenDate(const QVariant& stored);
    QVariant seenDateValue() const;
    void connectSignals();
    void layOut();
    QLayout* pictureTableBox();

    void insertLocseen();
    void updateLocseen(int entryId);
    bool isChanged() const;
    void storeLoadedValues();
    void setupPictureTable();
    void refreshPictureTable(int entryId);
    void clearInputs();
    QString flattenComment() const;
    // Number, place and comment as typed, cut to the stored lengths.
    EntryFields typedFields() const;
    void showPicture(const QString& path);
    void clearPreview();
    PictureRow selectedPicture() const;

    int m_entryId = 0;
    int m_seriesId;
    bool m_picturesChanged = false;
    bool m_newEntry = true;
    bool m_tracking = false;
    bool m_changed = false;
    // The entry asked for in edit mode was not found.
    bool m_missing = false;
    int m_requestedId;
    QString m_loadedNumber;
    QString m_loadedPlace;
    std::optional<QDate> m_loadedSeenDate;
    // The stored seen date when it is no valid date, written back unchanged.
    std::optional<QVariant> m_undatedValue;
    QString m_loadedComment;
    PictureTable* m_pictureModel;
    QTableView* m_pictureTable;
    QLabel* m_tableLabel;
    QLabel* m_numberLabel;
    QLabel* m_seriesLabel;
    QLabel* m_placeLabel;
    QLabel* m_commentLabel;
    QLineEdit* m_numberField;
    QLineEdit* m_placeField;
    QDate m_startDate;
    QTextEdit* m_commentField;
    QLineEdit* m_seriesField;
    QPushButton* m_saveButton;
    QPushButton* m_closeButton;
    QPushButton* m_showButton;
    QPushButton* m_newPictureButton;
    QPushButton* m_removeButton;
    QDialogButtonBox* m_buttonBox;
    QLabel* m_dateLabel;
    QDateEdit* m_seenDateField;
    QGraphicsScene* m_previewScene;
    QGraphicsView* m_previewView;
};
