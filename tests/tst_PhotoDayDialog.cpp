/*
 * Drives a PhotoDayDialog from the outside, through its child widgets, and checks what it leaves
 * in the panels, the database and the picture folder. A typical test writes JPEGs with chosen
 * capture times, opens the dialog on their folder, fills or moves sightings, presses the import
 * button and reads back loc_seen, loc_picture and imported_photo. The import shows modal boxes, so
 * it runs under a timer that answers them and returns their texts for comparison. Paths are
 * relative, hence the work directory made in init() has to exist before a photo is written. init()
 * also adds three entries, which is why queries for new ones filter on id > 3.
 */
#include "support/CollectionFixture.h"
#include "support/ExifWriter.h"
#include "support/FormControls.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"

#include "pictures/FolderPhotos.h"
#include "storage/ColorSetting.h"
#include "storage/ImportedPhotos.h"
#include "ui/dialogs/PhotoDayDialog.h"
#include "ui/dialogs/SightingPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringListModel>
#include <QToolButton>

#include <functional>
#include <memory>

using FormControls::button;

namespace {

// Expected titles and dates in the tests derive from this moment: a photo at 600 seconds belongs
// to a sighting shown as "07.03.2011 09:10".
const QDateTime DayStart(QDate(2011, 3, 7), QTime(9, 0, 0));
const char* DayFolder = "Fototag";

// Photos taken these many seconds after DayStart, named so that the order
// of their names is the reverse of the order of their dates. Each differs
// in size, so that no two have the same content.
QStringList writeDay(const QList<int>& seconds)
{
    QDir().mkpath(DayFolder);
    QStringList paths;
    for (int i = 0; i < seconds.size(); ++i) {
        // Of three photos the first gets IMG_0003.jpg and the last IMG_0001.jpg. The padding to
        // four digits keeps the order of names equal to the order of numbers.
        const QString path = QString("%1/IMG_%2.jpg").arg(DayFolder).arg(seconds.size() - i, 4, 10, QChar('0'));
        // The width also identifies a photo after the import: 403x300 in loc_picture is the photo
        // at index 3.
        TestSupport::writeImage(path, 400 + i, 300);
        const QString moment = DayStart.addSecs(seconds.at(i)).toString("yyyy:MM:dd HH:mm:ss");
        // An empty list reports the failure to the caller, which checks it with QVERIFY. That
        // macro returns without a value, so it cannot stand in a function that returns a list.
        if (!ExifWriter::write(path, { { "Exif.Photo.DateTimeOriginal", moment } }))
            return {};
        // Taken once the file exists, because canonicalFilePath() gives an empty string for a
        // missing file. The tests compare this form with pictOrigPath and with the text of an
        // error box.
        paths.append(QFileInfo(path).canonicalFilePath());
    }
    return paths;
}

// A snapshot of the panels at the time of the call, in sighting order. Ask again after a move or a
// new gap, since a sighting may have gone or another come.
QList<SightingPanel*> panels(QWidget* dialog)
{
    return dialog->findChildren<SightingPanel*>();
}

// Counts check boxes as photos, one for each. A further check box inside a panel would upset the
// sizes that the tests expect.
QList<int> sightingSizes(QWidget* dialog)
{
    QList<int> sizes;
    for (SightingPanel* panel : panels(dialog))
        sizes.append(panel->findChildren<QCheckBox*>().size());
    return sizes;
}

// Looks a child up by class and object name together; a widget of the right name but another class
// gives null.
template <class Field> Field* field(SightingPanel* panel, const char* name)
{
    return panel->findChild<Field*>(name);
}

void fill(SightingPanel* panel, const QString& number, const QString& place = "Bern")
{
    field<QLineEdit>(panel, "number")->setText(number);
    QLineEdit* placeField = field<QLineEdit>(panel, "place");
    placeField->setText(place);
    // setText() does not emit textEdited, which QLineEdit keeps for typing by the user. Emitting
    // it by hand makes the place count as typed, so that later sightings take it over.
    emit placeField->textEdited(place);
}

// photo counts among the buttons with this tool tip, not among all buttons of the panel. A failing
// QVERIFY here leaves just this helper: the failure is recorded, but the calling test runs on.
void clickMove(SightingPanel* panel, int photo, const QString& tip)
{
    QList<QToolButton*> moves;
    for (QToolButton* candidate : panel->findChildren<QToolButton*>())
        if (candidate->toolTip() == tip)
            moves.append(candidate);
    QVERIFY(photo < moves.size());
    QVERIFY(moves.at(photo)->isEnabled());
    moves.at(photo)->click();
    // Delivers events that the click has posted before the caller looks at the panels again.
    QCoreApplication::processEvents();
}

// Reads the completer's source model, thus the whole word list and not merely the words that match
// the current text. It relies on that model being a QStringListModel.
QStringList words(QLineEdit* line)
{
    return qobject_cast<QStringListModel*>(line->completer()->model())->stringList();
}

// Closes each box shown while work runs; their texts, one after the
// other. The progress dialog is modal too, so a box is known by its class.
QString boxesDuring(const std::function<void()>& work)
{
    QStringList texts;
    // A modal box holds up work() in an event loop of its own. The timer fires in that loop too,
    // which is how a box can be closed while work() has not returned.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&texts] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts.append(box->text());
            // Accepting hides the box, so the next tick no longer finds it active and its text is
            // recorded once.
            box->accept();
        }
    });
    poll.start(10);
    work();
    return texts.join("\n--\n");
}

