#include "app/Startup.h"
#include "storage/CollectionLock.h"
#include "storage/ColorSetting.h"
#include "storage/Database.h"
#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"
#include "support/FormControls.h"
#include "support/FormDriver.h"
#include "support/ModalAnswerer.h"
#include "support/StatementWatch.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"
#include "ui/dialogs/LocGroupForm.h"
#include "ui/dialogs/LocModelForm.h"
#include "ui/dialogs/LocPictureForm.h"
#include "ui/dialogs/LocseenForm.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/PictureItem.h"
#include "ui/scene/StartView.h"

#include <QAction>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlRecord>
#include <QTextEdit>

#include <fcntl.h>
#include <memory>
#include <tuple>
#include <unistd.h>
#include <vector>

using FormDriver::buddyOf;
using FormDriver::typeText;

namespace {

const QString DatabaseFile = "Data/ravobas.dat";
const char* LockedText = "database is locked";
const char* ReadOnlyText = "attempt to write a readonly database";
const char* FullText = "database or disk is full";
const char* CopyFailedTitle = "Datei-Fehler";
const char* ReadFailedTitle = "DB-Fehler";

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Another program holding the database: the sqlite3 shell inside an
// exclusive transaction, which keeps readers out as well as writers.
class LockHolder {
public:
    ~LockHolder()
    {
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(3000))
            m_shell.kill();
        m_shell.waitForFinished();
    }

    // Until release(), or only for holdMs when that is given.
    bool lock(int holdMs = 0)
    {
        m_shell.start("sqlite3", { DatabaseFile });
        if (!m_shell.waitForStarted())
            return false;
        QByteArray script = "BEGIN EXCLUSIVE;\nSELECT 'locked';\n";
        if (holdMs > 0)
            script += QString(".shell sleep %1\nROLLBACK;\n").arg(holdMs / 1000.0).toUtf8();
        m_shell.write(script);
        return waitFor("locked");
    }

    bool release()
    {
        m_shell.write("ROLLBACK;\nSELECT 'released';\n");
        return waitFor("released");
    }

private:
    bool waitFor(const QByteArray& word)
    {
        while (!m_output.contains(word) && m_shell.waitForReadyRead(5000))
            m_output += m_shell.readAllStandardOutput();
        return m_output.contains(word);
    }

    QProcess m_shell;
    QByteArray m_output;
};

bool writable(const QString& path)
{
    return QFile(path).open(QIODevice::ReadWrite);
}

// The database file made read-only for root as well: immutable, or else
// bind-mounted read-only onto itself. Undone when it goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path)
        : m_path(path)
    {
        if (run("chattr", { "+i", path }) && !writable(path))
            m_undo = { "chattr", { "-i", path } };
        else if (run("mount", { "--bind", path, path })) {
            m_undo = { "umount", { path } };
            run("mount", { "-o", "remount,ro,bind", path });
        }
    }
    ~ReadOnlyFile()
    {
        if (!m_undo.first.isEmpty())
            run(m_undo.first, m_undo.second);
    }
    bool active() const { return !m_undo.first.isEmpty() && !writable(m_path); }

private:
    QString m_path;
    QPair<QString, QStringList> m_undo;
};

// A small disk of its own under a directory, filled to the brim on demand.
class FullDisk {
public:
    explicit FullDisk(const QString& directory)
        : m_filler(directory + "/filler")
    {
        QDir().mkpath(directory);
        m_directory = run("mount", { "-t", "tmpfs", "-o", "size=2m", "tmpfs", directory }) ? directory : QString();
    }
    ~FullDisk()
    {
        if (!m_directory.isEmpty())
            run("umount", { m_directory });
    }
    bool mounted() const { return !m_directory.isEmpty(); }

    void fill()
    {
        const int fd = ::open(QFile::encodeName(m_filler).constData(), O_WRONLY | O_CREAT, 0644);
        const QByteArray block(4096, '\0');
        while (fd >= 0 && ::write(fd, block.constData(), block.size()) > 0) { }
        ::close(fd);
    }
    void free() { QFile::remove(m_filler); }

private:
    QString m_directory;
    QString m_filler;
};

