/*
 * Runs picture removals against a real folder tree, to tell the files a removal may take from
 * those it must leave. init() lays out copies, stray files, links pointing in and out, and a
 * second temporary folder far away. The tests take a snapshot with allFiles(), remove something
 * and let goneSince() report what changed. Data rows carry labels that pathOf() turns into paths,
 * because the temporary folders get their names at run time. One test calls PictureCopies
 * directly; the other two go through removeThrough(), which drives one of three places in the
 * program where a picture row is removed.
 */
#include "pictures/PictureCopies.h"
#include "storage/CopyReferences.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/dialogs/LocseenForm.h"

#include <QDirIterator>
#include <QTableView>

#include <memory>

namespace {

// Files the collection's rows may name, built in init(); "outside/" stands
// for a folder far from the working directory, "beside/" for the folder
// that holds the working directory.
const QString Copy = "./Data/Pictures/Folder001/a.jpg";
const QString OtherCopy = "./Data/Pictures/Folder002/b.jpg";
const QString GroupCopy = "./Data/Pictures/AuxFolder/g.jpg";
const QString DatabaseFile = "./Data/ravobas.dat";
const QString LinkOut = "./Data/Pictures/Folder001/link.jpg";
const QString LinkIn = "./Data/Pictures/Folder001/inlink.jpg";
const QString LinkedFolderFile = "./Data/Pictures/Folder009/x.jpg";

// A Qt message handler is a plain function pointer without state of its own, so the captured lines
// go into a variable of the file.
QStringList debugMessages;

// Messages of other types are dropped while this handler is installed, so a warning raised during
// a capture does not show in the test log.
void captureDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        debugMessages.append(text);
}

// Collects the debug lines of its lifetime.
class DebugCapture {
public:
    DebugCapture()
        : m_previous(qInstallMessageHandler(captureDebug))
    {
        // The list outlives a capture. Without this, the lines of an earlier data row would count
        // in the next one.
        debugMessages.clear();
    }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous;
};

// Every file and link below the folders, each with its size.
QStringList filesBelow(const QStringList& folders)
{
    // QDir::System is needed to list links whose target is gone, and the iterator does not descend
    // into linked folders. The paths are made absolute without resolving links, so a link and its
    // target remain two lines. The size behind a link is that of its target.
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QFileInfo(it.next()).absoluteFilePath();
            files.append(QString("%1 %2").arg(path).arg(QFileInfo(path).size()));
        }
    }
    files.sort();
    return files;
}

}

class tst_PictureCopies : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onlyFilesInPictureFoldersAreCopies_data();
    void onlyFilesInPictureFoldersAreCopies();
    void everyRemovalKeepsFilesOutside_data();
    void everyRemovalKeepsFilesOutside();
    void copyNamedByAnotherRowStays_data();
    void copyNamedByAnotherRowStays();

private:
    QString pathOf(const QString& kind) const;
    QStringList allFiles() const;
    QStringList goneSince(const QStringList& before) const;
    // Removes the picture row the way place names; fails the test when the
    // row is still there afterwards.
    void removeThrough(const QString& place, int entryId, int pictureId);
    void removeThroughEntryDeletion(int entryId);
    void removeThroughEntryForm(int entryId);
    void removeThroughPictureForm(int pictureId);

    std::unique_ptr<TempWorkDir> m_work;
    std::unique_ptr<QTemporaryDir> m_outside;
    std::unique_ptr<RecordingPrompt> m_prompt;
    QString m_beside;
};

