/*
 * Drives LocGroupForm through its own widgets and then compares three places: what the widgets
 * show, what the tables hold and which picture files lie on disk. Rows, pictures and triggers are
 * mostly put in place before the form is constructed, so that it starts out with them. Answers for
 * modal windows are queued in a ModalAnswerer before the click that opens the window, and
 * waitUntilAnswered() comes before the results are checked. Built with a PictureScrollList the
 * form manages groups; built with a series id it moves that series to another group. Database
 * failures are provoked by SQLite triggers that abort the statement.
 */
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"

#include "ui/dialogs/LocGroupForm.h"
#include "ui/scene/PictureScrollList.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

using namespace CollectionFixture;
using namespace FormControls;

namespace {

// Relative to the current directory and ending in a slash: the tests append bare file names to it
// and compare the result with pictPath as text, so an absolute path or a missing slash would make
// those comparisons fail.
const QString AuxFolder = "./Data/Pictures/AuxFolder/";
const QString MissingFileText = "Die Datei konnte nicht gefunden werden!";

// Answers the picture form: choose the file, then store it.
void storePicture(ModalAnswerer& answerer, const QString& source)
{
    // Queues two answers for one click of the caller: the lambda works the picture form, and
    // chooseFile() answers the file dialog that the form opens in the meantime. Both must be
    // queued before the picture form opens.
    answerer
        .act([](QWidget* form) {
            // The file has to be chosen first, since storing needs a picture.
            clickButton(form, "Bild auswählen");
            clickButton(form, "Bild speichern");
        })
        .chooseFile(source);
}

// Source photos lie outside AuxFolder, so groupPictureFiles() counts only copies and pictures
// placed there directly, not the file a copy was made from.
QString writeSource(const QString& name, int width, int height)
{
    const QString path = QDir::currentPath() + "/photos/" + name;
    TestSupport::writeImage(path, width, height);
    return path;
}

// Puts a file straight into AuxFolder, as the picture an existing group already has. No row is
// written; the caller passes the returned path to addGroup(), which makes it that group's
// pictPath.
QString writeGroupPicture(const QString& name, int width, int height)
{
    const QString path = AuxFolder + name;
    TestSupport::writeImage(path, width, height, "PNG");
    return path;
}

// Returns bare names without the folder, so callers prepend AuxFolder before comparing with a
// stored path. A folder that does not exist gives an empty list.
QStringList groupPictureFiles()
{
    return QDir(AuxFolder).entryList(QDir::Files);
}

// Reads the table directly rather than the form's view, so a test can tell a stored path from one
// that is merely displayed.
QString pictPathOf(int groupId)
{
    return TestSupport::scalar(QString("SELECT pictPath FROM locomotive WHERE id = %1").arg(groupId)).toString();
}

// The table name is joined into the SQL as it stands, because a table name cannot be bound as a
// parameter; pass fixed names only.
int count(const QString& table)
{
    return TestSupport::scalar("SELECT COUNT(*) FROM " + table).toInt();
}

// An empty list means that no picture is shown, and a shown picture is exactly one item. The
// pointers belong to the scene and are valid only until the preview changes.
QList<QGraphicsItem*> previewItems(QWidget* form)
{
    return form->findChild<QGraphicsView*>()->scene()->items();
}

// Counts the buttons that still exist as children, visible or not. Callers poll it with
// QTRY_COMPARE, which runs the event loop and so gives buttons deleted later the time to go.
int groupButtons(PictureScrollList& list)
{
    return int(list.findChildren<QToolButton*>().size());
}

}

// Qt Test finds the slots by name: a slot ending in _data supplies the rows for the test with the
// same name before the suffix, so the two must be renamed together. init() and cleanup() run
// around every row, not just around every test, so no row sees the groups, triggers or files of
// another.
class tst_LocGroupForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void groupWindowLayout();
    void buttonEnabling();
    void addGroupWithPicture_data();
    void addGroupWithPicture();
    void cancelPictureForm_data();
    void cancelPictureForm();
    void exchangePicture_data();
    void exchangePicture();
    void preview_data();
    void preview();
    void unreadablePicture_data();
    void unreadablePicture();
    void deleteGroup_data();
    void deleteGroup();
    void failedInsert();
    void failedUpdate();
    void failedDelete();
    void seriesOfCurrentGroup();
    void moveWindow_data();
    void moveWindow();
    void moveToGroup_data();
    void moveToGroup();
    void enterKeepsTheTypedGroup();
    void copiesOfUnsavedGroupsGo_data();
    void copiesOfUnsavedGroupsGo();
    void refreshAsksForTheRowAgain_data();
    void refreshAsksForTheRowAgain();

private:
    // Held from init() to cleanup(), so it lives for exactly one test row.
    std::unique_ptr<TempWorkDir> m_dir;
};

void tst_LocGroupForm::init()
{
    // Made before the database is opened and released after it is closed, so the directory
    // outlives everything that a test does in it.
    m_dir = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
}