// Ways a picture folder refuses a copy; undone when it goes.
class UnwritableFolder {
public:
    UnwritableFolder(const QString& kind, const QString& folder)
        : m_folder(folder)
    {
        if (kind == "read-only folder" && run("mount", { "--bind", folder, folder })) {
            m_unmount = true;
            run("mount", { "-o", "remount,ro,bind", folder });
        } else if (kind == "folder is a file" && QDir().rename(folder, folder + ".moved")) {
            m_movedAway = true;
            QFile file(folder);
            file.open(QIODevice::WriteOnly);
        }
    }
    ~UnwritableFolder()
    {
        if (m_unmount)
            run("umount", { m_folder });
        if (m_movedAway && QFile::remove(m_folder))
            QDir().rename(m_folder + ".moved", m_folder);
    }

    // Nothing of a copy's size can be written there.
    bool active() const
    {
        QFile probe(m_folder + "/probe.jpg");
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        const bool refused = probe.write(QByteArray(16384, 'x')) < 0 || !probe.flush();
        probe.remove();
        return refused;
    }

private:
    QString m_folder;
    bool m_unmount = false;
    bool m_movedAway = false;
};

// Every row of every table and every file below ./Data/Pictures.
QStringList snapshot()
{
    QStringList lines;
    for (const char* table : { "locomotive", "loc_model", "loc_seen", "loc_picture", "settings" }) {
        QSqlQuery query;
        query.exec(QString("SELECT * FROM %1 ORDER BY id").arg(table));
        while (query.next()) {
            QStringList values;
            for (int column = 0; column < query.record().count(); ++column)
                values.append(query.value(column).toString());
            lines.append(QString("%1: %2").arg(table, values.join('|')));
        }
    }
    QDirIterator files("Data/Pictures", QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        lines.append(QString("file %1 %2").arg(file).arg(files.fileInfo().size()));
    }
    return lines;
}

// What came and went since the snapshot before; empty when nothing did.
QString changesSince(const QStringList& before)
{
    const QStringList after = snapshot();
    QStringList lines;
    for (const QString& line : after)
        if (!before.contains(line))
            lines.append("+ " + line);
    for (const QString& line : before)
        if (!after.contains(line))
            lines.append("- " + line);
    return lines.join('\n');
}

// Overwrites the page header of the table's first page, as a bad block
// would: the file opens and the other tables read, this one does not.
// Spoils the first bytes of the table's root page and of its indexes' (a
// count may be answered from an index alone).
void damageTable(const QString& table)
{
    QList<qint64> pages;
    for (const QString& page :
        TestSupport::column(QString("SELECT rootpage FROM sqlite_master WHERE tbl_name = '%1'").arg(table)))
        pages.append(page.toLongLong());
    const qint64 pageSize = TestSupport::scalar("PRAGMA page_size").toInt();
    QVERIFY(!pages.isEmpty() && pageSize > 0);
    TestSupport::closeDatabase();
    QFile file(DatabaseFile);
    QVERIFY(file.open(QIODevice::ReadWrite));
    for (qint64 page : pages) {
        QVERIFY(page > 1);
        QVERIFY(file.seek((page - 1) * pageSize));
        QCOMPARE(file.write(QByteArray(8, char(0xff))), 8);
    }
    file.close();
    QVERIFY(Database::openDatabase());
    LocDataManager::instance()->reloadLocModels();
}

QStringList textsOf(QGraphicsScene* scene)
{
    QStringList texts;
    for (QGraphicsItem* item : scene->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            texts.append(text->toPlainText());
    return texts;
}

}

class tst_StorageFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeUnderFault_data();
    void writeUnderFault();
    void readsUnderLockYieldNothing_data();
    void readsUnderLockYieldNothing();
    void oneRefusedSettingKeepsAllFourOld();
    void settingsAtExitUnderAFault_data();
    void settingsAtExitUnderAFault();
    void readOnlyDatabaseStartsAndReportsItsSettings();
    void importIntoUnwritableFolder_data();
    void importIntoUnwritableFolder();
    void lockEndingAtTheQuestionKeepsDependants_data();
    void lockEndingAtTheQuestionKeepsDependants();
    void firstStartOnAFullDiskIsToldAndCompletedLater();
    void failedReadIsToldOnceAndWritesNothing_data();
    void failedReadIsToldOnceAndWritesNothing();
    void unreadSettingsAreNotOverwritten();

