/*
 * Opens six dialogs on a small stored collection and checks them from outside: the grid cells of
 * their controls, their size limits, their width under very long texts, and that opening and
 * closing them leaves the database's change count alone. The tests take a dialog's name from their
 * data row, and makeDialog turns it into a window over the rows that addCollection stored. locate
 * finds a control by what the user sees, and cellOf tells where it stands. init and cleanup run
 * around each data row, so each one starts with a fresh database.
 */
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/TestSupport.h"
#include "ui/dialogs/LocGroupForm.h"
#include "ui/dialogs/LocModelForm.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/dialogs/LocseenForm.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/scene/PictureScrollList.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include <memory>

using namespace CollectionFixture;

namespace {

// 200,000 characters, as another program may store them.
const QString LongText = QString("Wagenzug ").repeated(200000 / 9 + 1).left(200000);

// Names the dialogs by what the user sees: "label:", "buddy:" (the control a
// label stands for), "button:", "box:" (the button box holding that button),
// "group:" (a group box by title), "class:" (the only widget of a class) and
// "table" (the box holding the table and its label).
QObject* locate(QWidget* dialog, const QString& what)
{
    // Only the first colon separates kind and name, so a name may hold colons itself:
    // "label:Auswahl:" gives the kind "label" and the name "Auswahl:".
    const QString kind = what.section(':', 0, 0);
    const QString name = what.section(':', 1);
    if (kind == "label" || kind == "buddy") {
        // A label's text still carries the & that marks its shortcut key, so it is taken out
        // before comparing. The first match wins. A matching label without a buddy gives null for
        // "buddy:", which the test reports like a control that was not found.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (QString(label->text()).remove('&') == name)
                return kind == "label" ? static_cast<QWidget*>(label) : label->buddy();
        return nullptr;
    }
    if (kind == "button" || kind == "box") {
        // The parent is asked for only when there is a button, so a null button comes back as null
        // for both kinds.
        QPushButton* button = FormControls::button(dialog, name);
        return kind == "box" && button ? button->parentWidget() : button;
    }
    if (kind == "group") {
        for (QGroupBox* box : dialog->findChildren<QGroupBox*>())
            if (box->title() == name)
                return box;
        return nullptr;
    }
    if (kind == "class") {
        // className() names the widget's own class and not its bases, so "class:QLineEdit" passes
        // over a subclass that has its own Q_OBJECT. The first match is returned, so the name is
        // only useful where the dialog has one such widget.
        for (QWidget* widget : dialog->findChildren<QWidget*>())
            if (name == widget->metaObject()->className())
                return widget;
        return nullptr;
    }
    // Kinds not handled above end here, "table" among them. indexOf looks only at a layout's
    // direct items, so the innermost layout around the table is found and not the grid around that
    // layout.
    auto* view = dialog->findChild<QTableView*>();
    for (QLayout* layout : dialog->findChildren<QLayout*>())
        if (layout->indexOf(view) >= 0)
            return layout;
    return nullptr;
}

// "row,column,rows,columns" of the grid cell that holds the widget or layout.
QString cellOf(QWidget* dialog, QObject* control)
{
    // Grids may be nested. The one that holds the control as a direct item gives the position, so
    // a button inside a button box is in no outer grid; its box is.
    for (QGridLayout* grid : dialog->findChildren<QGridLayout*>()) {
        int index = -1;
        // indexOf has separate overloads for widgets and for layout items. QLayout derives from
        // both QObject and QLayoutItem, so the object is first cast to QLayout and then to the
        // base that indexOf takes.
        if (auto* widget = qobject_cast<QWidget*>(control))
            index = grid->indexOf(widget);
        else
            index = grid->indexOf(static_cast<QLayoutItem*>(qobject_cast<QLayout*>(control)));
        if (index < 0)
            continue;
        int row, column, rows, columns;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        return QString("%1,%2,%3,%4").arg(row).arg(column).arg(rows).arg(columns);
    }
    // Can't equal an expected position such as "2,1,1,1", so the comparison in the test fails and
    // shows this text.
    return "not in a grid";
}

// The ids of the rows that one addCollection call stored. otherGroup is a second group that the
// series does not belong to.
struct Collection {
    int group = 0;
    int otherGroup = 0;
    int series = 0;
    int entry = 0;
};

// Stores a group, a series in it, an entry of that series and a picture of that entry. The same
// text goes into each of them, so one argument decides whether a dialog meets ordinary or very
// long values, whichever of these rows it shows. Only the second group has a fixed name.
Collection addCollection(const QString& text)
{
    Collection ids;
    ids.group = addGroup(text, text);
    ids.otherGroup = addGroup("Diesel");
    ids.series = addSeries(text, ids.group);
    ids.entry = addEntry(ids.series, text, text, text, QDate(2001, 1, 1));
    addPicture(ids.entry, text, text);
    return ids;
}

// The caller owns the dialog. Only the group form takes the list, as a bare pointer, so the list
// has to outlive the window. A name that is not handled above the last line gives the series form,
// so a misspelt name raises no error here.
std::unique_ptr<QDialog> makeDialog(const QString& name, const Collection& ids, PictureScrollList* list)
{
    if (name == "query dialog") {
        QList<QSqlRecord> series;
        LocDataManager::instance()->getLocModels(ids.group, series);
        return std::make_unique<OptionDialog>(series, ids.group);
    }
    if (name == "entry form")
        return std::make_unique<LocseenForm>(ids.entry, 0, nullptr);
    if (name == "picture form")
        return std::make_unique<LocPictureForm>(ids.entry, nullptr);
    if (name == "group form")
        return std::make_unique<LocGroupForm>(list, nullptr);
    if (name == "move window") {
        const QString seriesName = LocDataManager::instance()->getModelNameFromDb(ids.series);
        return std::make_unique<LocGroupForm>(ids.series, seriesName, ids.group, nullptr);
    }
    return std::make_unique<LocModelForm>(ids.group, nullptr);
}

// Has to match the names in makeDialog. The two tests with long texts draw their rows from it; the
// cell test writes its rows out, because each needs its own cells and sizes.
QStringList dialogNames()
{
    return { "query dialog", "entry form", "picture form", "group form", "move window", "series form" };
}

QString tableNames()
{
    // Sorted so that two calls give the same order. The names are joined and later split at
    // commas, so a table name must not hold one.
    return TestSupport::column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name").join(',');
}

// Every row of every table, as text.
QStringList everyValue()
{
    QStringList values;
    for (const QString& table : tableNames().split(','))
        values += TestSupport::column(QString("SELECT quote(%1.*) FROM %1").arg(table));
    return values;
}

}