void tst_LocGroupForm::cleanup()
{
    // The database goes before the directory, since Windows refuses to delete files that are still
    // open. Form and list are locals of the tests, so they are already destroyed here, even when a
    // failed check made the test return early.
    TestSupport::closeDatabase();
    m_dir.reset();
}

void tst_LocGroupForm::groupWindowLayout()
{
    addGroup("Ellok");
    // Declared before the form that gets its address, here and in the other tests, so that it is
    // destroyed after the form and the form's pointer stays valid throughout.
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), QString("Baureihe-Gruppen (mit Bild)"));
    QCOMPARE(form.maximumSize(), QSize(1300, 450));
    QVERIFY(!form.windowIcon().isNull());
    auto* box = form.findChild<QGroupBox*>();
    QCOMPARE(box->title(), QString("Gruppe erfassen / entfernen"));
    // family() returns the name that was requested, not the font that was found, so this holds on
    // machines without that font.
    QCOMPARE(box->font().family(), QString("Helvetica [Cronyx]"));
    QCOMPARE(box->font().pointSize(), 9);
    // focusWidget() names the child that last asked for the focus, which works even if the window
    // was exposed without becoming active.
    QCOMPARE(form.focusWidget(), form.findChild<QLineEdit*>());

    // A button with ActionRole neither accepts nor rejects a dialog by itself, so of the buttons
    // checked here only Schliessen, with AcceptRole, closes the form that way.
    for (const QString& action : QStringList {
             "Speichern", "Bild zuweisen", "Bild zeigen", "Bild austauschen", "Baureihen", "Gruppe entfernen" })
        QVERIFY2(roleOf(&form, action) == QDialogButtonBox::ActionRole, qPrintable(action));
    QCOMPARE(roleOf(&form, "Schliessen"), QDialogButtonBox::AcceptRole);

    QTableView* view = table(&form);
    QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QString("Name"));
    QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(), QString("Bild-Datei"));
    QVERIFY(view->isColumnHidden(0));
    QVERIFY(!view->isColumnHidden(2));
    QVERIFY(view->horizontalHeader()->isVisible());

    auto* preview = form.findChild<QGraphicsView*>();
    // The square of 420 leaves a margin of 10 on each side of a picture scaled to the bound of
    // 400: (420 - 400) / 2 = 10. The positions in preview_data() follow from this size.
    QCOMPARE(preview->sceneRect(), QRectF(0, 0, 420, 420));
    QCOMPARE(preview->scene()->backgroundBrush(), QBrush(Qt::lightGray, Qt::SolidPattern));
    const QPainter::RenderHints hints
        = QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    // Masked with the expected hints, so further hints set on the view do not fail the check.
    QCOMPARE(preview->renderHints() & hints, hints);
    QVERIFY(preview->optimizationFlags() & QGraphicsView::DontAdjustForAntialiasing);
}

void tst_LocGroupForm::buttonEnabling()
{
    // With a group in the table, the disabled buttons below prove that a click is needed, not
    // merely an existing row.
    addGroup("Dampflok");
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QStringList actions { "Speichern", "Bild zuweisen", "Bild zeigen", "Bild austauschen", "Baureihen",
        "Gruppe entfernen" };
    // The action is passed as the message because all passes of the loop share one line, and the
    // failing button could not be told apart otherwise.
    for (const QString& action : actions)
        QVERIFY2(!button(&form, action)->isEnabled(), qPrintable(action));

    auto* name = form.findChild<QLineEdit*>();
    // One letter is enough for Bild zuweisen, while Speichern stays disabled: a new group needs
    // its picture as well as its name.
    QTest::keyClicks(name, "E");
    QVERIFY(button(&form, "Bild zuweisen")->isEnabled());
    QVERIFY(!button(&form, "Speichern")->isEnabled());
    QTest::keyClick(name, Qt::Key_Backspace);
    QVERIFY(!button(&form, "Bild zuweisen")->isEnabled());
    QVERIFY(!button(&form, "Speichern")->isEnabled());

    QVERIFY(clickRow(table(&form), "Dampflok"));
    // mid(2) drops Speichern and Bild zuweisen, which depend on the new name and its picture; the
    // four that remain act on the clicked row.
    for (const QString& action : actions.mid(2))
        QVERIFY2(button(&form, action)->isEnabled(), qPrintable(action));
    QVERIFY(!button(&form, "Speichern")->isEnabled());
}

