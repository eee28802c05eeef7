/*
 * Reads the photos of a folder once, splits them into sightings by the time between them and hands
 * the ticked ones, with the typed fields, to the import. A photo is identified by its index in the
 * photo list, which marks and ticks follow in parallel, so ticks outlast a regrouping. The plan
 * holds which photo belongs to which sighting. Panels are thrown away and built anew when it
 * changes, so typed fields must first be taken from them into the field list.
 */
#include "ui/dialogs/PhotoDayDialog.h"

#include "pictures/RuntimeFiles.h"
#include "storage/ImportedPhotos.h"
#include "storage/PhotoDayReads.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const int DefaultGapMinutes = 2;

QString markOf(const ImportedPhotos::Sighting& sighting)
{
    return QObject::tr("schon importiert: %1, %2").arg(sighting.number, sighting.seenDate.toString("dd.MM.yyyy"));
}

// The stored originals below the folder, by their canonical paths: a row
// may name the folder through a link.
QHash<QString, ImportedPhotos::Sighting> knownOriginals(const QString& folder)
{
    // The closing slash keeps a folder named Foto from also matching Foto2. When the folder is
    // reached through a link, originals are looked up under both spellings.
    const QString absolute = QDir(folder).absolutePath() + '/';
    const QString canonical = QFileInfo(folder).canonicalFilePath() + '/';
    QStringList prefixes { absolute };
    if (canonical != absolute)
        prefixes.append(canonical);
    QHash<QString, ImportedPhotos::Sighting> known;
    for (const ImportedPhotos::KnownOriginal& original : ImportedPhotos::originalsUnder(prefixes)) {
        // canonicalFilePath is empty for a file that no longer exists, so such a row is left out;
        // of several rows for one file the first counts.
        const QString path = QFileInfo(original.originalPath).canonicalFilePath();
        if (!path.isEmpty() && !known.contains(path))
            known.insert(path, original.sighting);
    }
    return known;
}

}