// Presses "Importieren"; the boxes it showed.
QString importAll(QWidget* dialog)
{
    // A missing button is reported as a text that no test expects, so the caller's comparison
    // fails and shows the reason.
    QString texts;
    const QString shown = boxesDuring([&] {
        if (!clickButton(dialog, "Importieren"))
            texts = "no Importieren button";
    });
    return texts.isEmpty() ? shown : texts;
}

int count(const QString& table)
{
    return TestSupport::scalar("SELECT COUNT(*) FROM " + table).toInt();
}

// Looks into the first picture folder alone; a folder that does not exist gives an empty list, as
// QDir::entryList() does.
QStringList copies()
{
    return QDir("./Data/Pictures/Folder001").entryList(QDir::Files);
}

}

// QtTest runs the private slots as tests, with init() before and cleanup() after each test and
// each data row. A slot ending in _data supplies the rows for the slot of the same name.
class tst_PhotoDayDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void groupsByTheGapBeforeEachPhoto_data();
    void groupsByTheGapBeforeEachPhoto();
    void gapSpinBoxRegroups();
    void movedAndUntickedPhotos();
    void anEmptiedSightingGoesWithItsFields();
    void seriesAndPlaceFollowTheSightingBefore();
    void numberCompletesFromFleetAndSightings();
    void importedPhotosAreMarked();
    void importWritesEachNumberedSighting();
    void cancelKeepsWholeSightings();
    void aPhotoGoneSinceReadingStopsBeforeItsSighting();
    void fieldsNeverTypedInAreStoredEmpty();

private:
    std::unique_ptr<TempWorkDir> m_workDir;
    int m_series = 0;
    int m_otherSeries = 0;
};

void tst_PhotoDayDialog::init()
{
    // The directory is made before the database is opened and removed after it is closed, so no
    // open database outlives its files.
    m_workDir = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
    const int group = CollectionFixture::addGroup("Re 4/4");
    m_otherSeries = CollectionFixture::addSeries("Re 420", group);
    m_series = CollectionFixture::addSeries("Re 460", group);
    // Re 460 gets the last entry and so is the series a new dialog starts with. Its numbers are
    // added as 017, then 001, so that the sorted word list differs from the order of insertion.
    CollectionFixture::addEntry(m_otherSeries, "420 001", QDate(2010, 1, 1), "Olten");
    CollectionFixture::addEntry(m_series, "460 017", QDate(2010, 2, 1), "Erstfeld");
    CollectionFixture::addEntry(m_series, "460 001", QDate(2010, 3, 1), "Airolo");
}