void tst_LocGroupForm::addGroupWithPicture_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // Four bytes in UTF-8 but two QChars, a surrogate pair, in a QString. The rows about the cut
    // depend on that.
    const QString loco = QString::fromUtf8("\xF0\x9F\x9A\x82");
    QTest::newRow("plain") << "Ellok"
                           << "Ellok";
    // Has 36 characters, so it is below the cut and must come back unchanged, stored as plain text
    // and not run as SQL.
    QTest::newRow("quotes and semicolons") << "O'Neil \"E\"; DROP TABLE locomotive;--"
                                           << "O'Neil \"E\"; DROP TABLE locomotive;--";
    QTest::newRow("umlauts and emoji") << QString::fromUtf8("Dampfloks Ä Ö Ü ß ") + loco
                                       << QString::fromUtf8("Dampfloks Ä Ö Ü ß ") + loco;
    // Names are stored with at most 38 QChars: of 38 letters and a "b", the "b" is dropped.
    QTest::newRow("39 characters") << QString(38, 'a') + "b" << QString(38, 'a');
    // The emoji takes positions 38 and 39, so a plain cut after 38 would leave half a surrogate
    // pair. The whole emoji goes and 37 letters remain.
    QTest::newRow("emoji across the cut") << QString(37, 'a') + loco + "b" << QString(37, 'a');
    // Here 36 letters and the two QChars of the emoji make exactly 38, so the emoji stays and only
    // "bc" is cut.
    QTest::newRow("emoji before the cut") << QString(36, 'a') + loco + "bc" << QString(36, 'a') + loco;
}

void tst_LocGroupForm::addGroupWithPicture()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* name = form.findChild<QLineEdit*>();
    FormDriver::typeText(name, typed);
    // The field keeps the whole text; the shortening shows only in the stored name, which is
    // compared further down.
    QCOMPARE(name->text(), typed);

    ModalAnswerer answerer;
    storePicture(answerer, writeSource("group.jpg", 640, 480));
    button(&form, "Bild zuweisen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    QVERIFY(button(&form, "Speichern")->isEnabled());
    // The picture form's row in loc_picture is temporary and must be gone once the picture has
    // been handed over. The group itself is not written until Speichern.
    QCOMPARE(count("loc_picture"), 0);
    QCOMPARE(previewItems(&form).size(), 1);

    button(&form, "Speichern")->click();
    // Giving the SQL to the constructor runs it at once. The first next() moves to the new group,
    // and the second one below must fail, which proves that just one row was inserted.
    QSqlQuery query("SELECT name, pictPath FROM locomotive");
    QVERIFY_SQL(query, next());
    QCOMPARE(query.value(0).toString(), stored);
    const QString copy = query.value(1).toString();
    QVERIFY2(copy.startsWith(AuxFolder), qPrintable(copy));
    QVERIFY(QFile::exists(copy));
    QVERIFY(!query.next());
    QCOMPARE(listed(table(&form)), QStringList { stored });
    // After saving, the field is not only emptied but also disabled, so typing a further name
    // right away is not possible in this state.
    QVERIFY(name->text().isEmpty());
    QVERIFY(!name->isEnabled());
    QVERIFY(!button(&form, "Speichern")->isEnabled());
    QVERIFY(!button(&form, "Bild zuweisen")->isEnabled());
    QTRY_COMPARE(groupButtons(list), 1);
}

void tst_LocGroupForm::cancelPictureForm_data()
{
    QTest::addColumn<bool>("storedBefore");
    QTest::newRow("first picture") << false;
    QTest::newRow("after a stored picture") << true;
}

// A cancelled picture form stores nothing and keeps what was pending.
void tst_LocGroupForm::cancelPictureForm()
{
    QFETCH(bool, storedBefore);
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.findChild<QLineEdit*>(), "Ellok");
    ModalAnswerer answerer;
    if (storedBefore) {
        storePicture(answerer, writeSource("first.jpg", 640, 480));
        button(&form, "Bild zuweisen")->click();
        QVERIFY(answerer.waitUntilAnswered());
    }
    // Empty in the first row; in the second it holds the one copy that the pending picture already
    // has. Cancelling must leave it as it was.
    const QStringList filesBefore = groupPictureFiles();

    answerer.press("Schliessen");
    button(&form, "Bild zuweisen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(button(&form, "Speichern")->isEnabled(), storedBefore);
    QCOMPARE(groupPictureFiles(), filesBefore);
    QCOMPARE(count("loc_picture"), 0);
    if (storedBefore) {
        button(&form, "Speichern")->click();
        // The group saved after the cancelled second choice must name the copy from the first one.
        // The list has bare names, hence the prefix.
        QCOMPARE(TestSupport::scalar("SELECT pictPath FROM locomotive").toString(), AuxFolder + filesBefore.value(0));
    }
}

void tst_LocGroupForm::exchangePicture_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("new picture stored") << true;
    QTest::newRow("picture form closed") << false;
}