PhotoDayDialog::PhotoDayDialog(const QString& folder, QWidget* parent)
    : QDialog(parent)
    , m_places(PhotoDayReads::places())
    , m_lastUsedSeries(PhotoDayReads::lastUsedSeries())
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_photos = FolderPhotos::read(folder);
    markImported();
    QApplication::restoreOverrideCursor();

    m_gapBox = new QSpinBox;
    m_gapBox->setRange(0, 24 * 60);
    m_gapBox->setValue(DefaultGapMinutes);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("%1 Fotos in %2").arg(m_photos.size()).arg(QDir::toNativeSeparators(folder))), 1);
    top->addWidget(new QLabel(tr("Neue Sichtung nach mehr als")));
    top->addWidget(m_gapBox);
    top->addWidget(new QLabel(tr("Minuten")));

    auto* panels = new QWidget;
    m_panelColumn = new QVBoxLayout(panels);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(panels);

    auto* buttons = new QDialogButtonBox;
    QPushButton* importButton = buttons->addButton(tr("Importieren"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Abbrechen"), QDialogButtonBox::RejectRole);
    importButton->setEnabled(!m_photos.isEmpty());
    connect(importButton, &QPushButton::clicked, this, &PhotoDayDialog::importSightings);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the start value is set, because regroup needs the panel column, which does
    // not exist at that point; the first grouping is the explicit call below.
    connect(m_gapBox, &QSpinBox::valueChanged, this, &PhotoDayDialog::regroup);

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(scroll, 1);
    box->addWidget(buttons);
    regroup();
    setWindowIcon(RuntimeFiles().icon("Lok.ico"));
    setWindowTitle(tr("Fototag importieren"));
    resize(1180, 820);
}

// A photo is known by the original's path first; a copy of it under
// another name by its content.
void PhotoDayDialog::markImported()
{
    const QHash<QString, ImportedPhotos::Sighting> known = knownOriginals(QFileInfo(m_photos.value(0).path).path());
    for (const FolderPhoto& photo : m_photos) {
        std::optional<ImportedPhotos::Sighting> sighting;
        if (known.contains(photo.path))
            sighting = known.value(photo.path);
        else if (!photo.hash.isEmpty())
            sighting = ImportedPhotos::findByHash(photo.hash);
        m_marks.append(sighting ? markOf(*sighting) : QString());
        m_ticked.append(!sighting && !photo.preview.isNull());
    }
}

// Splits all photos afresh by the chosen gap, which discards moves made by hand. Fields stay with
// the position of a sighting, not with its photos: going from 5 sightings to 3 drops the last two
// sets of fields, and going back to 5 fills these from the third.
void PhotoDayDialog::regroup()
{
    QList<QDateTime> taken;
    for (const FolderPhoto& photo : m_photos)
        taken.append(photo.taken);
    keepFields();
    m_plan = SightingPlan(taken, m_gapBox->value());
    m_fields = m_fields.mid(0, m_plan.count());
    rebuildPanels();
}

void PhotoDayDialog::keepFields()
{
    for (int k = 0; k < m_panels.size(); ++k)
        m_fields[k] = m_panels.at(k)->fields();
}

void PhotoDayDialog::rebuildPanels()
{
    // Deletes the panels at once, so this must not run inside a signal of one of them. Their
    // layout items go with them, and the stretch stays.
    qDeleteAll(m_panels);
    m_panels.clear();
    for (int k = 0; k < m_plan.count(); ++k) {
        if (k == m_fields.size())
            m_fields.append(defaultsAfter(k));
        QList<SightingPhoto> photos;
        for (int index : m_plan.photos(k))
            photos.append(
                { index, m_photos.at(index).preview, m_photos.at(index).taken, m_ticked.at(index), m_marks.at(index) });
        auto* panel = new SightingPanel(k + 1, photos, nullptr);
        panel->setMoves(m_plan.canMove(k, -1), m_plan.canMove(k, 1));
        panel->setFields(m_fields.at(k), m_places);
        connectPanel(panel, k);
        m_panelColumn->insertWidget(k, panel);
        m_panels.append(panel);
    }
    // True just on the first build: with 3 panels the layout then holds 4 items, and inserting
    // later panels at k keeps the stretch last.
    if (m_panelColumn->count() == m_panels.size())
        m_panelColumn->addStretch(1);
}

SightingFields PhotoDayDialog::defaultsAfter(int sighting) const
{
    SightingFields fields;
    fields.seriesId = sighting == 0 ? m_lastUsedSeries : m_fields.at(sighting - 1).seriesId;
    if (sighting > 0)
        fields.place = m_fields.at(sighting - 1).place;
    return fields;
}

void PhotoDayDialog::connectPanel(SightingPanel* panel, int sighting)
{
    connect(panel, &SightingPanel::moveRequested, this,
        [this, sighting](int photo, int direction) { movePhoto(photo, sighting, direction); });
    connect(panel, &SightingPanel::tickToggled, this, [this](int photo, bool ticked) { m_ticked[photo] = ticked; });
    connect(panel, &SightingPanel::seriesChosen, this,
        [this, sighting](int seriesId) { passSeriesOn(sighting, seriesId); });
    connect(panel, &SightingPanel::placeEdited, this,
        [this, sighting](const QString& place) { passPlaceOn(sighting, place); });
}

// Panels are rebuilt after the click that asked for it has returned.
void PhotoDayDialog::movePhoto(int photo, int sighting, int direction)
{
    keepFields();
    // When move returns true, the sighting's fields are dropped so that those behind it move up
    // with their photos: if the second of three goes, the third's fields come from index 2 to
    // index 1.
    if (m_plan.move(photo, sighting, direction))
        m_fields.removeAt(sighting);
    QMetaObject::invokeMethod(this, &PhotoDayDialog::rebuildPanels, Qt::QueuedConnection);
}

// Passes the choice on until the first sighting that has a series set of its own. With five
// sightings and the fourth set, a choice in the first reaches the second and third; the fifth is
// not touched either.
void PhotoDayDialog::passSeriesOn(int sighting, int seriesId)
{
    for (int k = sighting + 1; k < m_panels.size() && !m_panels.at(k)->fields().seriesSet; ++k)
        m_panels.at(k)->followSeries(seriesId);
}

void PhotoDayDialog::passPlaceOn(int sighting, const QString& place)
{
    for (int k = sighting + 1; k < m_panels.size() && !m_panels.at(k)->fields().placeSet; ++k)
        m_panels.at(k)->followPlace(place);
}

// A sighting whose photos are all unticked has nothing to bring in.
QList<PlannedSighting> PhotoDayDialog::plannedSightings() const
{
    QList<PlannedSighting> planned;
    for (int k = 0; k < m_plan.count(); ++k) {
        PlannedSighting sighting;
        sighting.fields = m_panels.at(k)->fields();
        for (int index : m_plan.photos(k))
            if (m_ticked.at(index)) {
                sighting.originals.append(m_photos.at(index).path);
                sighting.hashes.append(m_photos.at(index).hash);
            }
        // The time comes from the sighting's first photo even when that one is unticked.
        sighting.seen = m_photos.at(m_plan.photos(k).first()).taken;
        sighting.name = tr("Sichtung %1 (%2)").arg(k + 1).arg(sighting.seen.toString("dd.MM.yyyy HH:mm"));
        if (!sighting.originals.isEmpty())
            planned.append(sighting);
    }
    return planned;
}

void PhotoDayDialog::importSightings()
{
    PhotoDayImport import(this);
    // The signal counts the planned sightings from 0, without those left out: with the second of
    // three fully unticked, the third is reported as 1.
    connect(&import, &PhotoDayImport::sightingWritten, this, &PhotoDayDialog::sightingWritten);
    import.run(plannedSightings());
    m_lastSeries = import.lastSeries();
    QString text = tr("%1 Einträge mit %2 Bildern angelegt").arg(import.entries()).arg(import.pictures());
    if (!import.unnumbered().isEmpty())
        text += tr("\n\nOhne Nummer nicht angelegt:\n%1").arg(import.unnumbered().join('\n'));
    // The counts cover what was written before a stop, and the dialog closes as accepted after a
    // cancelled run too.
    QMessageBox::information(this, tr("Fototag importieren"), text, QMessageBox::Ok);
    accept();
}