void tst_PhotoDayDialog::cleanup()
{
    TestSupport::closeDatabase();
    m_workDir.reset();
}

void tst_PhotoDayDialog::groupsByTheGapBeforeEachPhoto_data()
{
    QTest::addColumn<QList<int>>("seconds");
    QTest::addColumn<QList<int>>("sizes");

    QTest::newRow("exactly two minutes stay together") << QList<int> { 0, 120 } << QList<int> { 2 };
    QTest::newRow("a second more starts another") << QList<int> { 0, 121 } << QList<int> { 1, 1 };
    // Each step is 100 seconds and stays under the 120 allowed, so the 400 seconds from first to
    // last do not matter.
    QTest::newRow("measured from the photo before") << QList<int> { 0, 100, 200, 300, 400 } << QList<int> { 5 };
    QTest::newRow("the seventh starts the next") << QList<int> { 0, 10, 20, 30, 40, 50, 60 } << QList<int> { 6, 1 };
    // The photos at 0 to 5 fill a sighting, the one at 6 opens the next because six is the limit,
    // and the gap of 494 seconds before 500 opens a third.
    QTest::newRow("a gap after six") << QList<int> { 0, 1, 2, 3, 4, 5, 6, 500, 501 } << QList<int> { 6, 1, 2 };
    QTest::newRow("order by date, not by name") << QList<int> { 600, 0, 60 } << QList<int> { 2, 1 };
}

void tst_PhotoDayDialog::groupsByTheGapBeforeEachPhoto()
{
    QFETCH(QList<int>, seconds);
    QFETCH(QList<int>, sizes);
    QVERIFY(!writeDay(seconds).isEmpty());
    PhotoDayDialog dialog(DayFolder, nullptr);
    QCOMPARE(sightingSizes(&dialog), sizes);
}

void tst_PhotoDayDialog::gapSpinBoxRegroups()
{
    // The gaps are 90 and 310 seconds. Two minutes join the first pair, one minute (60 seconds)
    // joins none, and seven minutes (420 seconds) join all three.
    QVERIFY(!writeDay({ 0, 90, 400 }).isEmpty());
    PhotoDayDialog dialog(DayFolder, nullptr);
    QSpinBox* gap = dialog.findChild<QSpinBox*>();
    QCOMPARE(gap->value(), 2);
    QCOMPARE(sightingSizes(&dialog), (QList<int> { 2, 1 }));
    gap->setValue(1);
    QCOMPARE(sightingSizes(&dialog), (QList<int> { 1, 1, 1 }));
    gap->setValue(7);
    QCOMPARE(sightingSizes(&dialog), (QList<int> { 3 }));
}