void tst_LocGroupForm::exchangePicture()
{
    QFETCH(bool, store);
    const QString former = writeGroupPicture("former.png", 300, 200);
    const int groupId = addGroup("Ellok", former);
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A QPointer becomes null when its object is destroyed, so the test can watch the old button
    // go without touching freed memory. It must be taken before the exchange replaces the button.
    QPointer<QToolButton> formerButton = list.findChild<QToolButton*>();
    QVERIFY(clickRow(table(&form), "Ellok"));

    ModalAnswerer answerer;
    if (store)
        storePicture(answerer, writeSource("new.jpg", 1600, 1200));
    else
        answerer.press("Schliessen");
    button(&form, "Bild austauschen")->click();
    QVERIFY(answerer.waitUntilAnswered());

    // The former picture stays on disk in both rows, although after an exchange the group no
    // longer refers to it.
    QVERIFY(QFile::exists(former));
    QCOMPARE(count("loc_picture"), 0);
    // A stored picture refreshes the table, so the button waits for a new click on a row; a closed
    // picture form leaves the clicked row usable.
    QCOMPARE(button(&form, "Bild austauschen")->isEnabled(), !store);
    if (!store) {
        QCOMPARE(pictPathOf(groupId), former);
        QCOMPARE(groupPictureFiles(), QStringList { "former.png" });
        return;
    }
    const QString copy = pictPathOf(groupId);
    QVERIFY2(copy.startsWith(AuxFolder) && copy != former, qPrintable(copy));
    QVERIFY(QFile::exists(copy));
    QTRY_VERIFY(formerButton.isNull());
    QCOMPARE(listed(table(&form), 2), QStringList { copy });

    // The exchange refreshed the table, so the row has to be clicked again before Bild zeigen is
    // enabled.
    QVERIFY(clickRow(table(&form), "Ellok"));
    button(&form, "Bild zeigen")->click();
    const QList<QGraphicsItem*> items = previewItems(&form);
    QCOMPARE(items.size(), 1);
    // The 1600 x 1200 source is shown at a quarter of its size. The former picture would appear as
    // 300 x 200, so this also proves that the new file is loaded.
    QCOMPARE(static_cast<QGraphicsPixmapItem*>(items.first())->pixmap().size(), QSize(400, 300));
}

void tst_LocGroupForm::preview_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QPointF>("position");
    // Pictures below 400 on both sides are not enlarged, just centred: (420 - 300) / 2 = 60 and
    // (420 - 200) / 2 = 110.
    QTest::newRow("small stays") << QSize(300, 200) << QSize(300, 200) << QPointF(60, 110);
    QTest::newRow("just below the bound") << QSize(399, 399) << QSize(399, 399) << QPointF(10.5, 10.5);
    // The factor is 400 / 1000 = 0.4, so the height is 133.2. The pixmap gets 133 whole pixels,
    // but the position is computed from the unrounded value: (420 - 133.2) / 2 = 143.4, where 133
    // would give 143.5.
    QTest::newRow("position unrounded") << QSize(1000, 333) << QSize(400, 133) << QPointF(10, 143.4);
    // The longer side decides the factor: 1600 becomes 400, so 1200 becomes 300, and (420 - 300) /
    // 2 = 60. The portrait row is the same case with the axes swapped.
    QTest::newRow("landscape") << QSize(1600, 1200) << QSize(400, 300) << QPointF(10, 60);
    QTest::newRow("portrait") << QSize(1200, 1600) << QSize(300, 400) << QPointF(60, 10);
}

void tst_LocGroupForm::preview()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    QFETCH(QPointF, position);
    addGroup("Ellok", writeGroupPicture("group.png", picture.width(), picture.height()));
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "Ellok"));
    button(&form, "Bild zeigen")->click();

    const QList<QGraphicsItem*> items = previewItems(&form);
    QCOMPARE(items.size(), 1);
    // The cast gives null for any other kind of item, so it is verified before the pixmap is read.
    auto* item = qgraphicsitem_cast<QGraphicsPixmapItem*>(items.first());
    QVERIFY(item);
    QCOMPARE(item->pixmap().size(), shown);
    QCOMPARE(item->pos(), position);
}

void tst_LocGroupForm::unreadablePicture_data()
{
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("told");
    QTest::newRow("file removed from disk") << true << true;
    QTest::newRow("file no longer an image") << false << false;
}

// Only a file that cannot be opened is told; both leave the preview empty.
void tst_LocGroupForm::unreadablePicture()
{
    QFETCH(bool, removed);
    QFETCH(bool, told);
    // Group A has a readable picture, which is shown first. The empty preview after B then proves
    // that an old picture is removed, not just that none was ever drawn.
    addGroup("A", writeGroupPicture("a.png", 300, 200));
    const QString broken = writeGroupPicture("b.png", 300, 200);
    addGroup("B", broken);
    if (removed) {
        QVERIFY(QFile::remove(broken));
    } else {
        // Truncating keeps the file present and openable while its content can no longer be
        // decoded. The QFile closes and flushes at the end of this block, before the form is
        // built.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture");
    }
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "A"));
    button(&form, "Bild zeigen")->click();
    QCOMPARE(previewItems(&form).size(), 1);

    ModalAnswerer answerer;
    // Queued for both rows. When nothing is told, the answer stays unused and seen stays empty,
    // which is what the branch below checks.
    answerer.press("OK");
    QVERIFY(clickRow(table(&form), "B"));
    button(&form, "Bild zeigen")->click();
    QVERIFY(previewItems(&form).isEmpty());
    if (!told) {
        QVERIFY(answerer.seen.isEmpty());
        return;
    }
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.value(0).title, QString("File-Info"));
    QCOMPARE(answerer.seen.value(0).text, MissingFileText);
}

