#pragma once

#include <QDateTime>
#include <QGroupBox>
#include <QImage>
#include <QList>
#include <QString>

class QComboBox;
class QCompleter;
class QHBoxLayout;
class QLineEdit;

// What the user gives one sighting. Series and place follow the sighting
// before until the user sets them here.
struct SightingFields {
    int seriesId = 0;
    QString number;
    QString place;
    QString comment;
    bool seriesSet = false;
    bool placeSet = false;
};

// One photo as a sighting shows it.
struct SightingPhoto {
    int index = 0;
    QImage preview;
    QDateTime taken;
    bool ticked = true;
    // "schon importiert: …", or empty.
    QString mark;
};

// One sighting of the photo day: its photos with a tick and a move to the
// sighting before or after each, and the fields of its entry.
class SightingPanel : public QGroupBox {
    Q_OBJECT
public:
    SightingPanel(int number, const QList<SightingPhoto>& photos, QWidget* parent);

    // canBefore / canAfter: whether a photo may move there.
    void setMoves(bool canBefore, bool canAfter);
    void setFields(const SightingFields& fields, const QStringList& places);
    SightingFields fields() const;
    void followSeries(int seriesId);
    void followPlace(const QString& place);

signals:
    void moveRequested(int photo, int direction);
    void tickToggled(int photo, bool ticked);
    void seriesChosen(int seriesId);
    void placeEdited(const QString& place);

private:
    QWidget* photoCell(const SightingPhoto& photo);
    QLayout* fieldRows();
    void fillGroups();
    void showSeriesOf(int groupId, int seriesId);
    void groupChosen();
    void seriesPicked();
    void loadNumbers();

    QList<QWidget*> m_moveBefore;
    QList<QWidget*> m_moveAfter;
    QHBoxLayout* m_photoRow = nullptr;
    QComboBox* m_groupBox = nullptr;
    QComboBox* m_seriesBox = nullptr;
    QLineEdit* m_numberField = nullptr;
    QLineEdit* m_placeField = nullptr;
    QLineEdit* m_commentField = nullptr;
    QCompleter* m_numberCompleter = nullptr;
    bool m_seriesSet = false;
    bool m_placeSet = false;
};