private:
    enum Fault { None, Locked, LockedBriefly, ReadOnly, DiskFull };
    using Step = void (tst_StorageFaults::*)();
    struct Write {
        const char* name;
        Step write;
        // The same write again once the lock has gone.
        Step retry;
        const char* boxTitle;
        // The picture copy is written before any row, so a full disk
        // refuses the copy first.
        bool copyFirst;
        // The write reads first (the group form counts the group's series),
        // and a lasting lock makes that read fail.
        bool readsFirst;
    };
    static const Write Writes[];

    void insertEntry();
    void updateEntry();
    void closeEntryForm();
    void importPicture();
    void deleteEntry();
    void insertGroup();
    void deleteGroup();
    void insertSeries();

    template <class Dialog> Dialog* keep(Dialog* dialog);
    void engage();
    void lift();
    void answerBoxes(int count);
    void choosePhoto(QWidget* pictureForm);
    void press(QWidget* dialog, const QString& text);
    QList<ModalAnswerer::Seen> failureBoxes() const;
    QList<ModalAnswerer::Seen> readFailureBoxes() const;
    void reopenReadOnly();

    std::unique_ptr<TempWorkDir> m_workDir;
    std::unique_ptr<DialogPrompt> m_prompt;
    std::unique_ptr<ModalAnswerer> m_answerer;
    std::vector<std::unique_ptr<QWidget>> m_dialogs;
    std::unique_ptr<LockHolder> m_lock;
    std::unique_ptr<ReadOnlyFile> m_readOnly;
    std::unique_ptr<UnwritableFolder> m_folder;
    std::unique_ptr<FullDisk> m_disk;
    Fault m_fault = None;
    LocseenForm* m_entryForm = nullptr;
    int m_groupId = 0;
    int m_seriesId = 0;
    int m_picturedEntry = 0;
    int m_plainEntry = 0;
};

const tst_StorageFaults::Write tst_StorageFaults::Writes[] = {
    { "entry insert", &tst_StorageFaults::insertEntry, &tst_StorageFaults::insertEntry, "DB-Insert", false, false },
    { "entry update", &tst_StorageFaults::updateEntry, &tst_StorageFaults::closeEntryForm, "DB-Update", false, false },
    { "picture import", &tst_StorageFaults::importPicture, &tst_StorageFaults::importPicture, "DB-Insert", true,
        false },
    { "entry deletion", &tst_StorageFaults::deleteEntry, &tst_StorageFaults::deleteEntry, "DB-Löschen", false, false },
    { "group insert", &tst_StorageFaults::insertGroup, &tst_StorageFaults::insertGroup, "DB-Insert", true, false },
    { "group deletion", &tst_StorageFaults::deleteGroup, &tst_StorageFaults::deleteGroup, "DB-Delete", false, true },
    { "series insert", &tst_StorageFaults::insertSeries, &tst_StorageFaults::insertSeries, "DB-Insert", false, false },
};

void tst_StorageFaults::init()
{
    m_workDir = std::make_unique<TempWorkDir>();
    // The collection must lie on the small disk from the start.
    if (QByteArray(QTest::currentDataTag()).startsWith("disk full"))
        m_disk = std::make_unique<FullDisk>("Data");
    TestSupport::installRuntimeFiles();
    TestSupport::openFreshDatabase();
    m_prompt = std::make_unique<DialogPrompt>();
    UserPrompt::install(m_prompt.get());
    // The settings are read at the start, as the main window reads them, and
    // not first when a fault is already in the way.
    ColorSetting::instance();
    m_answerer = std::make_unique<ModalAnswerer>();
    m_fault = None;

    using namespace CollectionFixture;
    const QString groupCopy = "./Data/Pictures/AuxFolder/elektro.jpg";
    TestSupport::writeImage(groupCopy, 90, 60);
    m_groupId = addGroup("Elektrolok", groupCopy);
    addGroup("Leer", groupCopy);
    m_seriesId = addSeries("Re 460", m_groupId);
    LocDataManager::instance()->reloadLocModels();
    m_picturedEntry = addEntry(m_seriesId, "460 001", "Bern", "Mit Bild", QDate(2011, 3, 7));
    m_plainEntry = addEntry(m_seriesId, "460 002", "Biel", "Ohne Bild", QDate(2012, 1, 5));
    const QString copy = "./Data/Pictures/Folder001/a.jpg";
    TestSupport::writeImage(copy, 90, 60);
    addPicture(m_picturedEntry, copy, "/fotos/a.jpg");
    TestSupport::writeImage("photos/neu.jpg", 120, 80);
}

void tst_StorageFaults::cleanup()
{
    m_dialogs.clear();
    m_answerer.reset();
    m_lock.reset();
    // The fault may still be in the way of the settings written at the end,
    // and no one is left to answer the box that tells it.
    RecordingPrompt teardown;
    UserPrompt::install(&teardown);
    TestSupport::closeDatabase();
    m_disk.reset();
    m_folder.reset();
    m_readOnly.reset();
    m_workDir.reset();
}

