/*
 * Checks how colours, list choices and fonts behave between the settings table and the objects
 * that use them. ColorSetting::instance() reads the table, the setters change only the object in
 * memory, and destroy() writes the values back, after which instance() reads anew. A test of bad
 * stored values therefore alters the rows before its first instance() call, and new stored values
 * are expected only after destroy(). Messages to the user end up in a RecordingPrompt; the last
 * test also follows a choice through OptionDialog into the ORDER BY of an EntryQuery.
 */
#include "storage/ColorScheme.h"
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/TestSupport.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/scene/EntryQuery.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>

#include <vector>

using namespace TestSupport;

class tst_ColorSetting : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void colorsFollowTheBackground_data();
    void colorsFollowTheBackground();
    void settingsSurviveDestroy_data();
    void settingsSurviveDestroy();
    void storedBackgroundOutsideTheTableIsGray_data();
    void storedBackgroundOutsideTheTableIsGray();
    void unknownQueryNameChangesNothing_data();
    void unknownQueryNameChangesNothing();
    void missingRowIsNotCreated();
    void fontsKeepTheirPixelSizes();
    void failedSaveIsToldOnce_data();
    void failedSaveIsToldOnce();
    void storedChoiceOutsideItsListIsTheFirst_data();
    void storedChoiceOutsideItsListIsTheFirst();

private:
    std::unique_ptr<TempWorkDir> m_work;
    std::unique_ptr<RecordingPrompt> m_prompt;
};

namespace {

// The order is that of the choice lists in the tests: { 1, 1, 2 } means SingleOrMulti 1,
// InclPictures 1, Sort 2.
const char* QueryNames[] = { "SingleOrMulti", "InclPictures", "Sort" };

// Gives a row as category/name=value, sorted by id so that the whole table can be compared at
// once. A query that fails yields an empty list, the same as an empty table.
QStringList settingsRows()
{
    QStringList rows;
    QSqlQuery query("SELECT category || '/' || name || '=' || value FROM settings ORDER BY id");
    while (query.next())
        rows.append(query.value(0).toString());
    return rows;
}

QList<int> queryTypes(const ColorSetting* settings)
{
    QList<int> values;
    for (const char* name : QueryNames)
        values.append(settings->getQueryType(name));
    return values;
}

QStringList messagesOf(QtMsgType type, const QList<QPair<QtMsgType, QString>>& messages)
{
    QStringList texts;
    for (const auto& message : messages)
        if (message.first == type)
            texts.append(message.second);
    return texts;
}

// At file level because a Qt message handler is a plain function and cannot carry an object of its
// own.
QList<QPair<QtMsgType, QString>> captured;
QtMessageHandler previousHandler = nullptr;

// Collects the text and does not pass it on, so nothing reaches the test's log while this handler
// is installed.
void captureMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    captured.append({ type, text });
}

}

void tst_ColorSetting::init()
{
    m_work = std::make_unique<TempWorkDir>();
    m_prompt = std::make_unique<RecordingPrompt>();
    UserPrompt::install(m_prompt.get());
    openFreshDatabase();
}

void tst_ColorSetting::cleanup()
{
    closeDatabase();
    m_work.reset();
}

void tst_ColorSetting::colorsFollowTheBackground_data()
{
    // -1 marks a colour that has no place in the table, so no scheme can be built from an index.
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("tile");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("frame");

    const QColor lightGray(222, 222, 222);
    const QColor darkText(12, 15, 118);
    QTest::newRow("0 grau") << 0 << QColor(Qt::gray) << lightGray << darkText << QColor(Qt::white);
    QTest::newRow("1 weiss") << 1 << QColor(Qt::white) << lightGray << darkText << QColor(Qt::darkBlue);
    // Black is the one background here with white text and a dark tile.
    QTest::newRow("2 schwarz") << 2 << QColor(Qt::black) << QColor(Qt::darkGray) << QColor(Qt::white)
                               << QColor(Qt::white);
    QTest::newRow("3 blau") << 3 << QColor(185, 230, 255) << lightGray << darkText << QColor(Qt::darkBlue);
    QTest::newRow("4 gelb") << 4 << QColor(250, 255, 175) << lightGray << darkText << QColor(Qt::darkYellow);
    QTest::newRow("5 gruen") << 5 << QColor(145, 255, 200) << lightGray << darkText << QColor(Qt::darkGreen);
    // A colour outside the table draws like gray and is stored as index 0.
    QTest::newRow("other colour") << -1 << QColor(10, 200, 30) << lightGray << darkText << QColor(Qt::white);
}