// Moves keep each sighting in time order and never fill one beyond six;
// an unticked photo is neither copied nor named by a row.
void tst_PhotoDayDialog::movedAndUntickedPhotos()
{
    const QStringList photos = writeDay({ 0, 10, 20, 30, 40, 50, 600, 610 });
    QVERIFY(!photos.isEmpty());
    PhotoDayDialog dialog(DayFolder, nullptr);
    dialog.show();
    QCOMPARE(sightingSizes(&dialog), (QList<int> { 6, 2 }));
    // The first sighting already holds six photos, so no photo of the second may be moved into it.
    for (QToolButton* move : panels(&dialog).at(1)->findChildren<QToolButton*>())
        if (move->toolTip() == "Zur Sichtung davor")
            QVERIFY2(!move->isEnabled(), "the sighting before is full");

    // Moves the photo at index 0, the earliest of the day. Sorted by time it comes first in the
    // second sighting, which then holds the photos 0, 6 and 7.
    clickMove(panels(&dialog).at(0), 0, "Zur Sichtung danach");
    QCOMPARE(sightingSizes(&dialog), (QList<int> { 5, 3 }));
    // The third photo there is now index 7. It goes to the first sighting, leaving 1, 2, 3, 4, 5,
    // 7 in the first and 0, 6 in the second.
    clickMove(panels(&dialog).at(1), 2, "Zur Sichtung davor");
    QCOMPARE(sightingSizes(&dialog), (QList<int> { 6, 2 }));

    // Unticks the later photo of the second sighting, index 6. Six and one photos remain, the 7
    // named in the box.
    panels(&dialog).at(1)->findChildren<QCheckBox*>().at(1)->setChecked(false);
    fill(panels(&dialog).at(0), "460 005");
    fill(panels(&dialog).at(1), "460 006");
    QVERIFY(importAll(&dialog).startsWith("2 Einträge mit 7 Bildern angelegt"));

    QCOMPARE(TestSupport::column("SELECT nummer || ' ' || locseendate FROM loc_seen WHERE id > 3 ORDER BY id"),
        (QStringList { "460 005 2011-03-07", "460 006 2011-03-07" }));
    const QString second = "SELECT pictOrigPath FROM loc_picture WHERE locpictureid = (SELECT MAX(id) FROM loc_seen)";
    QCOMPARE(TestSupport::column(second), QStringList { photos.at(0) });
    // Rows follow the sightings and, within one, the time: photo 0 comes last although it is the
    // earliest, because it belongs to the second sighting now.
    QCOMPARE(TestSupport::column("SELECT pictOrigPath FROM loc_picture ORDER BY id"),
        (QStringList {
            photos.at(1), photos.at(2), photos.at(3), photos.at(4), photos.at(5), photos.at(7), photos.at(0) }));
    QCOMPARE(copies().size(), 7);
}

void tst_PhotoDayDialog::anEmptiedSightingGoesWithItsFields()
{
    QVERIFY(!writeDay({ 0, 600, 1200 }).isEmpty());
    PhotoDayDialog dialog(DayFolder, nullptr);
    dialog.show();
    fill(panels(&dialog).at(0), "460 001", "Brig");
    fill(panels(&dialog).at(1), "460 002", "Visp");
    fill(panels(&dialog).at(2), "460 003", "Sion");
    // Takes the only photo out of the middle sighting. That sighting disappears with "460 002
    // Visp", and the third becomes number 2 but keeps its own fields and its time of 09:20.
    clickMove(panels(&dialog).at(1), 0, "Zur Sichtung davor");
    QCOMPARE(sightingSizes(&dialog), (QList<int> { 2, 1 }));
    QStringList shown;
    for (SightingPanel* panel : panels(&dialog))
        shown << panel->title() + " " + field<QLineEdit>(panel, "number")->text() + " "
                + field<QLineEdit>(panel, "place")->text();
    QCOMPARE(shown,
        (QStringList { "Sichtung 1: 07.03.2011 09:00 460 001 Brig", "Sichtung 2: 07.03.2011 09:20 460 003 Sion" }));
}