void tst_LocGroupForm::deleteGroup_data()
{
    QTest::addColumn<bool>("withSeries");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<bool>("deleted");
    // The expected title is that of a refusal: with a series present the question is not asked at
    // all, so OK is the answer here.
    QTest::newRow("group with a series") << true << "OK"
                                         << "Daten vorhanden" << false;
    QTest::newRow("empty group, Ja") << false << "Ja"
                                     << "Gruppe entfernen" << true;
    QTest::newRow("empty group, Nein") << false << "Nein"
                                       << "Gruppe entfernen" << false;
    // Escape counts as Nein, so dismissing the question does not delete anything.
    QTest::newRow("empty group, Escape") << false << "Escape"
                                         << "Gruppe entfernen" << false;
}

void tst_LocGroupForm::deleteGroup()
{
    QFETCH(bool, withSeries);
    QFETCH(QString, answer);
    QFETCH(QString, boxTitle);
    QFETCH(bool, deleted);
    const QString picture = writeGroupPicture("a.png", 300, 200);
    const int groupId = addGroup("A", picture);
    addGroup("B");
    if (withSeries)
        addSeries("E 10", groupId);
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "A"));
    // The picture is put on display so that the test can check whether deleting its group clears
    // the preview.
    button(&form, "Bild zeigen")->click();

    ModalAnswerer answerer;
    answerer.press(answer);
    button(&form, "Gruppe entfernen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    // Exactly one box: either the refusal or the question, not one after the other.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, boxTitle);
    if (withSeries)
        QCOMPARE(answerer.seen.first().text,
            QString("Die Gruppe kann nicht entfernt werden, da sich noch Baureihen darunter befinden!"));
    else
        QCOMPARE(answerer.seen.first().buttons, (QStringList { "Ja", "Nein" }));

    QCOMPARE(count("locomotive"), deleted ? 1 : 2);
    QCOMPARE(listed(table(&form)), deleted ? QStringList { "B" } : (QStringList { "A", "B" }));
    QTRY_COMPARE(groupButtons(list), deleted ? 1 : 2);
    // Deleting a group removes its row and its button but leaves its picture file on disk.
    QVERIFY(QFile::exists(picture));
    QCOMPARE(previewItems(&form).isEmpty(), deleted);
    // The comparison with deleted covers both outcomes: after a deletion the row buttons are
    // disabled, otherwise the clicked row keeps them enabled.
    for (const QString& action : QStringList { "Bild zeigen", "Bild austauschen", "Baureihen", "Gruppe entfernen" })
        QVERIFY2(button(&form, action)->isEnabled() != deleted, qPrintable(action));
}

