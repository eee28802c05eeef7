#include "CrashCollection.h"

#include "app/Startup.h"
#include "storage/CollectionLock.h"
#include "storage/Database.h"
#include "support/CollectionFixture.h"
#include "support/ModalAnswerer.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QSqlRecord>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs started together while a sweep goes on.
const int RunsAtOnce = 6;
const int RunTimeoutMs = 60000;

// What the user sees of the collection, by key ("entry 2", "pictures of
// 2", "group 1", "series 1", "settings"); copy names are left out, as they
// carry the moment they were made.
using State = QMap<QString, QString>;

struct Event {
    QString kind;
    QString detail;
};

struct CrashRun {
    ~CrashRun()
    {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }

    int killPoint = 0;
    QString dir;
    std::unique_ptr<QProcess> process;
    QString output;
    QString errors;
    QList<Event> events;
    bool killed = false;
    bool completed = false;

    // What a failed check shows: how the program ended, what it wrote to
    // its error output (a sanitizer's report, say), and then its steps;
    // the test log cuts long messages short.
    QString report() const
    {
        return QString("exit status %1, code %2\n%3\n%4")
            .arg(process->exitStatus() == QProcess::CrashExit ? "crash" : "normal")
            .arg(process->exitCode())
            .arg(errors, output);
    }
};

QList<QStringList> rows(const QString& sql)
{
    QList<QStringList> result;
    QSqlQuery query;
    query.exec(sql);
    while (query.next()) {
        QStringList row;
        for (int column = 0; column < query.record().count(); ++column)
            row.append(query.value(column).toString());
        result.append(row);
    }
    return result;
}

void addKeyed(State& state, const QString& key, const QString& sql)
{
    for (const QStringList& row : rows(sql))
        state.insert(key.arg(row.first()), row.mid(1).join('|'));
}

State readState()
{
    State state;
    addKeyed(state, "entry %1", "SELECT id, nummer, ort, kommentar, locseendate FROM loc_seen");
    addKeyed(state, "pictures of %1",
        "SELECT locpictureid, COUNT(*) FROM loc_picture WHERE locpictureid > 0 GROUP BY locpictureid");
    addKeyed(state, "group %1", "SELECT id, name FROM locomotive");
    addKeyed(state, "series %1", "SELECT id, modelname, locid FROM loc_model");
    QStringList settings;
    for (const QStringList& row : rows("SELECT category, name, value FROM settings ORDER BY id"))
        settings.append(row.join('/'));
    state.insert("settings", settings.join(' '));
    return state;
}

// Every copy a row names, as a path below the working directory.
QStringList namedCopies()
{
    QStringList copies;
    for (const QStringList& row :
        rows("SELECT pictAuxPath FROM loc_picture") + rows("SELECT pictPath FROM locomotive WHERE pictPath <> ''"))
        copies.append(QDir::cleanPath(row.first()));
    return copies;
}

bool isCompleteJpeg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return bytes.startsWith("\xFF\xD8") && bytes.endsWith("\xFF\xD9");
}

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
            continue;
        }
        // The photo's date becomes the entry's date at an import.
        QFile::copy(path, target);
        QFile copy(target);
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(it.fileInfo().lastModified(), QFileDevice::FileModificationTime);
    }
}

// The program's own opening of a collection, as the start after the crash
// makes it: the lock of the killed program is taken over, the folders and
// tables are completed, a hot journal is rolled back.
class FreshStart {
public:
    explicit FreshStart(const QString& dir)
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(dir);
        UserPrompt::install(&m_prompt);
        m_answerer.press("OK");
        m_lock = std::make_unique<CollectionLock>();
        m_opened = Startup::openCollection(*m_lock);
        if (!m_opened)
            m_failure = m_prompt.messages.isEmpty()
                ? QString("no message")
                : m_prompt.messages.first().title + ": " + m_prompt.messages.first().text;
    }
    ~FreshStart()
    {
        TestSupport::closeDatabase();
        m_lock.reset();
        QDir::setCurrent(m_previous);
    }
    bool opened() const { return m_opened; }
    QString failure() const { return m_failure; }

private:
    QString m_previous;
    RecordingPrompt m_prompt;
    ModalAnswerer m_answerer;
    // Made in the collection's folder, once that is the working directory.
    std::unique_ptr<CollectionLock> m_lock;
    bool m_opened = false;
    QString m_failure;
};