template <class Dialog> Dialog* tst_StorageFaults::keep(Dialog* dialog)
{
    m_dialogs.emplace_back(dialog);
    dialog->show();
    return dialog;
}

// The fault sets in just before the user's writing click; the read-only
// file is there from the start.
void tst_StorageFaults::engage()
{
    if (m_fault == Locked || m_fault == LockedBriefly) {
        m_lock = std::make_unique<LockHolder>();
        QVERIFY2(m_lock->lock(m_fault == LockedBriefly ? 300 : 0), "sqlite3 did not take the lock");
    }
    if (m_fault == DiskFull)
        m_disk->fill();
}

// The other program lets go, or room is made on the disk.
void tst_StorageFaults::lift()
{
    if (m_fault == Locked)
        m_lock->release();
    if (m_fault == DiskFull)
        m_disk->free();
}

// A confirmation is answered "Ja"; a box telling of a failed write ends the
// lock before its OK, so that the program goes on without it. The box of a
// failed read comes before the write and leaves the fault as it is.
void tst_StorageFaults::answerBoxes(int count)
{
    for (int i = 0; i < count; ++i)
        m_answerer->act([this](QWidget* box) {
            if (clickButton(box, "Ja") || (box->windowTitle() == ReadFailedTitle && clickButton(box, "OK")))
                return;
            lift();
            clickButton(box, "OK");
        });
}

void tst_StorageFaults::press(QWidget* dialog, const QString& text)
{
    QPushButton* button = FormControls::button(dialog, text);
    QVERIFY2(button && button->isEnabled(), qPrintable(text));
    button->click();
}

void tst_StorageFaults::choosePhoto(QWidget* pictureForm)
{
    m_answerer->chooseFile(QDir::current().absoluteFilePath("photos/neu.jpg"));
    press(pictureForm, "Bild auswählen");
}

QList<ModalAnswerer::Seen> tst_StorageFaults::failureBoxes() const
{
    QList<ModalAnswerer::Seen> boxes;
    for (const ModalAnswerer::Seen& seen : m_answerer->seen)
        if (seen.className == "QMessageBox" && !seen.buttons.contains("Ja") && seen.title != ReadFailedTitle)
            boxes.append(seen);
    return boxes;
}

QList<ModalAnswerer::Seen> tst_StorageFaults::readFailureBoxes() const
{
    QList<ModalAnswerer::Seen> boxes;
    for (const ModalAnswerer::Seen& seen : m_answerer->seen)
        if (seen.title == ReadFailedTitle)
            boxes.append(seen);
    return boxes;
}

void tst_StorageFaults::insertEntry()
{
    auto* form = keep(new LocseenForm(-1, m_seriesId, nullptr));
    typeText(buddyOf<QLineEdit>(form, "Nummer:"), "460 099");
    typeText(buddyOf<QLineEdit>(form, "Ort:"), "Olten");
    typeText(buddyOf<QTextEdit>(form, "Kommentar:"), "Neu");
    engage();
    answerBoxes(1);
    press(form, "Speichern");
}

void tst_StorageFaults::updateEntry()
{
    m_entryForm = keep(new LocseenForm(m_plainEntry, 0, nullptr));
    auto* place = buddyOf<QLineEdit>(m_entryForm, "Ort:");
    place->selectAll();
    typeText(place, "Thun");
    engage();
    answerBoxes(1);
    press(m_entryForm, "Speichern");
}

// Closing writes what is still pending.
void tst_StorageFaults::closeEntryForm()
{
    answerBoxes(1);
    press(m_entryForm, "Schliessen");
}

void tst_StorageFaults::importPicture()
{
    auto* form = keep(new LocPictureForm(m_plainEntry, nullptr));
    choosePhoto(form);
    engage();
    answerBoxes(1);
    press(form, "Bild speichern");
}

// The confirmation comes only when the entry could be read.
void tst_StorageFaults::deleteEntry()
{
    engage();
    answerBoxes(2);
    QString number;
    int seriesId = 0;
    LocDataManager::instance()->deleteLocseen(m_picturedEntry, number, seriesId);
}

// The group's picture is the first thing written.
void tst_StorageFaults::insertGroup()
{
    auto* form = keep(new LocGroupForm(nullptr, nullptr));
    // The group form's only line edit; its label has no buddy.
    typeText(form->findChild<QLineEdit*>(), "Dampflok");
    m_answerer->act([this](QWidget* pictureForm) {
        choosePhoto(pictureForm);
        engage();
        answerBoxes(1);
        press(pictureForm, "Bild speichern");
    });
    press(form, "Bild zuweisen");
    if (FormControls::button(form, "Speichern")->isEnabled())
        press(form, "Speichern");
}