void tst_ColorSetting::colorsFollowTheBackground()
{
    QFETCH(int, index);
    QFETCH(QColor, background);
    QFETCH(QColor, tile);
    QFETCH(QColor, text);
    QFETCH(QColor, frame);

    // Starts from a different background than the one set next: gray for the black row, black for
    // the others. Tile or text colours kept from the start would then show up in the comparison.
    ColorScheme changed(index == 2 ? 0 : 2);
    changed.setBackgroundColor(background);
    // One scheme gets the colour through the setter, the other by its index; both have to answer
    // alike.
    std::vector<ColorScheme> schemes = { changed };
    if (index >= 0) {
        QCOMPARE(ColorScheme::colorTable().at(index), background);
        schemes.push_back(ColorScheme(index));
    }
    for (const ColorScheme& scheme : schemes) {
        QCOMPARE(scheme.background(), background);
        QCOMPARE(scheme.tileColor(), tile);
        QCOMPARE(scheme.textColor(), text);
        QCOMPARE(scheme.frameColor(), frame);
        QCOMPARE(scheme.backgroundIndex(), qMax(index, 0));
    }
    // The rows cover indices 0 to 5; a colour added to the table fails here and calls for a row of
    // its own.
    QCOMPARE(ColorScheme::colorTable().size(), 6);
}

void tst_ColorSetting::settingsSurviveDestroy_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("untouched") << QColor(Qt::gray) << QList<int>({ 0, 0, 0 })
                               << QStringList({ "COLOR-SETTING/BG_COLOR=0", "QUERY-Type/SingleOrMulti=0",
                                      "QUERY-Type/InclPictures=0", "QUERY-Type/Sort=0" });
    QTest::newRow("black, nur einmal, ja, Ort")
        << QColor(Qt::black) << QList<int>({ 1, 1, 2 })
        << QStringList({ "COLOR-SETTING/BG_COLOR=2", "QUERY-Type/SingleOrMulti=1", "QUERY-Type/InclPictures=1",
               "QUERY-Type/Sort=2" });
    QTest::newRow("green, Nummer") << QColor(145, 255, 200) << QList<int>({ 0, 0, 1 })
                                   << QStringList({ "COLOR-SETTING/BG_COLOR=5", "QUERY-Type/SingleOrMulti=0",
                                          "QUERY-Type/InclPictures=0", "QUERY-Type/Sort=1" });
    QTest::newRow("colour outside the table") << QColor(1, 2, 3) << QList<int>({ 1, 0, 0 })
                                              << QStringList({ "COLOR-SETTING/BG_COLOR=0", "QUERY-Type/SingleOrMulti=1",
                                                     "QUERY-Type/InclPictures=0", "QUERY-Type/Sort=0" });
}

void tst_ColorSetting::settingsSurviveDestroy()
{
    QFETCH(QColor, background);
    QFETCH(QList<int>, choices);
    QFETCH(QStringList, stored);

    ColorSetting* settings = ColorSetting::instance();
    QCOMPARE(settings->colorScheme().background(), QColor(Qt::gray));
    QCOMPARE(queryTypes(settings), QList<int>({ 0, 0, 0 }));
    settings->colorScheme().setBackgroundColor(background);
    for (int i = 0; i < 3; ++i)
        settings->setQueryType(QueryNames[i], choices.at(i));
    QCOMPARE(settingsRows().join(','),
        QString("COLOR-SETTING/BG_COLOR=0,QUERY-Type/SingleOrMulti=0,"
                "QUERY-Type/InclPictures=0,QUERY-Type/Sort=0"));

    ColorSetting::destroy();

    QCOMPARE(settingsRows(), stored);
    // The old pointer is dead after destroy(); a new instance has to be fetched, and it reads the
    // table.
    settings = ColorSetting::instance();
    // The expected colour comes from the stored text, not from the background that was set:
    // COLOR-SETTING/BG_COLOR=5 gives 5, while the colour (1, 2, 3) was stored as 0 and comes back
    // as gray.
    const int index = stored.first().section('=', 1).toInt();
    QCOMPARE(settings->colorScheme().background(), ColorScheme::colorTable().at(index));
    QCOMPARE(settings->colorScheme().tileColor(), ColorScheme(index).tileColor());
    QCOMPARE(queryTypes(settings), choices);
}

void tst_ColorSetting::storedBackgroundOutsideTheTableIsGray_data()
{
    QTest::addColumn<int>("stored");

    QTest::newRow("6, one past the table") << 6;
    QTest::newRow("-1") << -1;
    QTest::newRow("1000") << 1000;
}

