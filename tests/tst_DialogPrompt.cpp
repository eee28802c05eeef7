/*
 * Checks the three message boxes of DialogPrompt: their title, text, buttons, icon and parent and,
 * for confirm, the returned answer. A box blocks its caller until it is closed, so each test first
 * gives ModalAnswerer a function that will answer it and only then makes the call. recordAndAnswer
 * builds that function. It notes icon and parent in a BoxState while the box is still open; the
 * rest is read from answerer.seen afterwards.
 */
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/MessageDialog.h"

#include <QMessageBox>

class tst_DialogPrompt : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void confirm_data();
    void confirm();
    void inform_data();
    void inform();
    void warn();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

namespace {

// What a box was when it was answered, beyond its title, text and buttons.
struct BoxState {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Stays empty when the box has no parent widget, which is what the tests of confirm and warn
    // expect.
    QString parentClass;
    bool parentShown = false;
};

// Records the box, then answers it: a button's text, "Escape" or "close".
std::function<void(QWidget*)> recordAndAnswer(BoxState& state, const QString& answer)
{
    // The state is held by reference and must still exist when the box opens, so the tests declare
    // it before the answerer. The answer is copied.
    return [&state, answer](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            state.icon = box->icon();
        // Read before the box is answered, since the box and its parent may be gone once the
        // blocked call returns.
        if (QWidget* parent = modal->parentWidget()) {
            state.parentClass = parent->metaObject()->className();
            state.parentShown = parent->isVisible();
        }
        // Text other than these two words is taken as a button's label. QVERIFY2 leaves only this
        // function, so a missing button marks the test as failed but does not end it.
        if (answer == "Escape")
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (answer == "close")
            modal->close();
        else
            QVERIFY2(clickButton(modal, answer), qPrintable(answer));
    };
}

}

void tst_DialogPrompt::init()
{
    m_work = std::make_unique<TempWorkDir>();
}

void tst_DialogPrompt::cleanup()
{
    m_work.reset();
}

void tst_DialogPrompt::confirm_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");

    QTest::newRow("Ja") << "Ja" << true;
    QTest::newRow("Nein") << "Nein" << false;
    // Dismissing the box has to count as Nein, so that only a click on Ja confirms.
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("window closed") << "close" << false;
}

void tst_DialogPrompt::confirm()
{
    QFETCH(QString, answer);
    QFETCH(bool, result);
    BoxState state;
    ModalAnswerer answerer;
    answerer.act(recordAndAnswer(state, answer));
    DialogPrompt prompt;

    QCOMPARE(prompt.confirm("Eintrag Entfernen", "Eintrag 7 löschen?"), result);

    QVERIFY(answerer.waitUntilAnswered());
    // Fails when a second box came up, and keeps first() below from being called on an empty list.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().className, "QMessageBox");
    QCOMPARE(answerer.seen.first().title, "Eintrag Entfernen");
    QCOMPARE(answerer.seen.first().text, "Eintrag 7 löschen?");
    // Compared as a list, so the order of the buttons counts too.
    QCOMPARE(answerer.seen.first().buttons, QStringList({ "Ja", "Nein" }));
    QCOMPARE(state.icon, QMessageBox::Warning);
    QCOMPARE(state.parentClass, QString());
}

void tst_DialogPrompt::inform_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");

    QTest::newRow("OK") << "OK"
                        << "database is locked Unable to fetch row";
    QTest::newRow("Escape") << "Escape"
                            << "disk I/O error";
    QTest::newRow("window closed") << "close"
                                   << "disk I/O error";
    QTest::newRow("empty text") << "OK"
                                << "";
}

// The box belongs to a MessageDialog that itself never shows; the call
// returns once the box is closed, however it was closed.
void tst_DialogPrompt::inform()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    BoxState state;
    ModalAnswerer answerer;
    answerer.act(recordAndAnswer(state, answer));

    // The temporary prompt lives until the end of this statement, and so for the whole time the
    // box is open.
    DialogPrompt().inform("DB-Löschen", text);

    // Asked right after the call and without waiting, so the box must have been answered while
    // inform was still running.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().className, "QMessageBox");
    QCOMPARE(answerer.seen.first().title, "DB-Löschen");
    QCOMPARE(answerer.seen.first().text, text);
    QCOMPARE(answerer.seen.first().buttons, QStringList({ "OK" }));
    QCOMPARE(state.icon, QMessageBox::Information);
    QCOMPARE(state.parentClass, MessageDialog::staticMetaObject.className());
    QVERIFY(!state.parentShown);
}

// Unlike inform, warn is expected to show the warning icon and to give its box no parent.
void tst_DialogPrompt::warn()
{
    BoxState state;
    ModalAnswerer answerer;
    answerer.act(recordAndAnswer(state, "OK"));

    DialogPrompt().warn("Database Error", "unable to open database file");

    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, "Database Error");
    QCOMPARE(answerer.seen.first().text, "unable to open database file");
    QCOMPARE(answerer.seen.first().buttons, QStringList({ "OK" }));
    QCOMPARE(state.icon, QMessageBox::Warning);
    QCOMPARE(state.parentClass, QString());
}

QTEST_MAIN(tst_DialogPrompt)
#include "tst_DialogPrompt.moc"