void tst_PhotoDayDialog::seriesAndPlaceFollowTheSightingBefore()
{
    QVERIFY(!writeDay({ 0, 600, 1200, 1800 }).isEmpty());
    // The series written last is the first default, whatever its name.
    CollectionFixture::addEntry(m_otherSeries, "420 002", QDate(2010, 4, 1), "Olten");
    PhotoDayDialog dialog(DayFolder, nullptr);
    dialog.show();
    const QList<SightingPanel*> all = panels(&dialog);
    QCOMPARE(all.size(), 4);
    for (SightingPanel* panel : all)
        QCOMPARE(field<QComboBox>(panel, "series")->currentText(), QString("Re 420"));

    QComboBox* second = field<QComboBox>(all.at(1), "series");
    second->setCurrentIndex(second->findText("Re 460"));
    // setCurrentIndex() does not emit activated, which QComboBox keeps for a choice by the user.
    // Without this line the later sightings would not learn of the new series.
    emit second->activated(second->currentIndex());
    fill(all.at(0), "420 009", "Brig");
    QStringList shown;
    for (SightingPanel* panel : all)
        shown << field<QComboBox>(panel, "series")->currentText() + " " + field<QLineEdit>(panel, "place")->text();
    // Values pass forwards only: the series chosen in the second reaches the third and fourth but
    // not the first, while the place typed in the first reaches the three after it.
    QCOMPARE(shown, (QStringList { "Re 420 Brig", "Re 460 Brig", "Re 460 Brig", "Re 460 Brig" }));

    // A place typed in the third sighting replaces the one taken over by the fourth and leaves the
    // second as it was.
    fill(all.at(2), "460 003", "Goeschenen");
    QCOMPARE(field<QLineEdit>(all.at(3), "place")->text(), QString("Goeschenen"));
    QCOMPARE(field<QLineEdit>(all.at(1), "place")->text(), QString("Brig"));
}

void tst_PhotoDayDialog::numberCompletesFromFleetAndSightings()
{
    QVERIFY(!writeDay({ 0 }).isEmpty());
    {
        PhotoDayDialog dialog(DayFolder, nullptr);
        SightingPanel* panel = panels(&dialog).first();
        QCOMPARE(words(field<QLineEdit>(panel, "number")), (QStringList { "460 001", "460 017" }));
        // Places are offered from entries of both series, whereas numbers are limited to the
        // series chosen in the panel.
        QCOMPARE(words(field<QLineEdit>(panel, "place")), (QStringList { "Airolo", "Erstfeld", "Olten" }));
        QComboBox* series = field<QComboBox>(panel, "series");
        series->setCurrentIndex(series->findText("Re 420"));
        emit series->activated(series->currentIndex());
        QCOMPARE(words(field<QLineEdit>(panel, "number")), (QStringList { "420 001" }));
    }
    TestSupport::exec("CREATE TABLE IF NOT EXISTS fleet_number (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                      "seriesid INTEGER NOT NULL, nummer VARCHAR(20) NOT NULL, status INTEGER NOT NULL "
                      "DEFAULT 0, note VARCHAR(200), FOREIGN KEY (seriesid) REFERENCES loc_model)");
    // 460 001 is now both in the fleet and among the sightings and must be offered once: 001 and
    // 002 merged with 001 and 017 give three words. The 420 number belongs to the other series and
    // stays out.
    CollectionFixture::insert("INSERT INTO fleet_number (seriesid, nummer) VALUES (?, ?)", { m_series, "460 001" });
    CollectionFixture::insert("INSERT INTO fleet_number (seriesid, nummer) VALUES (?, ?)", { m_series, "460 002" });
    CollectionFixture::insert(
        "INSERT INTO fleet_number (seriesid, nummer) VALUES (?, ?)", { m_otherSeries, "420 100" });
    PhotoDayDialog dialog(DayFolder, nullptr);
    QCOMPARE(
        words(field<QLineEdit>(panels(&dialog).first(), "number")), (QStringList { "460 001", "460 002", "460 017" }));
}