std::unique_ptr<CrashRun> startRun(const QString& collection, const QString& action, int killPoint)
{
    auto run = std::make_unique<CrashRun>();
    run->killPoint = killPoint;
    run->dir = QDir::current().absoluteFilePath(QString("%1-%2").arg(action).arg(killPoint));
    copyTree(collection, run->dir);
    run->process = std::make_unique<QProcess>();
    run->process->setWorkingDirectory(run->dir);
    run->process->setStandardErrorFile(run->dir + "/stderr.txt");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    run->process->setProcessEnvironment(environment);
    run->process->start(RAVO_CRASHTEST, { action, QString::number(killPoint) });
    return run;
}

void finishRun(CrashRun& run)
{
    if (!run.process->waitForFinished(RunTimeoutMs)) {
        run.process->kill();
        run.process->waitForFinished();
    }
    run.output = QString::fromUtf8(run.process->readAllStandardOutput());
    QFile errors(run.dir + "/stderr.txt");
    if (errors.open(QIODevice::ReadOnly))
        run.errors = QString::fromUtf8(errors.readAll());
    run.killed = run.process->exitStatus() == QProcess::CrashExit;
    const QStringList lines = run.output.split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList parts = line.split(' ');
        if (parts.size() >= 3 && parts.first() == "S")
            run.events.append({ parts.at(2), parts.mid(3).join(' ') });
    }
    run.completed
        = !run.killed && run.process->exitCode() == 0 && !lines.isEmpty() && lines.last().startsWith("completed ");
}

std::unique_ptr<CrashRun> runToEnd(const QString& collection, const QString& action)
{
    auto run = startRun(collection, action, 0);
    finishRun(*run);
    return run;
}

QString lastEvent(const CrashRun& run)
{
    return run.events.isEmpty() ? QString("nothing") : run.events.last().kind + " " + run.events.last().detail;
}

QString parentOf(const QString& path)
{
    return path.left(qMax(0, path.lastIndexOf('/')));
}

// The paths an event changes, each with what must be synced to make the
// change durable: a file's content with the file, a name with its folder.
QList<QPair<QString, QString>> changesOf(const Event& event)
{
    if (event.kind == "write" || event.kind == "truncate")
        return { { event.detail, event.detail } };
    if (event.kind == "create" || event.kind == "unlink" || event.kind == "mkdir" || event.kind == "rmdir")
        return { { event.detail, parentOf(event.detail) } };
    if (event.kind == "rename" || event.kind == "link") {
        const QStringList ends = event.detail.split(" -> ");
        QList<QPair<QString, QString>> changes { { ends.last(), parentOf(ends.last()) } };
        if (event.kind == "rename")
            changes.append({ ends.first(), parentOf(ends.first()) });
        return changes;
    }
    return {};
}

// Changes of the matching paths made before step `until` and not synced
// before it: a power cut at `until` could lose them.
QStringList unsyncedBefore(const QList<Event>& events, int until, const std::function<bool(const QString&)>& matches)
{
    QStringList unsynced;
    for (int i = 0; i < until; ++i)
        for (const auto& [path, syncTarget] : changesOf(events.at(i))) {
            if (!matches(path))
                continue;
            bool synced = false;
            for (int j = i + 1; j < until && !synced; ++j)
                synced = events.at(j).kind == "sync" && events.at(j).detail == syncTarget;
            if (!synced)
                unsynced.append(QString("%1 %2 (no sync of %3 follows)").arg(events.at(i).kind, path, syncTarget));
        }
    return unsynced;
}

int indexOf(const QList<Event>& events, const std::function<bool(const Event&)>& matches)
{
    for (int i = 0; i < events.size(); ++i)
        if (matches(events.at(i)))
            return i;
    return -1;
}

