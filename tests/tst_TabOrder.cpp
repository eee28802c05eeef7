/*
 * Opens five dialogs, one per data row, presses Tab until the focus comes round again and compares
 * the names of the controls met with a written list. Each row carries a factory that gets the ids
 * of a group, a series and an entry, so a dialog is built only after the test has stored them. The
 * walk is then checked from the other side: a visible, enabled widget that takes Tab focus must be
 * on it, or lie inside one that is.
 */
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/TestSupport.h"
#include "ui/dialogs/LocGroupForm.h"
#include "ui/dialogs/LocModelForm.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/dialogs/LocseenForm.h"
#include "ui/dialogs/OptionDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <functional>
#include <memory>

using namespace CollectionFixture;

namespace {

using DialogMaker = std::function<QDialog*(int groupId, int seriesId, int entryId)>;

// A control as the user reads it: a button by its text, a field by the
// label that names it, else by its class.
QString nameOf(QWidget* widget)
{
    // The ampersand marks a mnemonic, so "&Suchen" is compared as "Suchen". A button without text
    // goes on to the label, object name and class below.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
        return QString(button->text()).remove('&');
    for (QLabel* label : widget->window()->findChildren<QLabel*>())
        if (label->buddy() == widget)
            return QString(label->text()).remove('&');
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return widget->metaObject()->className();
}

// The controls in the order Tab takes the focus through them, once round
// from the one that has it when the dialog opens. A date field's Tab first
// walks its day, month and year: it stands once for them.
QList<QWidget*> tabChain()
{
    QList<QWidget*> chain;
    QWidget* first = QApplication::focusWidget();
    QWidget* current = first;
    // Coming back to the first control ends the walk without adding it twice. The bound of 50 ends
    // one that circles among others, such as A, B, C, B, C.
    do {
        if (chain.isEmpty() || chain.last() != current)
            chain.append(current);
        QTest::keyClick(current, Qt::Key_Tab);
        current = QApplication::focusWidget();
    } while (current && current != first && chain.size() < 50);
    return chain;
}

// The names of the chain, turned round to begin with the given one.
QStringList namesFrom(const QList<QWidget*>& chain, const QString& start)
{
    QStringList names;
    for (QWidget* widget : chain)
        names.append(nameOf(widget));
    // With C, D, A, B and start A, the index is 2 and the result A, B, C, D. If the start is
    // missing, the names stay as met, so the failed comparison shows them.
    const qsizetype at = names.indexOf(start);
    return at < 0 ? names : names.mid(at) + names.mid(0, at);
}

// A control the user can reach with Tab that the chain misses, itself or
// as the field it is part of.
QWidget* missedControl(QDialog* dialog, const QList<QWidget*>& chain)
{
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        bool inChain = false;
        // A composite field may take the focus for its inner parts, so an ancestor in the chain
        // counts too. The dialog itself is left out, being an ancestor of every widget here.
        for (QWidget* part = widget; part && part != dialog; part = part->parentWidget())
            inChain = inChain || chain.contains(part);
        if (!inChain)
            return widget;
    }
    return nullptr;
}

}

class tst_TabOrder : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabVisitsEveryControlInReadingOrder_data();
    void tabVisitsEveryControlInReadingOrder();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

// Qt Test runs this before each data row. The directory comes first and goes last, so the database
// is closed before it is given up.
void tst_TabOrder::init()
{
    m_work = std::make_unique<TempWorkDir>();
    TestSupport::openFreshDatabase();
    TestSupport::installRuntimeFiles();
}

void tst_TabOrder::cleanup()
{
    TestSupport::closeDatabase();
    m_work.reset();
}

// Qt Test collects the rows before init() runs, when no ids exist yet; hence factories instead of
// finished dialogs.
void tst_TabOrder::tabVisitsEveryControlInReadingOrder_data()
{
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Suchkriterien") << DialogMaker([](int groupId, int, int) {
        QList<QSqlRecord> series;
        LocDataManager::instance()->getLocModels(groupId, series);
        return new OptionDialog(series, groupId);
    })
                                   << QStringList { "Auswahl:", "Suche starten ab Eintrag # ",
                                          "gleiche Lok-Nummer:", "nur mit Bilder:", "Sortierung:", "Suchen", "Neue Lok",
                                          "Schliessen" };
    // The form takes the entry before the series, the reverse of the factory's order. All ids are
    // int, so a swap would still compile.
    QTest::newRow("Eintrag") << DialogMaker(
        [](int, int seriesId, int entryId) { return new LocseenForm(entryId, seriesId, nullptr); })
                             << QStringList { "Ort:", "Kommentar:", "QDateEdit", "Verzeichnisse der Bilder",
                                    "Schliessen", "Neues Bild", "QGraphicsView" };
    QTest::newRow("Bilder") << DialogMaker([](int, int, int entryId) { return new LocPictureForm(entryId, nullptr); })
                            << QStringList { "Bild auswählen", "Schliessen", "QGraphicsView" };
    QTest::newRow("Gruppen") << DialogMaker([](int, int, int) { return new LocGroupForm(nullptr, nullptr); })
                             << QStringList { "QLineEdit", "Liste der Gruppen", "Schliessen", "QGraphicsView" };
    QTest::newRow("Baureihen") << DialogMaker([](int groupId, int, int) { return new LocModelForm(groupId, nullptr); })
                               << QStringList { "Name der neuen Baureihe:", "Liste der Baureihen", "Schliessen" };
}

void tst_TabOrder::tabVisitsEveryControlInReadingOrder()
{
    QFETCH(DialogMaker, make);
    QFETCH(QStringList, order);
    const int group = addGroup("Diesel");
    const int series = addSeries("218", group);
    LocDataManager::instance()->reloadLocModels();
    const int entry = addEntry(series, "218 001", QDate(2020, 5, 1));
    std::unique_ptr<QDialog> dialog(make(group, series, entry));
    dialog->show();
    // Without an active window no widget has the focus, and tabChain() would have no place to
    // start.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    const QList<QWidget*> chain = tabChain();
    // Turning the chain to the first expected name checks the cyclic order only, not which control
    // has the focus on opening.
    QCOMPARE(namesFrom(chain, order.first()), order);
    QWidget* missed = missedControl(dialog.get(), chain);
    QVERIFY2(!missed, qPrintable(missed ? nameOf(missed) : QString()));
}

QTEST_MAIN(tst_TabOrder)
#include "tst_TabOrder.moc"