class tst_DialogLayout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsStandInTheirCells_data();
    void controlsStandInTheirCells();
    void longTextsWidenNoDialog_data();
    void longTextsWidenNoDialog();
    void openingAndClosingCutsNothing_data();
    void openingAndClosingCutsNothing();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

void tst_DialogLayout::init()
{
    // TempWorkDir makes its new folder the current one, so it comes before the calls that create
    // files.
    m_work = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
}

void tst_DialogLayout::cleanup()
{
    // The database is closed before its folder goes away.
    TestSupport::closeDatabase();
    m_work.reset();
}

void tst_DialogLayout::controlsStandInTheirCells_data()
{
    // QWIDGETSIZE_MAX is what Qt uses for a widget without an upper limit, so a width taken from
    // here says that the dialog sets none.
    const QSize unbounded(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    // A cell reads control=row,column,rows,columns, counted in the grid that directly holds the
    // control, so positions may repeat between nested grids. Text before the "=" is taken as it
    // stands: the label "Suche starten ab Eintrag # " ends in a space.
    QTest::newRow("query dialog") << "query dialog"
                                  << QStringList { "label:Gruppe Dampf=0,1,1,2", "group:Baureihen=1,1,1,2",
                                         "group:Abfragen=3,1,1,1", "group:Erfassen=3,2,1,1", "label:Auswahl:=0,0,1,1",
                                         "buddy:Auswahl:=0,1,1,1", "label:Anzahl Einträge:=1,0,1,1",
                                         "buddy:Anzahl Einträge:=1,1,1,1", "label:Suche starten ab Eintrag # =2,0,1,1",
                                         "buddy:Suche starten ab Eintrag # =2,1,1,1",
                                         "label:gleiche Lok-Nummer:=0,1,1,1", "buddy:gleiche Lok-Nummer:=1,1,1,1",
                                         "label:nur mit Bilder:=0,2,1,1", "buddy:nur mit Bilder:=1,2,1,1",
                                         "label:Sortierung:=0,3,1,1", "buddy:Sortierung:=1,3,1,1",
                                         "button:Suchen=2,0,3,4", "button:Neue Lok=2,0,1,1", "box:Schliessen=0,0,1,5" }
                                  << QSize(0, 0) << QSize(530, 380);
    // Spaces count here as well: "label: " means the label whose whole text is one space, and the
    // label about the date begins with two.
    QTest::newRow("entry form") << "entry form"
                                << QStringList { "label:Nummer:=0,0,1,1", "buddy:Nummer:=0,1,1,2",
                                       "label:Baureihe:=1,0,1,1", "buddy:Baureihe:=1,1,1,1", "label:Ort:=2,0,1,1",
                                       "buddy:Ort:=2,1,1,1", "label:Kommentar:=3,0,1,1", "buddy:Kommentar:=3,1,1,2",
                                       "label:Gesehen am:=4,0,1,1", "class:QDateEdit=4,1,1,1",
                                       "label:  *Datum wird aus dem Bild gelesen!=4,2,1,1", "label: =5,1,1,1",
                                       "table=6,0,1,3", "box:Schliessen=8,0,1,3" }
                                << QSize(0, 0) << QSize(1500, 520);
    // The only row with a minimum size: the window can be resized only between 600 and 620 pixels
    // in each direction.
    QTest::newRow("picture form") << "picture form"
                                  << QStringList { "button:Bild auswählen=0,0,1,1", "label:Aktueller Pfad:=1,0,1,1",
                                         "buddy:Aktueller Pfad:=1,1,1,2", "box:Bild speichern=3,0,1,3" }
                                  << QSize(600, 600) << QSize(620, 620);
    QTest::newRow("group form") << "group form"
                                << QStringList { "label:Name der neuen Gruppe:=0,0,1,1", "class:QLineEdit=0,1,1,2",
                                       "box:Bild zuweisen=1,0,1,3", "table=3,0,1,3", "label: =5,1,1,1",
                                       "box:Gruppe entfernen=6,0,1,3", "box:Schliessen=7,0,1,3" }
                                << QSize(0, 0) << QSize(1300, 450);
    // Only the height is limited, to 450 pixels, as in the series form below.
    QTest::newRow("move window") << "move window"
                                 << QStringList { "label:Baureihe:=0,0,1,1", "class:QLineEdit=0,1,1,2", "table=3,0,1,3",
                                        "label: =5,1,1,1", "box:Schliessen=6,0,1,3" }
                                 << QSize(0, 0) << QSize(unbounded.width(), 450);
    QTest::newRow("series form") << "series form"
                                 << QStringList { "label:Name der neuen Baureihe:=0,0,1,1",
                                        "buddy:Name der neuen Baureihe:=0,1,1,2", "box:Speichern=1,0,1,3",
                                        "table=3,0,1,3", "label: =5,1,1,1", "box:Baureihe entfernen=6,0,1,3",
                                        "box:Schliessen=7,0,1,3" }
                                 << QSize(0, 0) << QSize(unbounded.width(), 450);
}

void tst_DialogLayout::controlsStandInTheirCells()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, cells);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    Collection ids = addCollection("Dampf");
    // Declared before the window, so it is destroyed after the group form that was given its
    // address.
    PictureScrollList list(nullptr);
    std::unique_ptr<QDialog> window = makeDialog(dialog, ids, &list);

    for (const QString& cell : cells) {
        // Splits at the first "=": "buddy:Ort:=2,1,1,1" gives the control "buddy:Ort:" and,
        // further down, the position "2,1,1,1".
        const QString what = cell.section('=', 0, 0);
        QObject* control = locate(window.get(), what);
        QVERIFY2(control, qPrintable(what));
        // The control's name stands on both sides so that a mismatch also tells which control is
        // in the wrong place.
        QCOMPARE(what + " at " + cellOf(window.get(), control), what + " at " + cell.section('=', 1));
    }
    // The window has not been shown, so these limits must already be set by the dialog's
    // constructor.
    QCOMPARE(window->minimumSize(), minimum);
    QCOMPARE(window->maximumSize(), maximum);
}