// A row may name a copy only once the copy is on disk for good.
QStringList copyDurableBeforeNamed(const QList<Event>& events, const QString& copy)
{
    const int named = indexOf(events, [&](const Event& e) { return e.kind == "sql" && e.detail.contains(copy); });
    if (named < 0)
        return { QString("no statement names %1").arg(copy) };
    QStringList names { copy };
    for (int i = 0; i < named; ++i)
        if (const Event& e = events.at(i); (e.kind == "rename" || e.kind == "link") && e.detail.endsWith(" -> " + copy))
            names.append(e.detail.split(" -> ").first());
    const int made = indexOf(events, [&](const Event& e) {
        return !changesOf(e).isEmpty() && e.kind != "unlink" && names.contains(changesOf(e).first().first);
    });
    if (made < 0 || made > named)
        return { QString("\"%1\" names %2 before the copy exists").arg(events.at(named).detail, copy) };
    QStringList problems;
    for (const QString& change :
        unsyncedBefore(events, named, [&](const QString& path) { return names.contains(path); }))
        problems.append(QString("%1 before \"%2\"").arg(change, events.at(named).detail));
    return problems;
}

// A copy may go only once the deletion of its row is on disk for good.
QStringList commitDurableBeforeRemoval(const QList<Event>& events, const QString& copy)
{
    const int removed = indexOf(events, [&](const Event& e) { return e.kind == "unlink" && e.detail == copy; });
    if (removed < 0)
        return {};
    QStringList problems;
    for (const QString& change :
        unsyncedBefore(events, removed, [](const QString& path) { return path.startsWith("Data/ravobas.dat"); }))
        problems.append(QString("%1 before the removal of %2").arg(change, copy));
    return problems;
}

// What a power cut (which, unlike SIGKILL, loses what was not synced)
// could break, read from the order of the steps of a whole run.
QStringList orderProblems(const QList<Event>& events, const QStringList& before, const QStringList& after)
{
    QStringList problems;
    for (const QString& copy : after)
        if (!before.contains(copy))
            problems += copyDurableBeforeNamed(events, copy);
    for (const QString& copy : before)
        if (!after.contains(copy))
            problems += commitDurableBeforeRemoval(events, copy);
    return problems;
}

// An entry with its pictures goes as a whole or stays as a whole.
QStringList halfDeleted(const State& before, const State& after, const State& now)
{
    QStringList problems;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!it.key().startsWith("pictures of "))
            continue;
        const QString entry = "entry " + it.key().mid(QString("pictures of ").size());
        if (!now.contains(entry))
            problems.append(QString("%1 pictures of the vanished %2 are left").arg(it.value(), entry));
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString pictures = "pictures of " + it.key().mid(QString("entry ").size());
        if (it.key().startsWith("entry ") && !after.contains(it.key()) && now.contains(it.key())
            && now.value(pictures) != before.value(pictures))
            problems.append(QString("%1 stays with %2 of its %3 pictures")
                                .arg(it.key(), now.value(pictures, "0"), before.value(pictures)));
    }
    return problems;
}

QStringList notOldNorNew(const State& before, const State& after, const State& now)
{
    QSet<QString> keys;
    for (const State* state : { &before, &after, &now })
        for (auto it = state->cbegin(); it != state->cend(); ++it)
            keys.insert(it.key());
    QStringList problems;
    for (const QString& key : keys) {
        const QString value = now.value(key, "(none)");
        if (value != before.value(key, "(none)") && value != after.value(key, "(none)"))
            problems.append(QString("%1 is \"%2\": neither \"%3\" as before nor \"%4\" as after")
                                .arg(key, value, before.value(key, "(none)"), after.value(key, "(none)")));
    }
    return problems;
}

QStringList problemsAfterKill(const QString& dir, const State& before, const State& after)
{
    FreshStart start(dir);
    if (!start.opened())
        return { "the collection no longer opens: " + start.failure() };
    QStringList problems;
    const QString integrity = TestSupport::scalar("PRAGMA integrity_check").toString();
    if (integrity != "ok")
        problems.append("integrity_check: " + integrity);
    for (const QString& copy : namedCopies())
        if (!isCompleteJpeg(copy))
            problems.append(QString("a row names %1, which is missing or incomplete").arg(copy));
    const State now = readState();
    return problems + halfDeleted(before, after, now) + notOldNorNew(before, after, now);
}

const QStringList DataLayout
    = { "Data", "Data/Pictures", "Data/Pictures/AuxFolder", "Data/Pictures/Folder001", "Data/Pictures/Folder002" };

QStringList missingFolders()
{
    QStringList missing;
    for (const QString& folder : DataLayout)
        if (!QFileInfo(folder).isDir())
            missing.append(folder);
    return missing;
}