void tst_LocGroupForm::failedInsert()
{
    // RAISE(ABORT) undoes the statement and hands its text on as the database error, so finding
    // "read-only" in the box shows that the real error is reported.
    TestSupport::exec("CREATE TRIGGER ro BEFORE INSERT ON locomotive BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* name = form.findChild<QLineEdit*>();
    QTest::keyClicks(name, "Ellok");
    ModalAnswerer answerer;
    storePicture(answerer, writeSource("group.jpg", 640, 480));
    button(&form, "Bild zuweisen")->click();
    QVERIFY(answerer.waitUntilAnswered());

    answerer.press("OK");
    button(&form, "Speichern")->click();
    QVERIFY(answerer.waitUntilAnswered());
    // last() picks the error box, as the picture form went through the same answerer before it.
    QCOMPARE(answerer.seen.last().title, QString("DB-Insert"));
    QVERIFY2(answerer.seen.last().text.contains("read-only"), qPrintable(answerer.seen.last().text));
    QCOMPARE(count("locomotive"), 0);
    // A refused insert resets the input just as a successful one does: the typed name is not kept
    // for a second try.
    QVERIFY(name->text().isEmpty());
    QVERIFY(!name->isEnabled());
    QVERIFY(!button(&form, "Speichern")->isEnabled());
    QVERIFY(!button(&form, "Bild zuweisen")->isEnabled());
}

void tst_LocGroupForm::failedUpdate()
{
    const QString former = writeGroupPicture("former.png", 300, 200);
    const int groupId = addGroup("Ellok", former);
    TestSupport::exec("CREATE TRIGGER ro BEFORE UPDATE ON locomotive BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "Ellok"));

    ModalAnswerer answerer;
    // One click runs through the whole sequence, so both answers are queued up front in the order
    // in which the windows appear: picture form first, then the error box of the update.
    storePicture(answerer, writeSource("new.jpg", 640, 480));
    answerer.press("OK");
    button(&form, "Bild austauschen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.last().title, QString("DB-Update"));
    QVERIFY2(answerer.seen.last().text.contains("read-only"), qPrintable(answerer.seen.last().text));
    QCOMPARE(pictPathOf(groupId), former);
    // The table must show the former path too, so the view and the database agree after the
    // refused update.
    QCOMPARE(listed(table(&form), 2), QStringList { former });
}

void tst_LocGroupForm::failedDelete()
{
    addGroup("Ellok");
    TestSupport::exec("CREATE TRIGGER ro BEFORE DELETE ON locomotive BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "Ellok"));

    ModalAnswerer answerer;
    // "Ja" confirms the question; the delete is then refused, and "OK" closes the error box that
    // follows.
    answerer.press("Ja").press("OK");
    button(&form, "Gruppe entfernen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.last().title, QString("DB-Delete"));
    QVERIFY2(answerer.seen.last().text.contains("read-only"), qPrintable(answerer.seen.last().text));
    QCOMPARE(count("locomotive"), 1);
    QCOMPARE(listed(table(&form)), QStringList { "Ellok" });
    // The group still exists, yet the button is disabled: the table is refreshed after a failed
    // delete as well and waits for a new click.
    QVERIFY(!button(&form, "Gruppe entfernen")->isEnabled());
}

void tst_LocGroupForm::seriesOfCurrentGroup()
{
    addSeries("E 10", addGroup("A"));
    addSeries("V 200", addGroup("B"));
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // B is not in the first row, so a form that ignored the click and used row 0 would list "E 10"
    // instead of "V 200".
    QVERIFY(clickRow(table(&form), "B"));

    // Filled by the lambda through a reference while the series form is open, since its table can
    // be read only then. It is declared before the answerer so that it outlives the stored lambda.
    QStringList shown;
    ModalAnswerer answerer;
    answerer.act([&shown](QWidget* seriesForm) {
        shown = listed(table(seriesForm));
        clickButton(seriesForm, "Schliessen");
    });
    button(&form, "Baureihen")->click();
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.value(0).title, QString("Baureihen"));
    QCOMPARE(shown, QStringList { "V 200" });
}

void tst_LocGroupForm::moveWindow_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("offered");
    // Groups are created in the order C, B, A but expected as A, C, so the row checks the sorting
    // by name as well as the missing B.
    QTest::newRow("three groups") << QStringList { "C", "B", "A" } << QStringList { "A", "C" };
    // With no other group there is nowhere to move the series, and the list stays empty.
    QTest::newRow("one group") << QStringList { "B" } << QStringList {};
}

// The series' own group "B" is never offered as a target.
void tst_LocGroupForm::moveWindow()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, offered);
    int current = 0;
    for (const QString& group : groups) {
        const int id = addGroup(group);
        if (group == "B")
            current = id;
    }
    const int seriesId = addSeries("E 10", current);
    // This constructor takes the series id, its name and its present group, and no picture list:
    // moving a series leaves the pictures alone.
    LocGroupForm form(seriesId, "E 10", current, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), QString("Baureihe-Gruppen"));
    QCOMPARE(form.maximumHeight(), 450);
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(form.findChild<QGroupBox*>()->title(), QString("Baureihe verschieben"));
    auto* name = form.findChild<QLineEdit*>();
    QCOMPARE(name->text(), QString("E 10"));
    QVERIFY(name->isReadOnly());
    QCOMPARE(roleOf(&form, "Speichern"), QDialogButtonBox::ActionRole);
    QCOMPARE(roleOf(&form, "Schliessen"), QDialogButtonBox::AcceptRole);
    // Just Speichern and Schliessen: the picture and delete actions of the group window must not
    // appear here.
    QCOMPARE(form.findChildren<QPushButton*>().size(), 2);
    QVERIFY(!button(&form, "Speichern")->isEnabled());

    QTableView* view = table(&form);
    QCOMPARE(listed(view), offered);
    QVERIFY(view->isColumnHidden(0));
    QVERIFY(view->isColumnHidden(2));
    // An empty list hides its header too, so no bare column title is left standing.
    QCOMPARE(view->horizontalHeader()->isVisible(), !offered.isEmpty());
}

void tst_LocGroupForm::moveToGroup_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("moved");
    QTest::newRow("Speichern") << "Speichern" << false << true;
    QTest::newRow("Schliessen") << "Schliessen" << false << false;
    // The readOnly column makes the update fail, so the series must remain in its old group
    // although Speichern was pressed.
    QTest::newRow("update fails") << "Speichern" << true << false;
}