void tst_PictureCopies::init()
{
    // The relative paths used from here on resolve against the working directory, so the temporary
    // one has to exist before the database and the files are made.
    m_work = std::make_unique<TempWorkDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    m_prompt = std::make_unique<RecordingPrompt>();
    UserPrompt::install(m_prompt.get());
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();

    // A file of the user's right beside the working directory, as a row
    // naming "../Arbeit.odt" would reach it.
    m_beside = QFileInfo(m_work->path()).fileName() + "-Arbeit.odt";
    TestSupport::writeFile("../" + m_beside, "Arbeit");
    TestSupport::writeFile(m_outside->filePath("Arbeit.odt"), "Arbeit");
    QDir().mkpath(m_outside->filePath("folder"));
    TestSupport::writeFile(m_outside->filePath("folder/x.jpg"), "fremd");
    // Folder002/c.jpg has no constant of its own; it is what the path "'..' climbing back in"
    // arrives at.
    for (const QString& copy : { Copy, OtherCopy, GroupCopy, QString("./Data/Pictures/Folder002/c.jpg") })
        TestSupport::writeImage(copy, 75, 50);
    for (const char* folder : { "Data/Pictures/Folder001/sub", "Data/Pictures/Other" })
        QDir().mkpath(folder);
    TestSupport::writeImage("Data/Pictures/loose.jpg", 75, 50);
    TestSupport::writeImage("Data/Pictures/Folder001/sub/deep.jpg", 75, 50);
    TestSupport::writeImage("Data/Pictures/Other/o.jpg", 75, 50);
    QVERIFY(QFile::link(m_outside->filePath("Arbeit.odt"), LinkOut));
    // The text of a link is resolved from the link's own folder, not from the working directory.
    // The relative OtherCopy would be looked for below Folder001, hence the absolute path.
    QVERIFY(QFile::link(QFileInfo(OtherCopy).absoluteFilePath(), LinkIn));
    // The link itself takes the name Folder009, so x.jpg looks like a file in a numbered folder
    // but lies in the far folder.
    QVERIFY(QFile::link(m_outside->filePath("folder"), "Data/Pictures/Folder009"));
}

void tst_PictureCopies::cleanup()
{
    // This file lies outside both temporary folders and would be left behind by their removal. Its
    // path is derived from m_work, so it has to go before m_work is reset.
    QFile::remove(QFileInfo(m_work->path()).absolutePath() + "/" + m_beside);
    // The database file lies in the working directory and is closed before that directory is
    // deleted.
    TestSupport::closeDatabase();
    m_outside.reset();
    m_work.reset();
}

QString tst_PictureCopies::pathOf(const QString& kind) const
{
    const QString workFolder = QFileInfo(m_work->path()).fileName();
    // The two '..' rows differ in how far they climb. From Folder001, three steps lead to the
    // working directory and back down to Folder002/c.jpg, while two steps lead to Data and so to
    // ravobas.dat.
    const QMap<QString, QString> paths = {
        { "numbered folder", Copy },
        { "AuxFolder", GroupCopy },
        { "absolute path of a copy", QFileInfo(Copy).absoluteFilePath() },
        { "'..' climbing back in", "./Data/Pictures/Folder001/../../../Data/Pictures/Folder002/c.jpg" },
        { "'..' through the parent folder", "../" + workFolder + "/Data/Pictures/Folder001/a.jpg" },
        { "link to another copy", LinkIn },
        { "beside the working directory", "../" + m_beside },
        { "absolute path outside", m_outside->filePath("Arbeit.odt") },
        { "the database", DatabaseFile },
        { "'..' climbing out to the database", "./Data/Pictures/Folder001/../../ravobas.dat" },
        { "link in a picture folder pointing outside", LinkOut },
        { "linked folder pointing outside", LinkedFolderFile },
        { "loose in the picture root", "./Data/Pictures/loose.jpg" },
        { "below a numbered folder", "./Data/Pictures/Folder001/sub/deep.jpg" },
        { "in another folder", "./Data/Pictures/Other/o.jpg" },
        { "a picture folder itself", "./Data/Pictures/Folder001" },
        { "the working directory", "." },
    };
    // A label missing from the map gives an empty string. The row "empty path" relies on that, but
    // a misspelt label would also quietly test the empty path.
    return paths.value(kind);
}

// The working directory, the folder beside it and the far folder.
QStringList tst_PictureCopies::allFiles() const
{
    // The file beside the working directory is added by itself, because its parent folder may hold
    // files that come and go for other reasons. Once deleted it is still listed, with size 0, and
    // so shows up as a change.
    QStringList files = filesBelow({ m_work->path(), m_outside->path() });
    const QString beside = QFileInfo(m_work->path()).absolutePath() + "/" + m_beside;
    files.append(QString("%1 %2").arg(beside).arg(QFileInfo(beside).size()));
    return files;
}

