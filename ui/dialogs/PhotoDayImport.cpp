/*
 * Writes planned sightings one after the other as entries with picture copies, while worker
 * threads already decode photos of the next ones. For each sighting the copies go to disk first
 * and the database rows after; when either step fails, the copies are removed again, the user is
 * told and the run ends, while sightings finished earlier stay. Originals, hashes, decoded images
 * and copies of a sighting correspond by index, so their order must not change on the way.
 */
#include "ui/dialogs/PhotoDayImport.h"

#include "pictures/PictureCopies.h"
#include "storage/ColorSetting.h"
#include "storage/SightingStore.h"
#include "ui/dialogs/FormKit.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QSet>
#include <QThread>

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

namespace {

// Place and comment are NOT NULL columns: a field never typed in is an
// empty text there, not a null.
QString columnText(const QString& text, int length)
{
    return text.isNull() ? QString("") : FormKit::cutToLength(text, length);
}

struct CopyJob {
    QImage image;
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
    // One future per sighting, at the same index; a default one is not valid, which marks decoding
    // as not yet started.
    m_decodes = QList<QFuture<QImage>>(sightings.size());
    for (int k = 0; k < sightings.size(); ++k) {
        progress.setLabelText(tr("Sichtung %1 von %2").arg(k + 1).arg(sightings.size()));
        // With a window-modal progress dialog setValue also processes events, so a click on the
        // cancel button is seen by wasCanceled below.
        progress.setValue(k);
        decodeAhead(sightings, k);
        if (progress.wasCanceled() || !write(k, sightings.at(k))) {
            stopDecodes();
            return;
        }
        emit sightingWritten(k);
    }
    progress.setValue(sightings.size());
}

// About two photos per core in flight keep every core at work while the
// rows of one sighting are written.
void PhotoDayImport::decodeAhead(const QList<PlannedSighting>& sightings, int from)
{
    // Whole sightings are started, counted from the one about to be written: with 4 cores 8 photos
    // are wanted, and sightings of 5, 6 and 3 photos give 5, then 11, so the third waits.
    // Sightings without a number are passed over, since write never asks for their images.
    const int wanted = 2 * QThread::idealThreadCount();
    int ahead = 0;
    for (int k = from; k < sightings.size() && ahead < wanted; ++k) {
        const PlannedSighting& sighting = sightings.at(k);
        if (sighting.fields.number.isEmpty())
            continue;
        if (!m_decodes.at(k).isValid())
            m_decodes[k] = QtConcurrent::mapped(sighting.originals, PictureCopies::fromOriginal);
        ahead += sighting.originals.size();
    }
}

void PhotoDayImport::stopDecodes()
{
    // All are cancelled before the first wait, or later sightings would go on starting photos
    // meanwhile. Cancelling does not interrupt a photo already being decoded, hence the wait.
    for (QFuture<QImage>& decode : m_decodes)
        decode.cancel();
    for (QFuture<QImage>& decode : m_decodes)
        decode.waitForFinished();
}

bool PhotoDayImport::write(int k, const PlannedSighting& sighting)
{
    // Noted by name and returned as success, so that the run goes on with the next sighting.
    if (sighting.fields.number.isEmpty()) {
        m_unnumbered.append(sighting.name);
        return true;
    }
    const QList<Copy> copies = makeCopies(k);
    const bool allWritten = std::all_of(copies.begin(), copies.end(), [](const Copy& copy) { return copy.written; });
    if (!allWritten) {
        removeCopies(copies);
        ColorSetting::instance()->folderStore().pictureStored(false);
        tellFailedCopy(sighting, copies);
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
QList<PhotoDayImport::Copy> PhotoDayImport::makeCopies(int k)
{
    // results waits until decoding has finished and keeps the order of the originals. Replacing
    // the future afterwards lets go of the images it held.
    const QList<QImage> images = m_decodes.at(k).results();
    m_decodes[k] = QFuture<QImage>();
    const QString folder = ColorSetting::instance()->folderStore().currentFolder();
    const QString stamp = PictureCopies::timeStamp(QDateTime::currentDateTime());
    QSet<QString> reserved;
    QList<CopyJob> jobs;
    for (const QImage& image : images) {
        const QString path = PictureCopies::freeCopyPath(folder, stamp, reserved);
        // No file exists under this path until the parallel step below, so the disk alone could
        // not show it as taken.
        reserved.insert(path);
        jobs.append({ image, path });
    }
    return QtConcurrent::blockingMapped(jobs, [](const CopyJob& job) {
        Copy copy;
        copy.path = job.path;
        // A null image has size 0 x 0, by which tellFailedCopy tells an unreadable photo from a
        // copy that could not be written.
        copy.size = job.image.size();
        copy.written = !job.image.isNull() && PictureCopies::write(job.image, job.path);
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
    fields.number = columnText(sighting.fields.number, EntryStore::NumberLength);
    fields.place = columnText(sighting.fields.place, EntryStore::PlaceLength);
    fields.comment = columnText(sighting.fields.comment, EntryStore::CommentLength);
    fields.seenDate = sighting.seen.date();
    const WriteOutcome outcome
        = SightingStore::insert(sighting.fields.seriesId, fields, QDate::currentDate(), pictures);
    for (int i = 0; i < copies.size(); ++i)
        ColorSetting::instance()->folderStore().pictureStored(outcome.ok);
    if (outcome.ok)
        return true;
    // Without its rows no entry refers to these files, so they must not stay in the folder.
    removeCopies(copies);
    FormKit::tellDriverError(m_parent, tr("DB-Insert"), outcome.error);
    return false;
}

// A photo changed or removed since the dialog read it no longer decodes;
// otherwise the disk refused the copy.
void PhotoDayImport::tellFailedCopy(const PlannedSighting& sighting, const QList<Copy>& copies) const
{
    for (int i = 0; i < copies.size(); ++i) {
        if (copies.at(i).written)
            continue;
        const QString text = copies.at(i).size.isEmpty()
            ? tr("Die Datei kann nicht als Bild gelesen werden:\n%1").arg(sighting.originals.at(i))
            : tr("Die Bildkopie konnte nicht geschrieben werden:\n%1").arg(copies.at(i).path);
        QMessageBox::information(m_parent, tr("Datei-Fehler"), text, QMessageBox::Ok);
        // One message is enough, as a single failed copy drops the whole sighting.
        return;
    }
}

void PhotoDayImport::removeCopies(const QList<Copy>& copies)
{
    for (const Copy& copy : copies)
        if (copy.written)
            PictureCopies::removeCopy(copy.path);
}