void tst_DialogLayout::longTextsWidenNoDialog_data()
{
    QTest::addColumn<QString>("dialog");
    for (const QString& name : dialogNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Another program may store a name, a number, a comment or a path of any
// length: the dialog stays as wide as with ordinary texts, and every
// button stays inside it.
void tst_DialogLayout::longTextsWidenNoDialog()
{
    QFETCH(QString, dialog);
    PictureScrollList list(nullptr);
    const Collection ordinary = addCollection("Dampf");
    int ordinaryWidth = 0;
    {
        // This scope destroys the first window before its rows are deleted below. The width is
        // read once the window is exposed, when its layout has been applied.
        std::unique_ptr<QDialog> window = makeDialog(dialog, ordinary, &list);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ordinaryWidth = window->width();
    }
    // The second addCollection call stores another set of rows, "Diesel" included, so the ordinary
    // ones are cleared first.
    for (const char* table : { "locomotive", "loc_model", "loc_seen", "loc_picture" })
        TestSupport::exec(QString("DELETE FROM %1").arg(table));
    const Collection longOnes = addCollection(LongText);

    std::unique_ptr<QDialog> window = makeDialog(dialog, longOnes, &list);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The wider of the two values is the limit. With an ordinary width of 700 on a screen with
    // 1280 pixels available, the dialog may grow to 1280; an ordinary width of 1400 would raise
    // the limit to 1400.
    const int bound = qMax(ordinaryWidth, window->screen()->availableGeometry().width());
    QVERIFY2(window->width() <= bound, qPrintable(QString("%1 > %2").arg(window->width()).arg(bound)));
    // A maximum size can keep the window narrow although its layout needs more room, so the width
    // the layout asks for is checked as well.
    QVERIFY(window->minimumSizeHint().width() <= bound);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // A button's position is relative to its parent, which may be a box inside the dialog, so
        // its corner is mapped to the window first. contains then asks for the whole button, not
        // just the corner.
        const QRect shown(button->mapTo(window.get(), QPoint(0, 0)), button->size());
        QVERIFY2(window->rect().contains(shown), qPrintable(button->text()));
    }
}

void tst_DialogLayout::openingAndClosingCutsNothing_data()
{
    QTest::addColumn<QString>("dialog");
    for (const QString& name : dialogNames())
        QTest::newRow(qPrintable(name)) << name;
}

// A QLineEdit holds at most 32767 characters unless told otherwise, so a form that wrote its
// fields back on closing could shorten a stored text of 200,000. The test uses the close button,
// as a user would, and changes no field.
void tst_DialogLayout::openingAndClosingCutsNothing()
{
    QFETCH(QString, dialog);
    PictureScrollList list(nullptr);
    const Collection ids = addCollection(LongText);
    const QStringList before = everyValue();
    // total_changes() counts the rows inserted, updated or deleted through the connection since it
    // was opened, so even an UPDATE that stores the same value shows. It is read after
    // addCollection, whose own inserts count too.
    const int changesBefore = TestSupport::scalar("SELECT total_changes()").toInt();
    {
        std::unique_ptr<QDialog> window = makeDialog(dialog, ids, &list);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(FormControls::button(window.get(), "Schliessen"));
        FormControls::button(window.get(), "Schliessen")->click();
        // No event loop runs between the click and this check, so the dialog has to close within
        // the click itself.
        QVERIFY(!window->isVisible());
    }
    QCOMPARE(TestSupport::scalar("SELECT total_changes()").toInt(), changesBefore);
    QVERIFY(everyValue() == before);
}

QTEST_MAIN(tst_DialogLayout)
#include "tst_DialogLayout.moc"