// The files of before that are no longer there; a file that appeared or
// changed its size counts as well.
QStringList tst_PictureCopies::goneSince(const QStringList& before) const
{
    // A file whose size changed counts twice, once as gone and once as new. A result of exactly
    // one line therefore means that one file vanished and the rest kept their sizes. A change of
    // content at equal size goes unnoticed.
    const QStringList after = allFiles();
    QStringList gone;
    for (const QString& file : before)
        if (!after.contains(file))
            gone.append(file);
    for (const QString& file : after)
        if (!before.contains(file))
            gone.append("new: " + file);
    return gone;
}

// The kinds serve both as row names and as keys of pathOf(), so the spelling must match there. For
// links the target decides: one leading to another picture folder counts as a copy, one leading
// outside does not.
void tst_PictureCopies::onlyFilesInPictureFoldersAreCopies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("copy");
    for (const char* kind : { "numbered folder", "AuxFolder", "absolute path of a copy", "'..' climbing back in",
             "'..' through the parent folder", "link to another copy" })
        QTest::newRow(kind) << kind << true;
    for (const char* kind :
        { "beside the working directory", "absolute path outside", "the database", "'..' climbing out to the database",
            "link in a picture folder pointing outside", "linked folder pointing outside", "loose in the picture root",
            "below a numbered folder", "in another folder", "a picture folder itself", "the working directory" })
        QTest::newRow(kind) << kind << false;
}

// A copy goes, and a link goes as a name without what it points at; any
// other file stays and is named on the debug channel.
void tst_PictureCopies::onlyFilesInPictureFoldersAreCopies()
{
    QFETCH(QString, kind);
    QFETCH(bool, copy);
    const QString path = pathOf(kind);
    const QStringList before = allFiles();
    // Asked before the removal, while the file is still there, and before the capture starts, so
    // that the debug lines counted below come from removeCopy() alone.
    QCOMPARE(PictureCopies::isCopy(path), copy);

    DebugCapture debug;
    QCOMPARE(PictureCopies::removeCopy(path), copy);

    const QStringList gone = goneSince(before);
    // For "link to another copy" the count of 1 also proves that the target stayed; losing both
    // would give 2.
    QCOMPARE(gone.size(), copy ? 1 : 0);
    if (copy) {
        // exists() follows links and is false for a link without a target, so isSymLink() is
        // needed to notice a name that was left behind.
        QVERIFY2(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), qPrintable(gone.join('\n')));
        QVERIFY(debugMessages.isEmpty());
    } else {
        QCOMPARE(debugMessages.size(), 1);
        QVERIFY2(debugMessages.first().contains(path), qPrintable(debugMessages.first()));
    }
}

void tst_PictureCopies::everyRemovalKeepsFilesOutside_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("copy");
    const QList<QPair<const char*, bool>> kinds
        = { { "beside the working directory", false }, { "absolute path outside", false }, { "the database", false },
              { "link in a picture folder pointing outside", false }, { "'..' climbing out to the database", false },
              { "'..' climbing back in", true }, { "numbered folder", true }, { "empty path", false },
              { "NULL path", false } };
    // Three places times nine kinds give 27 rows, named like "entry deletion: the database".
    for (const char* place : { "entry deletion", "Bild entfernen", "picture removal" })
        for (const auto& [kind, copy] : kinds)
            QTest::addRow("%s: %s", place, kind) << place << kind << copy;
}

// After "Ja" the row is gone whatever it named; of the files only a copy
// goes, and the collection still opens on its database.
void tst_PictureCopies::everyRemovalKeepsFilesOutside()
{
    QFETCH(QString, place);
    QFETCH(QString, kind);
    QFETCH(bool, copy);
    using namespace CollectionFixture;
    const int seriesId = addSeries("E 94", addGroup("Elektro"));
    const int entryId = addEntry(seriesId, "194 158", "Basel", "Gotthard", QDate(2020, 5, 1));
    // A null QVariant with a string type is bound as SQL NULL, while the other kinds bind the
    // string from pathOf().
    const QVariant path = kind == "NULL path" ? QVariant(QMetaType(QMetaType::QString)) : QVariant(pathOf(kind));
    const int pictureId = insert("INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, "
                                 "locpictureid) VALUES (?, '/fotos/a.jpg', 50, 75, ?)",
        { path, entryId });
    // Taken after the inserts, since these may change the size of the database file, which is part
    // of the snapshot.
    const QStringList before = allFiles();

    removeThrough(place, entryId, pictureId);
    // A failed check inside a helper returns from that helper only, so the test has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;
    const QStringList gone = goneSince(before);
    QVERIFY2(gone.size() == (copy ? 1 : 0), qPrintable(gone.join('\n')));
    if (copy)
        QVERIFY(!QFile::exists(pathOf(kind)));
    // The single series added above can still be read. An open database may go on answering after
    // its file was deleted, so that case is caught by the snapshot, not by this query.
    QCOMPARE(TestSupport::scalar("SELECT COUNT(*) FROM loc_model").toInt(), 1);
}

