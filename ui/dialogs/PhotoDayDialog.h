#pragma once

#include "pictures/FolderPhotos.h"
#include "ui/dialogs/PhotoDayImport.h"
#include "ui/dialogs/SightingPanel.h"
#include "ui/dialogs/SightingPlan.h"

#include <QDialog>

class QSpinBox;
class QVBoxLayout;

// "Fototag importieren": the photos of one folder, grouped into sightings
// by the time between them, each sighting made an entry with its photos.
class PhotoDayDialog : public QDialog {
    Q_OBJECT
public:
    PhotoDayDialog(const QString& folder, QWidget* parent);

    // The series of the last sighting written; 0 when none was.
    int lastSeries() const { return m_lastSeries; }

signals:
    void sightingWritten(int sighting);

private:
    void markImported();
    void regroup();
    void rebuildPanels();
    void keepFields();
    void connectPanel(SightingPanel* panel, int sighting);
    void movePhoto(int photo, int sighting, int direction);
    void passSeriesOn(int sighting, int seriesId);
    void passPlaceOn(int sighting, const QString& place);
    SightingFields defaultsAfter(int sighting) const;
    QList<PlannedSighting> plannedSightings() const;
    void importSightings();

    QList<FolderPhoto> m_photos;
    QStringList m_marks;
    QList<bool> m_ticked;
    SightingPlan m_plan;
    QList<SightingFields> m_fields;
    QList<SightingPanel*> m_panels;
    QStringList m_places;
    int m_lastUsedSeries = 0;
    int m_lastSeries = 0;
    QSpinBox* m_gapBox = nullptr;
    QVBoxLayout* m_panelColumn = nullptr;
};