void tst_StorageFaults::deleteGroup()
{
    auto* form = keep(new LocGroupForm(nullptr, nullptr));
    QVERIFY(FormControls::clickRow(FormControls::table(form), "Leer"));
    engage();
    answerBoxes(m_fault == Locked ? 3 : 2);
    press(form, "Gruppe entfernen");
}

void tst_StorageFaults::insertSeries()
{
    auto* form = keep(new LocModelForm(m_groupId, nullptr));
    typeText(buddyOf<QLineEdit>(form, "Name der neuen Baureihe:"), "Re 450");
    engage();
    answerBoxes(1);
    press(form, "Speichern");
}

void tst_StorageFaults::writeUnderFault_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("write");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QList<std::tuple<const char*, Fault, const char*>> faults
        = { { "locked", Locked, LockedText }, { "locked for 300 ms", LockedBriefly, "" },
              { "read-only", ReadOnly, ReadOnlyText }, { "disk full", DiskFull, FullText } };
    for (const auto& [faultName, fault, text] : faults)
        for (int write = 0; write < int(std::size(Writes)); ++write) {
            const bool copyRefused = fault == DiskFull && Writes[write].copyFirst;
            QTest::addRow("%s: %s", faultName, Writes[write].name)
                << int(fault) << write << QString(copyRefused ? CopyFailedTitle : Writes[write].boxTitle)
                << QString(copyRefused ? "" : text);
        }
}

// A lasting fault: the write's box with the driver's text and nothing
// written; once the lock has ended or room was made, the same write goes
// through. A brief lock is waited for, without a box.
void tst_StorageFaults::writeUnderFault()
{
    QFETCH(int, fault);
    QFETCH(int, write);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const Write& subject = Writes[write];
    if (fault == ReadOnly)
        reopenReadOnly();
    if (fault == DiskFull && !m_disk->mounted())
        QSKIP("no small disk can be mounted here");
    if (QTest::currentTestFailed())
        return;
    const QStringList before = snapshot();
    m_fault = Fault(fault);
    (this->*subject.write)();
    if (QTest::currentTestFailed())
        return;
    const QList<ModalAnswerer::Seen> boxes = failureBoxes();
    if (m_fault == LockedBriefly) {
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).title + ": " + boxes.value(0).text));
        QVERIFY2(snapshot() != before, "nothing was written once the lock had ended");
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, title);
    QVERIFY2(boxes.first().text.contains(text), qPrintable(boxes.first().text));
    const QList<ModalAnswerer::Seen> readBoxes = readFailureBoxes();
    QCOMPARE(readBoxes.size(), subject.readsFirst && m_fault == Locked ? 1 : 0);
    if (!readBoxes.isEmpty())
        QVERIFY2(readBoxes.first().text.contains(LockedText), qPrintable(readBoxes.first().text));
    const QString halfWritten = changesSince(before);
    QVERIFY2(halfWritten.isEmpty(), qPrintable("half written:\n" + halfWritten));
    if (m_fault == ReadOnly)
        return;

    m_fault = None;
    m_answerer = std::make_unique<ModalAnswerer>();
    (this->*subject.retry)();
    QVERIFY2(failureBoxes().isEmpty(), qPrintable(failureBoxes().value(0).text));
    QVERIFY2(snapshot() != before, "the write did not go through once the fault had gone");
}

// From here on the connection is one to a file that cannot be written, as
// at a start on such a file.
void tst_StorageFaults::reopenReadOnly()
{
    TestSupport::closeDatabase();
    m_readOnly = std::make_unique<ReadOnlyFile>(DatabaseFile);
    if (!m_readOnly->active())
        QSKIP("the database file cannot be made read-only here (no chattr, no bind mount)");
    QVERIFY(Startup::openStorage());
    LocDataManager::instance()->reloadLocModels();
}

void tst_StorageFaults::readsUnderLockYieldNothing_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("usually");
    QTest::addColumn<QString>("locked");
    QTest::newRow("count of entries") << "countLocseen"
                                      << "2"
                                      << "0";
    QTest::newRow("entries of a series") << "getLocseenOfModel"
                                         << "460 001,460 002"
                                         << "";
    QTest::newRow("number of an entry") << "getNummerOfLocseen"
                                        << "460 001"
                                        << "000";
    QTest::newRow("a setting") << "readSetting"
                               << "3"
                               << "0";
}

