#include "ui/dialogs/PhotoDayImport.h"

#include "pictures/PictureCopies.h"
#include "storage/ColorSetting.h"
#include "storage/SightingStore.h"
#include "ui/dialogs/FormKit.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

namespace {

struct CopyJob {
    QString original;
    QString path;
};

}

PhotoDayImport::PhotoDayImport(QWidget* parent)
    : QObject(parent)
    , m_parent(parent)
{
}

void PhotoDayImport::run(const QList<PlannedSighting>& sightings)
{
    QProgressDialog progress(QString(), tr("abbrechen"), 0, sightings.size(), m_parent);
    progress.setWindowTitle(tr("Fototag importieren"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    for (int k = 0; k < sightings.size(); ++k) {
        progress.setLabelText(tr("Sichtung %1 von %2").arg(k + 1).arg(sightings.size()));
        progress.setValue(k);
        if (progress.wasCanceled() || !write(sightings.at(k)))
            return;
        emit sightingWritten(k);
    }
    progress.setValue(sightings.size());
}

bool PhotoDayImport::write(const PlannedSighting& sighting)
{
    if (sighting.fields.number.isEmpty()) {
        m_unnumbered.append(sighting.name);
        return true;
    }
    const QList<Copy> copies = makeCopies(sighting.originals);
    for (const Copy& copy : copies)
        if (!copy.written) {
            removeCopies(copies);
            ColorSetting::instance()->folderStore().pictureStored(false);
            QMessageBox::information(m_parent, tr("Datei-Fehler"),
                tr("Die Bildkopie konnte nicht geschrieben werden:\n%1").arg(copy.path), QMessageBox::Ok);
            return false;
        }
    if (!insertRows(sighting, copies))
        return false;
    ++m_entries;
    m_pictures += copies.size();
    m_lastSeries = sighting.fields.seriesId;
    return true;
}

// The names are chosen here, one after the other, so that copies made at
// the same moment never take the same name.
QList<PhotoDayImport::Copy> PhotoDayImport::makeCopies(const QStringList& originals)
{
    const QString folder = ColorSetting::instance()->folderStore().currentFolder();
    const QString stamp = PictureCopies::timeStamp(QDateTime::currentDateTime());
    QSet<QString> reserved;
    QList<CopyJob> jobs;
    for (const QString& original : originals) {
        const QString path = PictureCopies::freeCopyPath(folder, stamp, reserved);
        reserved.insert(path);
        jobs.append({ original, path });
    }
    return QtConcurrent::blockingMapped(jobs, [](const CopyJob& job) {
        const QImage image = PictureCopies::fromOriginal(job.original);
        Copy copy;
        copy.path = job.path;
        copy.size = image.size();
        copy.written = !image.isNull() && PictureCopies::write(image, job.path);
        return copy;
    });
}

bool PhotoDayImport::insertRows(const PlannedSighting& sighting, const QList<Copy>& copies)
{
    QList<SightingStore::ImportedPicture> pictures;
    for (int i = 0; i < copies.size(); ++i) {
        SightingStore::ImportedPicture picture;
        picture.row.copyPath = copies.at(i).path;
        picture.row.originalPath = sighting.originals.at(i);
        picture.row.height = copies.at(i).size.height();
        picture.row.width = copies.at(i).size.width();
        picture.hash = sighting.hashes.at(i);
        pictures.append(picture);
    }
    EntryFields fields;
    fields.number = FormKit::cutToLength(sighting.fields.number, EntryStore::NumberLength);
    fields.place = FormKit::cutToLength(sighting.fields.place, EntryStore::PlaceLength);
    fields.comment = FormKit::cutToLength(sighting.fields.comment, EntryStore::CommentLength);
    fields.seenDate = sighting.seen.date();
    const WriteOutcome outcome
        = SightingStore::insert(sighting.fields.seriesId, fields, QDate::currentDate(), pictures);
    for (int i = 0; i < copies.size(); ++i)
        ColorSetting::instance()->folderStore().pictureStored(outcome.ok);
    if (outcome.ok)
        return true;
    removeCopies(copies);
    FormKit::tellDriverError(m_parent, tr("DB-Insert"), outcome.error);
    return false;
}

void PhotoDayImport::removeCopies(const QList<Copy>& copies)
{
    for (const Copy& copy : copies)
        if (copy.written)
            PictureCopies::removeCopy(copy.path);
}