void tst_PictureCopies::copyNamedByAnotherRowStays_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("namer");
    for (const char* place : { "entry deletion", "Bild entfernen", "picture removal" })
        for (const char* namer : { "another entry's picture", "a group" })
            QTest::addRow("%s: %s", place, namer) << place << namer;
}

// Two rows may name one copy (a restored backup, another program): the
// copy goes only with the last row that names it.
void tst_PictureCopies::copyNamedByAnotherRowStays()
{
    QFETCH(QString, place);
    QFETCH(QString, namer);
    using namespace CollectionFixture;
    const int seriesId = addSeries("E 94", addGroup("Elektro"));
    const int entryId = addEntry(seriesId, "194 158", "Basel", "Gotthard", QDate(2020, 5, 1));
    const int pictureId = addPicture(entryId, Copy);
    // The second row is either a group or a picture of a second entry. That entry is separate from
    // the first, so deleting the first leaves it in place.
    if (namer == "a group")
        addGroup("Gotthard", Copy);
    else
        addPicture(addEntry(seriesId, "194 580", "Erstfeld", "Bergfahrt", QDate(2021, 6, 2)), Copy);

    removeThrough(place, entryId, pictureId);
    if (QTest::currentTestFailed())
        return;
    // Both halves matter: the file is still there, and the remaining row is still found as naming
    // it. Removal by the last naming row is the "numbered folder" case of
    // everyRemovalKeepsFilesOutside().
    QVERIFY(QFile::exists(Copy));
    QVERIFY(CopyReferences::isNamed(Copy));
}

void tst_PictureCopies::removeThrough(const QString& place, int entryId, int pictureId)
{
    // A place that matches neither name ends at the picture form, so a misspelt one would pass as
    // "picture removal".
    if (place == "entry deletion")
        removeThroughEntryDeletion(entryId);
    else if (place == "Bild entfernen")
        removeThroughEntryForm(entryId);
    else
        removeThroughPictureForm(pictureId);
    if (!QTest::currentTestFailed())
        QCOMPARE(
            TestSupport::scalar(QString("SELECT COUNT(*) FROM loc_picture WHERE id = %1").arg(pictureId)).toInt(), 0);
}

void tst_PictureCopies::removeThroughEntryDeletion(int entryId)
{
    // The recording prompt answers the question at once, so no dialog has to be operated here.
    m_prompt->answer = true;
    QString number;
    int seriesId = 0;
    QVERIFY(LocDataManager::instance()->deleteLocseen(entryId, number, seriesId));
    QCOMPARE(TestSupport::scalar(QString("SELECT COUNT(*) FROM loc_seen WHERE id = %1").arg(entryId)).toInt(), 0);
}

void tst_PictureCopies::removeThroughEntryForm(int entryId)
{
    LocseenForm form(entryId, 0, nullptr);
    form.show();
    // The click below is aimed by the table's geometry, which is settled once the window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableView* table = form.findChild<QTableView*>();
    QCOMPARE(table->model()->rowCount(), 1);
    // The click lands in the second column of the first row and selects the picture before the
    // button is pressed.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
    // The answerer is set up before the button is pressed, because the press does not return until
    // the modal question has been answered.
    ModalAnswerer answerer;
    answerer.press("Ja");
    QVERIFY(clickButton(&form, "Bild entfernen"));
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(table->model()->rowCount(), 0);
}

void tst_PictureCopies::removeThroughPictureForm(int pictureId)
{
    // The form is not shown; its removal is called directly, and removeThrough() checks the row
    // afterwards.
    LocPictureForm form(-1, nullptr);
    form.removeLocPicture(pictureId, false);
}

// The forms are widgets and need the full QApplication this macro creates. The moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_PictureCopies)
#include "tst_PictureCopies.moc"
