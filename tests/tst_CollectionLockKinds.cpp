/*
 * Puts another computer's lock, or something that is no file, at the lock's path and checks when
 * the collection may be opened. This is tried from two sides: Startup::openCollection in the
 * test's own process, with a prompt object in place of the user, and the real program started for
 * jobs that write. The lock has to be in place before either is called, and the prompt's answer
 * set before openCollection, which asks at once. Afterwards the lock is compared with its earlier
 * state, because a refused opening must leave it untouched.
 */
#include "app/Startup.h"
#include "storage/CollectionLock.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogPrompt.h"

#include <QMessageBox>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using ProgramRun::ravo;
using ProgramRun::Run;

namespace {

const QString LockPath = "Data/" + CollectionLock::fileName();
const QString OtherHost = "lokpc-keller";
// Three lines: a number, the program's name and the host that holds the lock. It is built from
// OtherHost, which must stay above it, since objects of one file are initialised in the order they
// are written.
const QByteArray OtherHostsLock = "4242\nravo-app\n" + OtherHost.toUtf8() + "\n";

void prepareCollection()
{
    // Makes the collection on disk and lets go of it, so that the later opening meets no
    // connection of the test's own.
    TestSupport::openFreshDatabase();
    TestSupport::closeDatabase();
}

// What stands at the lock's name: its kind and, for a file, its bytes.
QString describe(const QString& path)
{
    struct stat status;
    // lstat looks at the name itself: with stat a link would pass for its target, and a link to
    // nothing for missing.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return "missing";
    if (S_ISLNK(status.st_mode))
        return "link to " + QFileInfo(path).symLinkTarget();
    if (S_ISDIR(status.st_mode))
        return "folder";
    // Has to be answered before readFile, which would block on a pipe that nobody writes to.
    if (S_ISFIFO(status.st_mode))
        return "pipe";
    return "file " + QString::fromUtf8(TestSupport::readFile(path));
}

QString absoluteLockPath()
{
    return QDir::current().absoluteFilePath(LockPath);
}

}

class tst_CollectionLockKinds : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lockThatIsNoFileKeepsTheCollectionClosed_data();
    void lockThatIsNoFileKeepsTheCollectionClosed();
    void otherHostsLockIsTakenOverOnlyOnYes_data();
    void otherHostsLockIsTakenOverOnlyOnYes();
    void otherHostsLockStillHeldIsNotTakenOver();
    void takeOverIsAskedInAWarningBox();
    void jobsThatWriteNameTheOtherHost();

private:
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<RecordingPrompt> m_prompt;
};

void tst_CollectionLockKinds::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    m_prompt = std::make_unique<RecordingPrompt>();
    UserPrompt::install(m_prompt.get());
    prepareCollection();
}

void tst_CollectionLockKinds::cleanup()
{
    // takeOverIsAskedInAWarningBox installs a prompt that lives on its stack; the recording one
    // takes its place again before anything is closed.
    UserPrompt::install(m_prompt.get());
    TestSupport::closeDatabase();
    m_prompt.reset();
    m_dir.reset();
}

void tst_CollectionLockKinds::lockThatIsNoFileKeepsTheCollectionClosed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a link to a lock file") << "link";
    QTest::newRow("a link to nothing") << "dangling link";
}

// Neither the window nor a job that writes opens the collection; both name
// the path, and what is there stays as it was. A pipe would be waited on
// for ever if it were read.
void tst_CollectionLockKinds::lockThatIsNoFileKeepsTheCollectionClosed()
{
    QFETCH(QString, kind);
    if (kind == "folder")
        QVERIFY(QDir().mkdir(LockPath));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(LockPath).constData(), 0644), 0);
    else {
        // The two link rows differ only in whether the target exists.
        if (kind == "link")
            TestSupport::writeFile("elsewhere.lock", "2147483646\nravo-app\n" + QSysInfo::machineHostName().toUtf8());
        // The target is absolute because a relative one would be looked up from Data, where the
        // link lies, and not from the work folder.
        QVERIFY(QFile::link(QDir::current().absoluteFilePath("elsewhere.lock"), LockPath));
    }
    const QString before = describe(LockPath);

    const Run repair = ravo({ "--repair" }, QDir::currentPath(), 20000);
    QCOMPARE(repair.status, 1);
    QVERIFY2(repair.err.contains(absoluteLockPath() + " ist keine gewöhnliche Datei"), qPrintable(repair.err));

    CollectionLock lock;
    QVERIFY(!Startup::openCollection(lock));
    QVERIFY(!lock.isLocked());
    QCOMPARE(m_prompt->messages.size(), 1);
    QCOMPARE(m_prompt->messages.first().kind, QString("warn"));
    QCOMPARE(m_prompt->messages.first().title, QString("Sperre ungültig"));
    QVERIFY2(m_prompt->messages.first().text.startsWith(absoluteLockPath() + " ist keine gewöhnliche Datei"),
        qPrintable(m_prompt->messages.first().text));
    // For a link this compares the target's path, so a link replaced by a real lock file would
    // show.
    QCOMPARE(describe(LockPath), before);
}