// Known by the original's path, or by its content under another name;
// either starts unticked.
void tst_PhotoDayDialog::importedPhotosAreMarked()
{
    const QStringList photos = writeDay({ 0, 10, 20 });
    QVERIFY(!photos.isEmpty());
    const int entry = CollectionFixture::addEntry(m_series, "460 012", QDate(2011, 3, 7), "Brig");
    // The stored path takes a detour through "..", so it differs as text from the path of the
    // photo while meaning the same file.
    CollectionFixture::addPicture(entry, "./Data/Pictures/Folder001/a.jpg",
        m_workDir->path() + "/Fototag/../Fototag/" + QFileInfo(photos.at(0)).fileName());
    QDir().mkpath("elsewhere");
    QVERIFY(QFile::copy(photos.at(2), "elsewhere/renamed.jpg"));
    const int elsewhere = CollectionFixture::addEntry(m_series, "460 013", QDate(2011, 3, 8), "Sion");
    // The path "x.jpg" matches no photo of the day, so the third photo can be recognised by the
    // remembered hash alone. QFile::copy() keeps the bytes and with them the hash.
    const int picture = CollectionFixture::addPicture(elsewhere, "./Data/Pictures/Folder001/b.jpg", "x.jpg");
    QVERIFY(ImportedPhotos::remember(picture, FolderPhotos::contentHash("elsewhere/renamed.jpg")).ok);

    PhotoDayDialog dialog(DayFolder, nullptr);
    SightingPanel* panel = panels(&dialog).first();
    QStringList marks;
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (label->text().startsWith("schon"))
            marks << label->text();
    QCOMPARE(marks, (QStringList { "schon importiert: 460 012, 07.03.2011", "schon importiert: 460 013, 08.03.2011" }));
    QList<bool> ticked;
    for (QCheckBox* tick : panel->findChildren<QCheckBox*>())
        ticked << tick->isChecked();
    QCOMPARE(ticked, (QList<bool> { false, true, false }));
}

void tst_PhotoDayDialog::importWritesEachNumberedSighting()
{
    // Makes sightings of 2, 1 and 3 photos. The middle one gets no number below, so two entries
    // with 2 + 3 = 5 pictures are written and the box names the one left out.
    const QStringList photos = writeDay({ 0, 10, 600, 1200, 1210, 1220 });
    QVERIFY(!photos.isEmpty());
    {
        PhotoDayDialog dialog(DayFolder, nullptr);
        dialog.show();
        const QList<SightingPanel*> all = panels(&dialog);
        fill(all.at(0), "460 005", "Brig");
        field<QLineEdit>(all.at(0), "comment")->setText("Sonderzug");
        fill(all.at(2), "460 007", "Visp");
        const QString box = importAll(&dialog);
        QCOMPARE(box,
            QString("2 Einträge mit 5 Bildern angelegt\n\nOhne Nummer nicht angelegt:\n"
                    "Sichtung 2 (07.03.2011 09:10)"));
        QCOMPARE(dialog.lastSeries(), m_series);
    }
    // In SQLite joining with || gives NULL as soon as one part is NULL, so "Visp||" also shows
    // that the missing comment was stored as an empty string.
    QCOMPARE(TestSupport::column("SELECT nummer || '|' || ort || '|' || kommentar || '|' || locseendate || '|' || "
                                 "locseenid FROM loc_seen WHERE id > 3 ORDER BY id"),
        (QStringList { QString("460 005|Brig|Sonderzug|2011-03-07|%1").arg(m_series),
            QString("460 007|Visp||2011-03-07|%1").arg(m_series) }));
    QCOMPARE(count("loc_picture"), 5);
    QCOMPARE(count("imported_photo"), 5);
    // Photos this small are copied at their own size.
    QCOMPARE(TestSupport::column("SELECT pictWidth || 'x' || pictHeight FROM loc_picture ORDER BY id"),
        (QStringList { "400x300", "401x300", "403x300", "404x300", "405x300" }));
    for (const QString& copy : TestSupport::column("SELECT pictAuxPath FROM loc_picture"))
        QCOMPARE(QImageReader(copy).size().height(), 300);
    QCOMPARE(copies().size(), 5);

    // A new dialog on the same folder finds the five imported photos again and unticks them; index
    // 2, from the sighting without a number, is still ticked.
    PhotoDayDialog again(DayFolder, nullptr);
    QList<bool> ticked;
    for (QCheckBox* tick : again.findChildren<QCheckBox*>())
        ticked << tick->isChecked();
    QCOMPARE(ticked, (QList<bool> { false, false, true, false, false, false }));
}