// The start after a first start that was cut short finds the collection a
// whole first start makes: every folder, the five tables as they are
// created, the default settings and nothing else.
QStringList problemsAfterFirstStartKill(const QString& dir, const State& whole)
{
    FreshStart start(dir);
    if (!start.opened())
        return { "the collection does not open: " + start.failure() };
    QStringList problems;
    const QString integrity = TestSupport::scalar("PRAGMA integrity_check").toString();
    if (integrity != "ok")
        problems.append("integrity_check: " + integrity);
    for (const QString& folder : missingFolders())
        problems.append("missing folder " + folder);
    const QStringList tables = TestSupport::column("SELECT sql FROM sqlite_master WHERE type = 'table' AND name <> "
                                                   "'sqlite_sequence' AND name <> 'imported_photo' ORDER BY rowid");
    // SQLite keeps the fleet table's text without its IF NOT EXISTS.
    const QString fleet = Database::fleetStatement().replace("IF NOT EXISTS ", "");
    if (tables != Database::createStatements() + QStringList { fleet })
        problems.append("tables: " + tables.join(" / "));
    if (TestSupport::scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'imported_photo'").toInt() != 1)
        problems.append("no table imported_photo");
    const State now = readState();
    if (now != whole)
        problems += notOldNorNew(whole, whole, now);
    return problems;
}

}

class tst_CrashConsistency : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyKillPointLeavesAConsistentCollection_data();
    void everyKillPointLeavesAConsistentCollection();
    void everyKillPointOfAFirstStartLeavesAWholeCollection();

private:
    using Check = std::function<QStringList(const QString& dir)>;
    void writeCollection();
    void sweep(const QString& collection, const QString& action, const Check& check, int steps);

    std::unique_ptr<TempWorkDir> m_collection;
    // A working directory as the program is first started in: no ./Data.
    std::unique_ptr<TempWorkDir> m_untouched;
    std::unique_ptr<TempWorkDir> m_workDir;
    State m_before;
    QStringList m_beforeCopies;
};

void tst_CrashConsistency::initTestCase()
{
    QVERIFY2(QFile::exists(RAVO_CRASHTEST), RAVO_CRASHTEST);
    m_collection = std::make_unique<TempWorkDir>();
    TestSupport::installRuntimeFiles();
    TestSupport::openFreshDatabase();
    writeCollection();
    m_before = readState();
    m_beforeCopies = namedCopies();
    TestSupport::closeDatabase();
    m_untouched = std::make_unique<TempWorkDir>();
    TestSupport::installRuntimeFiles();
}

void tst_CrashConsistency::init()
{
    m_workDir = std::make_unique<TempWorkDir>();
}

void tst_CrashConsistency::cleanup()
{
    m_workDir.reset();
}

void tst_CrashConsistency::writeCollection()
{
    using namespace CollectionFixture;
    const auto copy = [](const QString& name) {
        const QString path = "./Data/Pictures/" + name;
        TestSupport::writeImage(path, 90, 60);
        return path;
    };
    const int group = addGroup(CrashCollection::GroupWithSeries, copy("AuxFolder/elektro.jpg"));
    addGroup(CrashCollection::EmptyGroup, copy("AuxFolder/leer.jpg"));
    QCOMPARE(addSeries("Re 460", group), CrashCollection::SeriesId);
    QCOMPARE(addEntry(CrashCollection::SeriesId, "460 001", "Bern", "Zwei Bilder", QDate(2011, 3, 7)),
        CrashCollection::TwoPictureEntry);
    QCOMPARE(addEntry(CrashCollection::SeriesId, "460 002", "Biel", "Ein Bild", QDate(2012, 1, 5)),
        CrashCollection::OnePictureEntry);
    QCOMPARE(addEntry(CrashCollection::SeriesId, "460 003", "Chur", "Ohne Bild", QDate(2013, 6, 1)),
        CrashCollection::PlainEntry);
    addPicture(CrashCollection::TwoPictureEntry, copy("Folder001/a.jpg"), "/fotos/a.jpg");
    addPicture(CrashCollection::TwoPictureEntry, copy("Folder002/b.jpg"), "/fotos/b.jpg");
    addPicture(CrashCollection::OnePictureEntry, copy("Folder001/c.jpg"), "/fotos/c.jpg");
    TestSupport::writeImage(CrashCollection::Photo, 120, 80);
    QFile photo(CrashCollection::Photo);
    QVERIFY(photo.open(QIODevice::ReadWrite));
    QVERIFY(photo.setFileTime(QDateTime(QDate(2010, 5, 3), QTime(12, 0)), QFileDevice::FileModificationTime));
}