// Each read waits about the busy timeout for the lock, then gives up, and
// the user is told with the driver's text.
void tst_StorageFaults::readsUnderLockYieldNothing()
{
    QFETCH(QString, read);
    QFETCH(QString, usually);
    QFETCH(QString, locked);
    TestSupport::exec("UPDATE settings SET value = 3 WHERE name = 'BG_COLOR'");
    RecordingPrompt prompt;
    UserPrompt::install(&prompt);
    LocDataManager* data = LocDataManager::instance();
    const auto result = [&]() -> QString {
        if (read == "countLocseen")
            return QString::number(data->countLocseen());
        if (read == "getLocseenOfModel") {
            QList<QSqlRecord> entries;
            data->getLocseenOfModel(m_seriesId, QString(), entries);
            QStringList numbers;
            for (const QSqlRecord& entry : entries)
                numbers.append(entry.value("nummer").toString());
            return numbers.join(',');
        }
        if (read == "getNummerOfLocseen")
            return data->getNummerOfLocseen(m_picturedEntry);
        return QString::number(ColorSetting::readSetting("COLOR-SETTING", "BG_COLOR"));
    };
    QCOMPARE(result(), usually);

    m_fault = Locked;
    engage();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(result(), locked);
    QVERIFY2(clock.elapsed() >= 1000 && clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(prompt.messages.size(), 1);
    QCOMPARE(prompt.messages.first().kind, "inform");
    QCOMPARE(prompt.messages.first().title, ReadFailedTitle);
    QVERIFY2(prompt.messages.first().text.contains(LockedText), qPrintable(prompt.messages.first().text));
    QVERIFY(m_lock->release());
    QCOMPARE(result(), usually);
    QCOMPARE(prompt.messages.size(), 1);
}

// Written at exit: one row that the database refuses keeps the other three
// from being stored without it, and the user is told once.
void tst_StorageFaults::oneRefusedSettingKeepsAllFourOld()
{
    TestSupport::exec("CREATE TRIGGER keep_sort BEFORE UPDATE ON settings WHEN old.name = 'Sort' "
                      "BEGIN SELECT RAISE(ABORT, 'Sort refused'); END");
    ColorSetting* settings = ColorSetting::instance();
    settings->colorScheme().setBackgroundColor(Qt::black);
    settings->setQueryType("SingleOrMulti", 1);
    settings->setQueryType("Sort", 2);
    m_answerer->press("OK");

    ColorSetting::destroy();

    QVERIFY(m_answerer->waitUntilAnswered());
    QCOMPARE(m_answerer->seen.size(), 1);
    QCOMPARE(m_answerer->seen.first().title, QString(ReadFailedTitle));
    const QString told = m_answerer->seen.first().text;
    QVERIFY2(told.startsWith("Einstellungen nicht gespeichert: ") && told.contains("Sort refused"), qPrintable(told));
    QCOMPARE(TestSupport::scalar("SELECT group_concat(value, ',') FROM settings ORDER BY id").toString(),
        QString("0,0,0,0"));
}

void tst_StorageFaults::settingsAtExitUnderAFault_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("text");
    QTest::newRow("locked by another program") << int(Locked) << QString(LockedText);
    QTest::newRow("disk full") << int(DiskFull) << QString(FullText);
}

// The user is told once, with the driver's text, and the rows keep their
// old values. Under another program's lock only the first row waits out
// the busy timeout: the save ends with it.
void tst_StorageFaults::settingsAtExitUnderAFault()
{
    QFETCH(int, fault);
    QFETCH(QString, text);
    if (fault == DiskFull && !m_disk->mounted())
        QSKIP("no small disk can be mounted here");
    const QStringList before = snapshot();
    ColorSetting* settings = ColorSetting::instance();
    settings->colorScheme().setBackgroundColor(Qt::black);
    settings->setQueryType("Sort", 2);
    m_fault = Fault(fault);
    engage();
    m_answerer->press("OK");
    int updates = 0;
    {
        StatementWatch watch([&updates](const QString& sql) { updates += sql.startsWith("UPDATE settings"); });
        QVERIFY(watch.active());
        ColorSetting::destroy();
    }
    lift();

    QVERIFY(m_answerer->waitUntilAnswered());
    QCOMPARE(m_answerer->seen.size(), 1);
    QCOMPARE(m_answerer->seen.first().title, QString(ReadFailedTitle));
    const QString told = m_answerer->seen.first().text;
    QVERIFY2(told.startsWith("Einstellungen nicht gespeichert: ") && told.contains(text), qPrintable(told));
    if (m_fault == Locked)
        QCOMPARE(updates, 1);
    const QString written = changesSince(before);
    QVERIFY2(written.isEmpty(), qPrintable("written:\n" + written));
}