// "abbrechen" after the second sighting: two whole entries, nothing of
// the third and fourth, in rows or folders.
void tst_PhotoDayDialog::cancelKeepsWholeSightings()
{
    QVERIFY(!writeDay({ 0, 10, 600, 610, 1200, 1210, 1800 }).isEmpty());
    PhotoDayDialog dialog(DayFolder, nullptr);
    dialog.show();
    int number = 1;
    for (SightingPanel* panel : panels(&dialog))
        fill(panel, QString("460 %1").arg(number++, 3, 10, QChar('0')));
    // Sightings count from 0 here, so 1 is the second. The slot runs inside the import, while its
    // progress dialog is still a child of the dialog and can be cancelled.
    connect(&dialog, &PhotoDayDialog::sightingWritten, &dialog, [&dialog](int sighting) {
        if (sighting == 1)
            dialog.findChild<QProgressDialog*>()->cancel();
    });
    QCOMPARE(importAll(&dialog), QString("2 Einträge mit 4 Bildern angelegt"));
    QCOMPARE(TestSupport::column("SELECT nummer FROM loc_seen WHERE id > 3 ORDER BY id"),
        (QStringList { "460 001", "460 002" }));
    QCOMPARE(count("loc_picture"), 4);
    QCOMPARE(count("imported_photo"), 4);
    QCOMPARE(copies().size(), 4);
}

void tst_PhotoDayDialog::aPhotoGoneSinceReadingStopsBeforeItsSighting()
{
    const QStringList photos = writeDay({ 0, 600, 610, 1200 });
    QVERIFY(!photos.isEmpty());
    PhotoDayDialog dialog(DayFolder, nullptr);
    dialog.show();
    int number = 1;
    for (SightingPanel* panel : panels(&dialog))
        fill(panel, QString("460 %1").arg(number++, 3, 10, QChar('0')));
    // The file vanishes after the dialog has read the folder, so the import itself has to notice.
    // It is the second photo of the second sighting; the readable first one must not be copied
    // either.
    QVERIFY(QFile::remove(photos.at(2)));

    // Two boxes in a row, the error and then the summary. The third sighting is not tried after
    // the error, so one entry remains.
    QCOMPARE(importAll(&dialog),
        QString("Die Datei kann nicht als Bild gelesen werden:\n%1\n--\n1 Einträge mit 1 Bildern angelegt")
            .arg(photos.at(2)));
    QCOMPARE(TestSupport::column("SELECT nummer FROM loc_seen WHERE id > 3"), QStringList { "460 001" });
    QCOMPARE(count("loc_picture"), 1);
    QCOMPARE(copies().size(), 1);
}

// Place and comment are NOT NULL columns.
void tst_PhotoDayDialog::fieldsNeverTypedInAreStoredEmpty()
{
    const QStringList photos = writeDay({ 0 });
    QVERIFY(!photos.isEmpty());
    // Goes past the dialog and hands the plan straight to the import. Place and comment are never
    // set and remain null strings, which Qt would bind as SQL NULL.
    PlannedSighting sighting;
    sighting.seen = DayStart;
    sighting.fields.seriesId = m_series;
    sighting.fields.number = "460 050";
    sighting.originals = photos;
    // One hash for each path in originals, in the same order.
    sighting.hashes = { FolderPhotos::contentHash(photos.first()) };
    // Declared before the import that uses it as its parent, so it is destroyed after it.
    QWidget parent;
    PhotoDayImport import(&parent);
    // An empty result means that no box appeared while the import ran.
    QCOMPARE(boxesDuring([&] { import.run({ sighting }); }), QString());
    QCOMPARE(import.entries(), 1);
    QCOMPARE(TestSupport::column("SELECT nummer || '|' || ort || '|' || kommentar FROM loc_seen WHERE id > 3"),
        QStringList { "460 050||" });
}

QTEST_MAIN(tst_PhotoDayDialog)
#include "tst_PhotoDayDialog.moc"
