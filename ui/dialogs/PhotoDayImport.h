#pragma once

#include "ui/dialogs/SightingPanel.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QStringList>

class QWidget;

// A sighting as it is written: its entry's fields and the photos ticked.
struct PlannedSighting {
    QString name;
    QDateTime seen;
    SightingFields fields;
    QStringList originals;
    QList<QByteArray> hashes;
};

// Writes the sightings of a photo day in order, each as one entry with its
// pictures, behind a progress dialog whose "abbrechen" stops between two
// sightings. Copies are made on all cores by the picture form's rules: the
// photos of the next sightings decode while one is written. A sighting's
// copies whose rows cannot be written are removed again.
class PhotoDayImport : public QObject {
    Q_OBJECT
public:
    explicit PhotoDayImport(QWidget* parent);

    // Stops at the first failure, which is shown.
    void run(const QList<PlannedSighting>& sightings);

    int entries() const { return m_entries; }
    int pictures() const { return m_pictures; }
    int lastSeries() const { return m_lastSeries; }
    // The sightings passed over without a number.
    QStringList unnumbered() const { return m_unnumbered; }

signals:
    void sightingWritten(int sighting);

private:
    struct Copy {
        QString path;
        QSize size;
        bool written = false;
    };

    bool write(int k, const PlannedSighting& sighting);
    void decodeAhead(const QList<PlannedSighting>& sightings, int from);
    void stopDecodes();
    QList<Copy> makeCopies(int k);
    void tellFailedCopy(const PlannedSighting& sighting, const QList<Copy>& copies) const;
    bool insertRows(const PlannedSighting& sighting, const QList<Copy>& copies);
    static void removeCopies(const QList<Copy>& copies);

    QWidget* m_parent;
    // One per sighting, started ahead of its write.
    QList<QFuture<QImage>> m_decodes;
    int m_entries = 0;
    int m_pictures = 0;
    int m_lastSeries = 0;
    QStringList m_unnumbered;
};