// The program starts on a file it cannot write, shows the groups it has,
// and at exit tells that it cannot store the settings.
void tst_StorageFaults::readOnlyDatabaseStartsAndReportsItsSettings()
{
    reopenReadOnly();
    if (QTest::currentTestFailed())
        return;
    auto window = std::make_unique<ApplWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->findChildren<PictureItem*>().size(), 2);
    QAction* black = FormControls::action(window.get(), "schwarz");
    QVERIFY(black);
    black->trigger();
    QCOMPARE(ColorSetting::instance()->colorScheme().background(), QColor(Qt::black));
    m_answerer->press("OK");

    window.reset();

    QVERIFY(m_answerer->waitUntilAnswered());
    QCOMPARE(m_answerer->seen.size(), 1);
    QCOMPARE(m_answerer->seen.first().title, QString(ReadFailedTitle));
    const QString told = m_answerer->seen.first().text;
    QVERIFY2(told.startsWith("Einstellungen nicht gespeichert: ") && told.contains(ReadOnlyText), qPrintable(told));
    QCOMPARE(ColorSetting::readSetting("COLOR-SETTING", "BG_COLOR"), 0);
}

void tst_StorageFaults::importIntoUnwritableFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("folder is a file") << "folder is a file";
}

// The picture form's box for a copy it could not write, and no row.
void tst_StorageFaults::importIntoUnwritableFolder()
{
    QFETCH(QString, kind);
    const QString folder = "./Data/Pictures/" + ColorSetting::instance()->folderStore().currentFolder();
    m_folder = std::make_unique<UnwritableFolder>(kind, folder);
    if (!m_folder->active())
        QSKIP(qPrintable(kind + " cannot be made here"));
    const QStringList before = snapshot();

    auto* form = keep(new LocPictureForm(m_plainEntry, nullptr));
    choosePhoto(form);
    answerBoxes(1);
    press(form, "Bild speichern");

    const QList<ModalAnswerer::Seen> boxes = failureBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QString(CopyFailedTitle));
    const QString halfWritten = changesSince(before);
    QVERIFY2(halfWritten.isEmpty(), qPrintable("half written:\n" + halfWritten));
}

// The first start in a folder on a full disk: the tables cannot be made,
// the user gets the database boxes and no window; once room was made, the
// next start makes the whole collection in the file the first one left.
void tst_StorageFaults::firstStartOnAFullDiskIsToldAndCompletedLater()
{
    TestSupport::closeDatabase();
    QVERIFY(QDir().mkdir("fresh"));
    m_disk = std::make_unique<FullDisk>(QDir::current().absoluteFilePath("fresh/Data"));
    if (!m_disk->mounted())
        QSKIP("no small disk can be mounted here");
    QDir::setCurrent("fresh");
    m_disk->fill();
    {
        ModalAnswerer answerer;
        answerer.press("OK").press("OK");
        CollectionLock lock;
        QVERIFY(!Startup::openCollection(lock));
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen.at(0).title, "Database Error");
        QVERIFY2(answerer.seen.at(0).text.contains(FullText), qPrintable(answerer.seen.at(0).text));
        QCOMPARE(answerer.seen.at(1).title, "Datenbankfehler Error");
    }
    TestSupport::closeDatabase();

    m_disk->free();
    ModalAnswerer answerer;
    CollectionLock lock;
    QVERIFY(Startup::openCollection(lock));

    QVERIFY(answerer.seen.isEmpty());
    QCOMPARE(TestSupport::column("SELECT sql FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                                 "AND name <> 'imported_photo' ORDER BY rowid"),
        Database::createStatements() + QStringList { Database::fleetStatement().replace("IF NOT EXISTS ", "") });
    QCOMPARE(TestSupport::column("SELECT name || '=' || value FROM settings ORDER BY id"),
        QStringList({ "BG_COLOR=0", "SingleOrMulti=0", "InclPictures=0", "Sort=0" }));
    for (const char* folder : { "Pictures/AuxFolder", "Pictures/Folder001", "Pictures/Folder002" })
        QVERIFY2(QFileInfo(QString("Data/") + folder).isDir(), folder);
}