void tst_CollectionLockKinds::otherHostsLockIsTakenOverOnlyOnYes_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Ja") << true;
    QTest::newRow("Nein") << false;
}

// The program on the other computer cannot be seen from here: the user is
// asked, by that computer's name.
void tst_CollectionLockKinds::otherHostsLockIsTakenOverOnlyOnYes()
{
    QFETCH(bool, yes);
    TestSupport::writeFile(LockPath, OtherHostsLock);
    m_prompt->answer = yes;

    CollectionLock lock;
    QCOMPARE(Startup::openCollection(lock), yes);

    QCOMPARE(m_prompt->messages.size(), 1);
    QCOMPARE(m_prompt->messages.first().kind, QString("confirm"));
    QCOMPARE(m_prompt->messages.first().title, QString("Auf einem anderen Rechner geöffnet"));
    const QString text = m_prompt->messages.first().text;
    QVERIFY2(text.contains(QDir::current().absoluteFilePath("Data")) && text.contains(OtherHost), qPrintable(text));
    QCOMPARE(lock.isLocked(), yes);
    if (yes) {
        QVERIFY(TestSupport::readFile(LockPath).contains(QSysInfo::machineHostName().toUtf8()));
        QVERIFY(!TestSupport::readFile(LockPath).contains(OtherHost.toUtf8()));
    } else {
        QCOMPARE(TestSupport::readFile(LockPath), OtherHostsLock);
    }
}

// On a network share the other computer's program holds the file's native
// lock while it runs; then "Ja" takes nothing.
void tst_CollectionLockKinds::otherHostsLockStillHeldIsNotTakenOver()
{
    TestSupport::writeFile(LockPath, OtherHostsLock);
    // flock belongs to the open file description, so this descriptor conflicts with another open
    // of the same file even within one process, and the test can play the other computer.
    const int fd = ::open(QFile::encodeName(LockPath).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    m_prompt->answer = true;

    CollectionLock lock;
    // The result is kept and the descriptor closed before the checks, because a failed check
    // returns at once.
    const bool opened = Startup::openCollection(lock);
    ::close(fd);

    QVERIFY(!opened);
    QCOMPARE(m_prompt->messages.size(), 2);
    QCOMPARE(m_prompt->messages.at(0).kind, QString("confirm"));
    QCOMPARE(m_prompt->messages.at(1).title, QString("Bereits geöffnet"));
    QCOMPARE(TestSupport::readFile(LockPath), OtherHostsLock);
}

// The program's own question box: a warning with "Ja" and "Nein" only.
void tst_CollectionLockKinds::takeOverIsAskedInAWarningBox()
{
    TestSupport::writeFile(LockPath, OtherHostsLock);
    DialogPrompt dialogs;
    UserPrompt::install(&dialogs);
    ModalAnswerer answerer;
    // Stays NoIcon if the box is not a QMessageBox, and the comparison below then fails.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Registered beforehand, since openCollection does not return until the modal box is answered.
    answerer.act([&icon](QWidget* box) {
        if (auto* messageBox = qobject_cast<QMessageBox*>(box))
            icon = messageBox->icon();
        clickButton(box, "Nein");
    });

    CollectionLock lock;
    QVERIFY(!Startup::openCollection(lock));

    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().buttons, QStringList({ "Ja", "Nein" }));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(TestSupport::readFile(LockPath), OtherHostsLock);
}

void tst_CollectionLockKinds::jobsThatWriteNameTheOtherHost()
{
    TestSupport::writeFile(LockPath, OtherHostsLock);
    for (const QStringList& arguments :
        { QStringList { "--repair" }, QStringList { "--relink", "originals", "neu", "--apply" } }) {
        // These runs end with status 1 and name the host on the error channel. The first leaves
        // the lock as it is, so the second meets the same one.
        const Run run = ravo(arguments);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("auf dem Rechner " + OtherHost + " geöffnet"), qPrintable(run.err));
    }
    QCOMPARE(TestSupport::readFile(LockPath), OtherHostsLock);
}

// The message box needs a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(tst_CollectionLockKinds)
#include "tst_CollectionLockKinds.moc"
