#include "support/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using namespace ProgramRun;

namespace {

// A pseudo-terminal whose far end becomes the program's standard error.
class Terminal {
public:
    Terminal() { m_open = ::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) == 0; }
    ~Terminal()
    {
        if (m_open) {
            ::close(m_master);
            ::close(m_slave);
        }
    }
    bool isOpen() const { return m_open; }
    std::function<void()> asStandardError() const
    {
        const int slave = m_slave;
        return [slave] { ::dup2(slave, STDERR_FILENO); };
    }
    // What the program wrote, once it has ended.
    QByteArray written() const
    {
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        QByteArray bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_master, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        return bytes;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    bool m_open = false;
};

// A collection with copies to check, back up and show (their originals are
// elsewhere, so the check ends with status 1); and a list to import.
void makeCollection()
{
    TestSupport::openFreshDatabase();
    const int series = CollectionFixture::addSeries("BR 101", CollectionFixture::addGroup("Elektro"));
    for (int i = 1; i <= 30; ++i)
        CollectionFixture::addPicture(
            CollectionFixture::addEntry(series, QString::number(i), QDate(2020, 1, 1).addDays(i)), 750, 500);
    TestSupport::closeDatabase();
    QByteArray list = "Gruppe,Baureihe,Nummer,Ort,Datum,Kommentar\n";
    for (int i = 1; i <= 1200; ++i)
        list += "Diesel,V 200," + QByteArray::number(i) + ",Kiel,2021-06-01,\n";
    TestSupport::writeFile("liste.csv", list);
    QVERIFY(QDir().mkpath("sicherung"));
}

}

class tst_TerminalProgress : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onATerminal_data();
    void onATerminal();
    void intoAPipe_data();
    void intoAPipe();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

void tst_TerminalProgress::init()
{
    m_work = std::make_unique<TempWorkDir>();
    makeCollection();
}

void tst_TerminalProgress::cleanup()
{
    m_work.reset();
}

void tst_TerminalProgress::onATerminal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("last");
    QTest::newRow("import") << QStringList { "--import-csv", "liste.csv", "--apply" }
                            << "CSV-Import: 1200 von 1200 (100 %)";
    QTest::newRow("check") << QStringList { "--check" } << "Kopien prüfen: 30 von 30 (100 %)";
    // 1 series page, 30 number pages and the index.
    QTest::newRow("gallery") << QStringList { "--export-html", "galerie" } << "Galerie schreiben: 32 von 32 (100 %)";
    QTest::newRow("backup") << QStringList { "--backup", "sicherung" } << "Bilder sichern: 30 von 30 (100 %)";
}

// One line written over in place, cleared at the end; the report itself
// stays on standard output.
void tst_TerminalProgress::onATerminal()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, last);
    const Terminal terminal;
    QVERIFY(terminal.isOpen());

    const Run run = ravo(arguments, QDir::currentPath(), 60000, withoutDisplay(), terminal.asStandardError());
    QVERIFY2(run.status == 0 || run.status == 1, qPrintable(run.out + run.err));
    const QString shown = QString::fromUtf8(terminal.written());
    QVERIFY2(shown.startsWith("\r\x1b[K"), qPrintable(shown));
    QVERIFY2(shown.endsWith("\r\x1b[K" + last + "\r\x1b[K"), qPrintable(shown));
    QVERIFY2(!shown.contains('\n'), qPrintable(shown));
    QVERIFY(!run.out.isEmpty());
}

void tst_TerminalProgress::intoAPipe_data()
{
    onATerminal_data();
}

// Cron mails stay as short as before: nothing but the job's own words.
void tst_TerminalProgress::intoAPipe()
{
    QFETCH(QStringList, arguments);

    const Run run = ravo(arguments);
    QVERIFY2(run.status == 0 || run.status == 1, qPrintable(run.out + run.err));
    QCOMPARE(run.err, QString());
    QVERIFY(!run.out.contains(" von "));
}

QTEST_GUILESS_MAIN(tst_TerminalProgress)
#include "tst_TerminalProgress.moc"