void tst_LocGroupForm::moveToGroup()
{
    QFETCH(QString, pressed);
    QFETCH(bool, readOnly);
    QFETCH(bool, moved);
    const int from = addGroup("A");
    // With B in between, the offered rows are B and C. A save that took row 0 instead of the
    // clicked one would store B's id and fail the last check.
    addGroup("B");
    const int to = addGroup("C");
    const int seriesId = addSeries("E 10", from);
    if (readOnly)
        TestSupport::exec("CREATE TRIGGER ro BEFORE UPDATE ON loc_model BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    LocGroupForm form(seriesId, "E 10", from, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickRow(table(&form), "C"));
    QVERIFY(button(&form, "Speichern")->isEnabled());

    ModalAnswerer answerer;
    // Only a refused update opens a box. In the other rows nothing is queued, so there is nothing
    // to wait for.
    if (readOnly)
        answerer.press("OK");
    button(&form, pressed)->click();
    QVERIFY(answerer.waitUntilAnswered());
    if (readOnly) {
        QCOMPARE(answerer.seen.value(0).title, QString("DB-Update"));
        QVERIFY(answerer.seen.value(0).text.contains("read-only"));
    }
    QVERIFY(!form.isVisible());
    // The value 1 is QDialog::Accepted. The form closes with it in all three rows, even after a
    // failed update, so the result does not tell a caller whether the series was moved.
    QCOMPARE(form.result(), 1);
    const int locid = TestSupport::scalar(QString("SELECT locid FROM loc_model WHERE id = %1").arg(seriesId)).toInt();
    QCOMPARE(locid, moved ? to : from);
}

// Name typed and picture chosen: Enter in the name field neither closes
// the form nor loses the group.
void tst_LocGroupForm::enterKeepsTheTypedGroup()
{
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    // Waits for an active window, not just an exposed one as elsewhere, because setFocus() gives a
    // widget the keyboard focus only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* name = form.findChild<QLineEdit*>();
    QTest::keyClicks(name, "Ellok");
    ModalAnswerer answerer;
    storePicture(answerer, writeSource("group.jpg", 640, 480));
    button(&form, "Bild zuweisen")->click();
    QVERIFY(answerer.waitUntilAnswered());

    name->setFocus();
    // Return and the keypad's Enter are separate key codes, and QDialog reacts to either by
    // pressing its default button, so both are tried.
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClick(name, Qt::Key_Enter);
    QVERIFY(form.isVisible());
    QCOMPARE(name->text(), QString("Ellok"));
    // The pending copy must still be there too, or the save below would store a group without its
    // file.
    QCOMPARE(groupPictureFiles().size(), 1);

    button(&form, "Speichern")->click();
    QCOMPARE(TestSupport::scalar("SELECT name FROM locomotive").toString(), QString("Ellok"));
}

void tst_LocGroupForm::copiesOfUnsavedGroupsGo_data()
{
    // A script of words separated by blanks. "assign", "save", "exchange", "exchange-new" and
    // "delete" work the form; "refuse" and "keeprow" only install triggers, which make the next
    // step end in an error box.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("files");
    QTest::newRow("never saved, Schliessen") << "assign"
                                             << "Schliessen" << 0;
    QTest::newRow("never saved, Escape") << "assign"
                                         << "Escape" << 0;
    QTest::newRow("never saved, window close") << "assign"
                                               << "close" << 0;
    QTest::newRow("saved") << "assign save"
                           << "Schliessen" << 1;
    // Two copies are made for the new group but only the second is saved with it, so the first
    // goes and one is left.
    QTest::newRow("chosen twice, saved") << "assign assign save"
                                         << "Escape" << 1;
    QTest::newRow("insert refused") << "assign refuse save"
                                    << "Schliessen" << 0;
    QTest::newRow("exchanged") << "exchange"
                               << "Schliessen" << 1;
    // The update fails, yet the copy was made for a group already saved, so it counts as one that
    // stays.
    QTest::newRow("exchange refused") << "refuse exchange"
                                      << "close" << 1;
    QTest::newRow("exchanged twice") << "exchange exchange"
                                     << "Schliessen" << 2;
    // One copy from saving "Diesel" and one from exchanging its picture afterwards make two.
    QTest::newRow("saved, then exchanged") << "assign save exchange-new"
                                           << "Schliessen" << 2;
    QTest::newRow("saved, then deleted") << "assign save delete"
                                         << "Escape" << 1;
    // The trigger keeps the row in loc_picture, and that row still names the copy. Removing the
    // file would leave the row pointing at nothing, so one file remains.
    QTest::newRow("picture row kept") << "keeprow assign"
                                      << "Schliessen" << 1;
}

// After the form closes, the copies of pictures assigned to a new group
// that was never saved are gone; every copy made for a saved group stays,
// also one that another picture replaced or whose group was deleted. files
// counts the copies beside the group's earlier picture, which stays.
void tst_LocGroupForm::copiesOfUnsavedGroupsGo()
{
    QFETCH(QString, steps);
    QFETCH(QString, way);
    QFETCH(int, files);
    addGroup("Ellok", writeGroupPicture("former.png", 300, 200));
    PictureScrollList list(nullptr);
    {
        // The inner block destroys the form before the files are counted, so cleaning up is
        // finished by then whether it is done on closing or on destruction.
        LocGroupForm form(&list, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(form.findChild<QLineEdit*>(), "Diesel");
        ModalAnswerer answerer;
        int photo = 0;
        bool refused = false;
        for (const QString& step : steps.split(' ')) {
            if (step == "refuse" || step == "keeprow") {
                // "refuse" blocks updates as well as inserts on locomotive, so the same word
                // serves before "save" and before "exchange".
                if (step == "refuse") {
                    TestSupport::exec(
                        "CREATE TRIGGER ru BEFORE UPDATE ON locomotive BEGIN SELECT RAISE(ABORT, 'no'); END");
                    TestSupport::exec(
                        "CREATE TRIGGER ri BEFORE INSERT ON locomotive BEGIN SELECT RAISE(ABORT, 'no'); END");
                } else {
                    TestSupport::exec(
                        "CREATE TRIGGER rd BEFORE DELETE ON loc_picture BEGIN SELECT RAISE(ABORT, 'no'); END");
                }
                refused = true;
                continue;
            }
            if (step == "delete") {
                QVERIFY(clickRow(table(&form), "Diesel"));
                answerer.press("Ja");
                button(&form, "Gruppe entfernen")->click();
                QVERIFY(answerer.waitUntilAnswered());
                continue;
            }
            const bool exchange = step.startsWith("exchange");
            // The row is clicked before every exchange, because the step before it refreshed the
            // table. "exchange-new" means the group saved during this run, plain "exchange" the
            // one that was there from the start.
            if (exchange)
                QVERIFY(clickRow(table(&form), step == "exchange-new" ? "Diesel" : "Ellok"));
            // Every step but "save" opens the picture form. The counter gives each choice its own
            // source, p1.jpg, p2.jpg and so on.
            if (step != "save")
                storePicture(answerer, writeSource(QString("p%1.jpg").arg(++photo), 640, 480));
            // The refused statement's box.
            if (std::exchange(refused, false))
                answerer.press("OK");
            button(&form, step == "save" ? "Speichern" : exchange ? "Bild austauschen" : "Bild zuweisen")->click();
            QVERIFY(answerer.waitUntilAnswered());
        }
        if (way == "Escape")
            QTest::keyClick(&form, Qt::Key_Escape);
        else if (way == "close")
            form.close();
        else
            button(&form, way)->click();
        QVERIFY(!form.isVisible());
    }

    // Collects every path the database still names, from groups and from leftover picture rows.
    // Each must exist on disk, so a cleanup that deleted too much fails here, while the count
    // below catches one that deleted too little.
    const QStringList named
        = TestSupport::column("SELECT pictPath FROM locomotive UNION SELECT pictAuxPath FROM loc_picture");
    for (const QString& path : named)
        QVERIFY2(QFile::exists(path), qPrintable(path));
    QStringList present = groupPictureFiles();
    // Taken out so that the count covers the copies alone; its presence is checked separately at
    // the end.
    present.removeOne("former.png");
    QCOMPARE(present.size(), files);
    QVERIFY(QFile::exists(AuxFolder + "former.png"));
}

void tst_LocGroupForm::refreshAsksForTheRowAgain_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("picture assigned") << "assign";
    QTest::newRow("group saved") << "save";
    QTest::newRow("picture exchanged") << "exchange";
    QTest::newRow("group deleted") << "delete";
}

// Every refresh makes row 0 current whatever the user clicked, so the
// buttons that act on a row wait for the next click.
void tst_LocGroupForm::refreshAsksForTheRowAgain()
{
    QFETCH(QString, action);
    addGroup("A", writeGroupPicture("a.png", 300, 200));
    addGroup("B", writeGroupPicture("b.png", 300, 200));
    PictureScrollList list(nullptr);
    LocGroupForm form(&list, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.findChild<QLineEdit*>(), "C");
    ModalAnswerer answerer;
    // Assigning a picture refreshes the table too, so this has to be done before the click on B;
    // otherwise the buttons would already be disabled when "save" is tested.
    if (action == "save") {
        storePicture(answerer, writeSource("c.jpg", 640, 480));
        button(&form, "Bild zuweisen")->click();
        QVERIFY(answerer.waitUntilAnswered());
    }
    // The click enables the row buttons, so finding them disabled later is the effect of the
    // action and not their initial state.
    QVERIFY(clickRow(table(&form), "B"));

    if (action == "save") {
        button(&form, "Speichern")->click();
    } else if (action == "delete") {
        answerer.press("Ja");
        button(&form, "Gruppe entfernen")->click();
    } else {
        storePicture(answerer, writeSource("new.jpg", 640, 480));
        button(&form, action == "assign" ? "Bild zuweisen" : "Bild austauschen")->click();
    }
    QVERIFY(answerer.waitUntilAnswered());

    for (const QString& rowAction : QStringList { "Bild zeigen", "Bild austauschen", "Baureihen", "Gruppe entfernen" })
        QVERIFY2(!button(&form, rowAction)->isEnabled(), qPrintable(rowAction));
    // Row 0 is already current after the refresh, so clicking it changes no current row. The
    // buttons must react to the click itself, or the first group could not be chosen.
    QVERIFY(clickRow(table(&form), "A"));
    QVERIFY(button(&form, "Bild austauschen")->isEnabled());
}

// Supplies main() with an application object and runs the slots. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_LocGroupForm)
#include "tst_LocGroupForm.moc"