void tst_CrashConsistency::everyKillPointLeavesAConsistentCollection_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("picture import") << "import";
    QTest::newRow("entry insert") << "insert";
    QTest::newRow("entry update") << "update";
    QTest::newRow("picture removal") << "remove-picture";
    QTest::newRow("entry deletion") << "delete-entry";
    QTest::newRow("group insert") << "add-group";
    QTest::newRow("group deletion") << "delete-group";
    QTest::newRow("settings at exit") << "settings";
}

// One whole run counts the steps and gives the state after the action;
// then the action is killed at every one of them. SIGKILL keeps what was
// written but not synced; what a power cut would lose is judged from the
// order of the whole run's steps.
void tst_CrashConsistency::everyKillPointLeavesAConsistentCollection()
{
    QFETCH(QString, action);
    const auto whole = runToEnd(m_collection->path(), action);
    QVERIFY2(whole->completed, qPrintable(whole->report()));
    State after;
    QStringList afterCopies;
    {
        FreshStart start(whole->dir);
        QVERIFY(start.opened());
        after = readState();
        afterCopies = namedCopies();
    }
    QVERIFY2(after != m_before, "the action changed nothing");
    sweep(
        m_collection->path(), action, [&](const QString& dir) { return problemsAfterKill(dir, m_before, after); },
        whole->events.size());
    if (QTest::currentTestFailed())
        return;
    qInfo("%s: %lld kill points swept", qPrintable(action), qlonglong(whole->events.size()));
    const QStringList order = orderProblems(whole->events, m_beforeCopies, afterCopies);
    QVERIFY2(order.isEmpty(), qPrintable("a power cut could break this order:\n" + order.join('\n')));
}

// Every step of a first start, from the first folder to the settings
// written at its end: a power cut or a kill anywhere leaves what the next
// start completes into the collection a whole first start makes.
void tst_CrashConsistency::everyKillPointOfAFirstStartLeavesAWholeCollection()
{
    const auto whole = runToEnd(m_untouched->path(), "first-start");
    QVERIFY2(whole->completed, qPrintable(whole->report()));
    State made;
    {
        FreshStart start(whole->dir);
        QVERIFY(start.opened());
        made = readState();
    }
    QCOMPARE(made.value("settings"),
        QString("COLOR-SETTING/BG_COLOR/0 QUERY-Type/SingleOrMulti/0 QUERY-Type/InclPictures/0 QUERY-Type/Sort/0"));
    QCOMPARE(made.size(), 1);
    const int creation = indexOf(whole->events, [](const Event& e) { return e.detail.startsWith("CREATE TABLE"); });
    QVERIFY2(creation >= 0, "no table was created");
    sweep(
        m_untouched->path(), "first-start", [&](const QString& dir) { return problemsAfterFirstStartKill(dir, made); },
        whole->events.size());
    if (QTest::currentTestFailed())
        return;
    qInfo("first-start: %lld kill points swept", qlonglong(whole->events.size()));
}

// Kill points 1 to steps must each kill the action; steps + 1 lets it end.
void tst_CrashConsistency::sweep(const QString& collection, const QString& action, const Check& check, int steps)
{
    for (int first = 1; first <= steps + 1; first += RunsAtOnce) {
        std::vector<std::unique_ptr<CrashRun>> wave;
        for (int point = first; point < first + RunsAtOnce && point <= steps + 1; ++point)
            wave.push_back(startRun(collection, action, point));
        for (const auto& run : wave) {
            finishRun(*run);
            const QString where = QString("kill point %1 (%2)").arg(run->killPoint).arg(lastEvent(*run));
            if (run->killPoint > steps) {
                QVERIFY2(run->completed, qPrintable("not ended at " + where + "\n" + run->report()));
                continue;
            }
            QVERIFY2(run->killed && run->events.size() == run->killPoint,
                qPrintable("not killed at " + where + "\n" + run->report()));
            const QStringList problems = check(run->dir);
            QVERIFY2(problems.isEmpty(), qPrintable("after " + where + ":\n" + problems.join('\n')));
            QDir(run->dir).removeRecursively();
        }
    }
}

QTEST_MAIN(tst_CrashConsistency)
#include "tst_CrashConsistency.moc"