QTEST_MAIN(tst_StorageFaults)
void tst_StorageFaults::lockEndingAtTheQuestionKeepsDependants_data()
{
    QTest::addColumn<bool>("group");
    QTest::newRow("group with a series") << true;
    QTest::newRow("series with entries") << false;
}

// Under the lock the count of dependants fails, which the user is told, and
// reads as none; the lock ends while the question is open, and the deletion
// itself still refuses.
void tst_StorageFaults::lockEndingAtTheQuestionKeepsDependants()
{
    QFETCH(bool, group);
    QDialog* form = group ? static_cast<QDialog*>(keep(new LocGroupForm(nullptr, nullptr)))
                          : static_cast<QDialog*>(keep(new LocModelForm(m_groupId, nullptr)));
    QVERIFY(FormControls::clickRow(FormControls::table(form), group ? "Elektrolok" : "Re 460"));
    m_fault = Locked;
    engage();
    m_answerer->press("OK");
    m_answerer->act([this](QWidget* box) {
        lift();
        clickButton(box, "Ja");
    });
    m_answerer->press("OK");
    press(form, group ? "Gruppe entfernen" : "Baureihe entfernen");
    QVERIFY(m_answerer->waitUntilAnswered());

    QCOMPARE(m_answerer->seen.first().title, QString(ReadFailedTitle));
    QCOMPARE(m_answerer->seen.last().title, QString("Daten vorhanden"));
    QCOMPARE(TestSupport::scalar(QString("SELECT COUNT(*) FROM locomotive WHERE id = %1").arg(m_groupId)).toInt(), 1);
    QCOMPARE(TestSupport::scalar(QString("SELECT COUNT(*) FROM loc_model WHERE id = %1").arg(m_seriesId)).toInt(), 1);
}

void tst_StorageFaults::failedReadIsToldOnceAndWritesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("driverText");
    QTest::newRow("damaged page of loc_seen") << "damaged page"
                                              << "malformed";
    QTest::newRow("loc_seen gone") << "missing table"
                                   << "no such table";
}

// The groups stand in their column and the statistics count what can be
// read; the user learns once that the entries could not be read, however
// often they are read again, and the file is not written.
void tst_StorageFaults::failedReadIsToldOnceAndWritesNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, driverText);
    if (damage == "damaged page")
        damageTable("loc_seen");
    else
        TestSupport::exec("ALTER TABLE loc_seen RENAME TO loc_seen_elsewhere");
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = TestSupport::readFile(DatabaseFile);
    m_answerer->press("OK");

    auto window = std::make_unique<ApplWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(m_answerer->waitUntilAnswered());
    LocDataManager* data = LocDataManager::instance();
    QCOMPARE(data->countLocseenOfModel(m_seriesId), 0);
    QList<QSqlRecord> entries;
    data->getLocseenOfModel(m_seriesId, QString(), entries);
    QVERIFY(entries.isEmpty());
    QGraphicsScene statistics;
    StartView::addStatistics(&statistics, QPoint(0, 0));
    QTest::qWait(200);

    QCOMPARE(m_answerer->seen.size(), 1);
    QCOMPARE(m_answerer->seen.first().title, QString(ReadFailedTitle));
    QVERIFY2(m_answerer->seen.first().text.contains(driverText), qPrintable(m_answerer->seen.first().text));
    QCOMPARE(window->findChildren<PictureItem*>().size(), 2);
    const QStringList texts = textsOf(&statistics);
    QVERIFY2(texts.contains("1 Baureihen in 2 Gruppen") && texts.contains("1 Bilder in 0 Einträgen"),
        qPrintable(texts.join('|')));
    QVERIFY(TestSupport::readFile(DatabaseFile) == before);
}

// Settings that could not be read at the start are not replaced by the
// defaults at the end.
void tst_StorageFaults::unreadSettingsAreNotOverwritten()
{
    ColorSetting::destroy();
    TestSupport::exec("UPDATE settings SET value = 3");
    RecordingPrompt prompt;
    UserPrompt::install(&prompt);
    TestSupport::exec("ALTER TABLE settings RENAME TO settings_elsewhere");
    ColorSetting::instance();
    TestSupport::exec("ALTER TABLE settings_elsewhere RENAME TO settings");

    ColorSetting::destroy();

    QCOMPARE(TestSupport::scalar("SELECT group_concat(value, ',') FROM settings ORDER BY id").toString(),
        QString("3,3,3,3"));
    QCOMPARE(prompt.messages.size(), 1);
    QCOMPARE(prompt.messages.first().title, QString(ReadFailedTitle));
}

#include "tst_StorageFaults.moc"