void tst_ColorSetting::storedBackgroundOutsideTheTableIsGray()
{
    QFETCH(int, stored);
    exec(QString("UPDATE settings SET value = %1 WHERE name = 'BG_COLOR'").arg(stored));

    ColorSetting* settings = ColorSetting::instance();
    QCOMPARE(settings->colorScheme().background(), QColor(Qt::gray));
    QCOMPARE(settings->colorScheme().frameColor(), QColor(Qt::white));
    ColorSetting::destroy();

    // No setter was called, yet the bad value is gone: destroy() writes the index in use.
    QCOMPARE(scalar("SELECT value FROM settings WHERE name = 'BG_COLOR'").toInt(), 0);
}

void tst_ColorSetting::unknownQueryNameChangesNothing_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("unknown") << "Colour";
    QTest::newRow("letter case") << "sort";
    QTest::newRow("empty") << "";
    QTest::newRow("the category") << "QUERY-Type";
}

void tst_ColorSetting::unknownQueryNameChangesNothing()
{
    QFETCH(QString, name);
    ColorSetting* settings = ColorSetting::instance();
    // A value other than the default, so a wrong name that reset or overwrote a choice would be
    // seen; the 2 passed next occurs nowhere else.
    settings->setQueryType("InclPictures", 1);

    settings->setQueryType(name, 2);

    QCOMPARE(queryTypes(settings), QList<int>({ 0, 1, 0 }));
    ColorSetting::destroy();
    QCOMPARE(settingsRows(),
        QStringList({ "COLOR-SETTING/BG_COLOR=0", "QUERY-Type/SingleOrMulti=0", "QUERY-Type/InclPictures=1",
            "QUERY-Type/Sort=0" }));
}

void tst_ColorSetting::missingRowIsNotCreated()
{
    exec("UPDATE settings SET value = 2 WHERE name = 'Sort'");
    exec("DELETE FROM settings WHERE name = 'Sort'");
    ColorSetting* settings = ColorSetting::instance();
    QCOMPARE(settings->getQueryType("Sort"), 0);

    settings->setQueryType("Sort", 1);
    ColorSetting::destroy();

    QCOMPARE(settingsRows(),
        QStringList({ "COLOR-SETTING/BG_COLOR=0", "QUERY-Type/SingleOrMulti=0", "QUERY-Type/InclPictures=0" }));
    // An update that meets no row is no failure, so the lost value is not reported to the user.
    QVERIFY(m_prompt->messages.isEmpty());
}

// The scene lays its texts out in pixels, so each font must have its
// pixel size whatever the screen resolution makes of the point size.
void tst_ColorSetting::fontsKeepTheirPixelSizes()
{
    struct Font {
        const char* style;
        int points;
        int pixels;
    };
    const Font table[] = { { "bold", 14, 23 }, { "italic", 12, 20 }, { "bold", 10, 16 }, { "italic", 10, 16 },
        { "italic", 9, 15 }, { "italic", 8, 13 } };
    ColorSetting* settings = ColorSetting::instance();
    QCOMPARE(settings->fontFamily(), "Arial");
    // Kept for comparison: where Arial is not installed the font database may give another family,
    // and the settings have to hand back that one.
    QList<QFont> given;
    for (const Font& font : table) {
        given.append(QFontDatabase::font("Arial", font.style, font.points));
        // The point size made the font, the pixel size is passed beside it; fontAt() counts from 0
        // in the order of these calls.
        settings->addFont(given.last(), font.pixels);
    }

    for (int i = 0; i < 6; ++i) {
        const QFont font = settings->fontAt(i);
        const QByteArray where = QByteArray::number(i);
        // QFontInfo describes the font really used, so the size is compared after matching and not
        // just as requested.
        QVERIFY2(QFontInfo(font).pixelSize() == table[i].pixels, where);
        QVERIFY2(font.family() == given.at(i).family(), where);
        QVERIFY2(font.italic() == given.at(i).italic(), where);
        QVERIFY2(font.weight() == given.at(i).weight(), where);
    }
}

void tst_ColorSetting::failedSaveIsToldOnce_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("driverText");
    // The trigger refuses any UPDATE of the table, so reading still works and only the save fails.
    QTest::newRow("every row refused")
        << "CREATE TRIGGER keep_settings BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'settings locked'); END"
        << "settings locked";
    // Nothing can be prepared: the driver's text, not the binding's.
    QTest::newRow("the table gone") << "DROP TABLE settings"
                                    << "no such table: settings";
}

// The user is told once, with the driver's text, and none of the four rows
// is committed without the others.
void tst_ColorSetting::failedSaveIsToldOnce()
{
    QFETCH(QString, fault);
    QFETCH(QString, driverText);
    ColorSetting* settings = ColorSetting::instance();
    settings->colorScheme().setBackgroundColor(Qt::white);
    settings->setQueryType("SingleOrMulti", 1);
    settings->setQueryType("Sort", 1);
    // The fault comes after instance() has read the table, so loading succeeds and the save in
    // destroy() meets it.
    exec(fault);

    captured.clear();
    // Installed around destroy() alone and taken back before the first check, since a failed check
    // returns at once and would leave the handler in place.
    previousHandler = qInstallMessageHandler(captureMessage);
    ColorSetting::destroy();
    qInstallMessageHandler(previousHandler);

    QCOMPARE(m_prompt->messages.size(), 1);
    QCOMPARE(m_prompt->messages.first().kind, QString("inform"));
    QCOMPARE(m_prompt->messages.first().title, QString("DB-Fehler"));
    const QString text = m_prompt->messages.first().text;
    QVERIFY2(text.startsWith("Einstellungen nicht gespeichert: ") && text.contains(driverText), qPrintable(text));
    QVERIFY2(!text.contains("Parameter count mismatch"), qPrintable(text));
    QVERIFY(messagesOf(QtDebugMsg, captured).isEmpty());
    // After DROP there is no table to read. With the trigger the four rows must still hold 0,
    // although three values were changed in memory.
    if (!fault.startsWith("DROP"))
        QCOMPARE(settingsRows(),
            QStringList({ "COLOR-SETTING/BG_COLOR=0", "QUERY-Type/SingleOrMulti=0", "QUERY-Type/InclPictures=0",
                "QUERY-Type/Sort=0" }));
}

void tst_ColorSetting::storedChoiceOutsideItsListIsTheFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stored");
    // offered is an entry by which the test finds the right box, shown the entry that has to be
    // selected in it.
    QTest::addColumn<QString>("offered");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("orderClause");

    const QString byDate = "ORDER BY locseendate";
    // The Sort list holds Datum, Nummer and Ort as 0 to 2, so 3 is one past its end.
    QTest::newRow("Sort 3") << "Sort" << 3 << "Ort" << 0 << "Datum" << byDate;
    QTest::newRow("Sort -1") << "Sort" << -1 << "Ort" << 0 << "Datum" << byDate;
    QTest::newRow("SingleOrMulti 2") << "SingleOrMulti" << 2 << "nur einmal" << 0 << "immer" << byDate;
    QTest::newRow("InclPictures 7") << "InclPictures" << 7 << "ja" << 0 << "nein alle" << byDate;
    // The last valid index is kept, which shows that a stored value inside the list is not
    // replaced.
    QTest::newRow("Sort 2 stays") << "Sort" << 2 << "Ort" << 2 << "Ort"
                                  << "ORDER BY ort, locseendate";
}

// A value another program wrote shows the list's first entry, and that entry,
// not -1, is what the next exit stores.
void tst_ColorSetting::storedChoiceOutsideItsListIsTheFirst()
{
    QFETCH(QString, name);
    QFETCH(int, stored);
    QFETCH(QString, offered);
    QFETCH(int, kept);
    QFETCH(QString, shown);
    QFETCH(QString, orderClause);
    exec(QString("UPDATE settings SET value = %1 WHERE name = '%2'").arg(stored).arg(name));

    const int groupId = CollectionFixture::addGroup("Loks");
    const int seriesId = CollectionFixture::addSeries("Re 4/4", groupId);
    QList<QSqlRecord> series;
    LocDataManager::instance()->getLocModels(groupId, series);

    ColorSetting* settings = ColorSetting::instance();
    QCOMPARE(settings->getQueryType(name), kept);
    {
        // The block ends the dialog before the settings are looked at again and destroyed, so a
        // change made while it closes would show too.
        OptionDialog dialog(series, groupId);
        QComboBox* box = nullptr;
        // The box is known by its entries, not by a name or place; findText() gives -1 where the
        // text is absent.
        for (QComboBox* candidate : dialog.findChildren<QComboBox*>())
            if (candidate->findText(offered) >= 0)
                box = candidate;
        QVERIFY(box);
        QCOMPARE(box->currentText(), shown);
        // The query is built from the dialog, so the replaced choice has to reach the ORDER BY as
        // well: 0 sorts by locseendate, 2 by ort first.
        QCOMPARE(EntryQuery::fromDialog(&dialog, seriesId).orderClause(), orderClause);
    }
    QCOMPARE(settings->getQueryType(name), kept);
    ColorSetting::destroy();

    QCOMPARE(scalar(QString("SELECT value FROM settings WHERE name = '%1'").arg(name)).toInt(), kept);
}

// Combo boxes and fonts need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(tst_ColorSetting)
#include "tst_ColorSetting.moc"
