/*
 * Checks which numbered folder PictureFolderStore picks for new copies, and when it makes further
 * folders. Most tests fill folders below Data/Pictures with empty files, construct a store and
 * compare currentFolder() and the folder list with the expected ones. The store chooses when it is
 * constructed and again at each tenth pictureStored(true), so folders must be filled before
 * construction, and a copy must be written before it is reported. Root is relative: whatever is
 * the current directory decides which tree is used.
 */
#include "app/Startup.h"
#include "pictures/PictureFolderStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

class tst_PictureFolderStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderCapacity_data();
    void folderCapacity();
    void folderName_data();
    void folderName();
    void choice_data();
    void choice();
    void choiceIsMadeAtConstruction_data();
    void choiceIsMadeAtConstruction();
    void everyTenthStoreChoosesAgain();
    void grownFoldersAreFilledNext();
    void thousandthFolderIsNotPadded();
    void failedWritesNeverChoose();
    void groupCopiesBeforeTheFirstNeedCount_data();
    void groupCopiesBeforeTheFirstNeedCount();
    void noNumberedFolder_data();
    void noNumberedFolder();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

namespace {

const QString Root = "Data/Pictures";

// Adds `count` plain files to a folder below the picture root.
void addFiles(const QString& folder, int count)
{
    // The path is encoded once and the files are made with plain POSIX calls, because one test
    // needs 199801 of them. The folder must exist already, since open() does not create it.
    const QByteArray dir = QFile::encodeName(Root + "/" + folder + "/");
    // Names go on from the number of visible files: with 0.jpg to 2.jpg present, the next is
    // 3.jpg. This needs names without gaps. After deleting 0.jpg the count would point at an
    // existing name, and O_CREAT would open that file instead of adding one.
    const int first = int(QDir(Root + "/" + folder).entryList(QDir::Files).size());
    for (int i = first; i < first + count; ++i) {
        const int fd = ::open((dir + QByteArray::number(i) + ".jpg").constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
}

// One copy written into the current folder, as the picture form does.
void storeCopies(PictureFolderStore& store, int count)
{
    for (int i = 0; i < count; ++i) {
        // The folder is asked for anew for each copy, because the choice may change in the middle
        // of a run. The file has to exist before pictureStored(), as the tenth call counts the
        // folders.
        addFiles(store.currentFolder(), 1);
        store.pictureStored(true);
    }
}

QStringList folders()
{
    return QDir(Root).entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name);
}

}

void tst_PictureFolderStore::init()
{
    m_work = std::make_unique<TempWorkDir>();
    // The tests build on what this makes: AuxFolder for group pictures, and the empty Folder001
    // and Folder002.
    Startup::ensureDataDirectories();
}

void tst_PictureFolderStore::cleanup()
{
    m_work.reset();
}

void tst_PictureFolderStore::folderCapacity_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("capacity");

    // Room per folder grows in steps with their number: 50 each up to 4 folders, 75 up to 8, 100
    // up to 12, 125 up to 16, 150 up to 20, and 200 from 21 on. The rows lie at the edges of the
    // steps, for example 4 * 50 = 200 and 5 * 75 = 375.
    const QList<QPair<int, int>> table = { { 0, 0 }, { 1, 50 }, { 2, 100 }, { 4, 200 }, { 5, 375 }, { 6, 450 },
        { 8, 600 }, { 9, 900 }, { 10, 1000 }, { 12, 1200 }, { 13, 1625 }, { 16, 2000 }, { 17, 2550 }, { 20, 3000 },
        { 21, 4200 }, { 22, 4400 }, { 999, 199800 } };
    for (const auto& [folders, capacity] : table)
        QTest::addRow("%d folders", folders) << folders << capacity;
}

void tst_PictureFolderStore::folderCapacity()
{
    QFETCH(int, folders);
    QFETCH(int, capacity);

    QCOMPARE(PictureFolderStore::folderCapacity(folders), capacity);
}

void tst_PictureFolderStore::folderName_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");

    // Numbers are padded to three digits, and longer ones are kept whole.
    QTest::newRow("1") << 1 << "Folder001";
    QTest::newRow("10") << 10 << "Folder010";
    QTest::newRow("100") << 100 << "Folder100";
    QTest::newRow("999") << 999 << "Folder999";
    QTest::newRow("1000") << 1000 << "Folder1000";
    QTest::newRow("1001") << 1001 << "Folder1001";
}

void tst_PictureFolderStore::folderName()
{
    QFETCH(int, number);
    QFETCH(QString, name);

    QCOMPARE(PictureFolderStore::folderName(number), name);
}

void tst_PictureFolderStore::choice_data()
{
    QTest::addColumn<QStringList>("fileCounts");
    QTest::addColumn<QStringList>("extraPaths");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("madeFolders");

    const QStringList none;
    // Folder001 and Folder002 exist in each row through init(), even where fileCounts does not
    // name them.
    QTest::newRow("fresh, first wins the tie") << none << none << "Folder001" << none;
    QTest::newRow("emptier second") << QStringList({ "Folder001=5", "Folder002=4" }) << none << "Folder002" << none;
    // 60 + 40 = 100 is exactly the capacity of two folders, so none is added.
    QTest::newRow("100 fit in two") << QStringList({ "Folder001=60", "Folder002=40" }) << none << "Folder002" << none;
    // 51 + 50 = 101 exceeds 100. Folders are added in pairs, and the first of the new pair becomes
    // current.
    QTest::newRow("101 do not") << QStringList({ "Folder001=51", "Folder002=50" }) << none << "Folder003"
                                << QStringList({ "Folder003", "Folder004" });
    // Being empty, folder009 would win if it were taken into account.
    QTest::newRow("lower-case folder009 ignored")
        << QStringList({ "Folder001=3", "Folder002=2" }) << QStringList({ "folder009/" }) << "Folder002" << none;
    // With the 120 group pictures counted, the total of 123 would exceed 100 and new folders would
    // appear.
    QTest::newRow("AuxFolder neither counted nor chosen")
        << QStringList({ "Folder001=1", "Folder002=2", "AuxFolder=120" }) << none << "Folder001" << none;
    QTest::newRow("FolderX chosen") << QStringList({ "Folder001=1", "Folder002=1" }) << QStringList({ "FolderX/" })
                                    << "FolderX" << none;
    // 75 + 75 + 1 = 151 exceeds the 150 of three folders. FolderX counts as the third folder, so
    // the new names go on with Folder004, although no Folder003 exists.
    QTest::newRow("FolderX counted") << QStringList({ "Folder001=75", "Folder002=75", "FolderX=1" }) << none
                                     << "Folder004" << QStringList({ "Folder004", "Folder005" });
    // Folder001 has no visible file and wins against one. Counting its hidden files or its
    // subfolders would give it at least 2 and make Folder002 the choice.
    QTest::newRow("hidden files and subfolders not counted")
        << QStringList({ "Folder002=1" })
        << QStringList({ "Folder001/sub/", "Folder001/sub2/", "Folder001/.a.jpg", "Folder001/.b.jpg" }) << "Folder001"
        << none;
    // The two links make Folder001 the fuller one, 2 against 1.
    QTest::newRow("links to files counted")
        << QStringList({ "Folder002=1", "AuxFolder=2" })
        << QStringList({ "Folder001/a.jpg->../AuxFolder/0.jpg", "Folder001/b.jpg->../AuxFolder/1.jpg" }) << "Folder002"
        << none;
    QTest::newRow("links to folders, broken and hidden links not counted")
        << QStringList({ "Folder002=1", "AuxFolder=1" })
        << QStringList({ "Folder001/sub->../AuxFolder", "Folder001/gone.jpg->../AuxFolder/gone.jpg",
               "Folder001/.a.jpg->../AuxFolder/0.jpg" })
        << "Folder001" << none;
    // Both extra folders are empty, so the first one scanned wins. A case-sensitive order would
    // put FolderC before Folderb.
    QTest::newRow("scan order ignores letter case") << QStringList({ "Folder001=1", "Folder002=1" })
                                                    << QStringList({ "FolderC/", "Folderb/" }) << "Folderb" << none;
}

// fileCounts: "folder=count" plain files; extraPaths: folders ending in '/',
// "link->target" symbolic links, else empty files.
void tst_PictureFolderStore::choice()
{
    QFETCH(QStringList, fileCounts);
    QFETCH(QStringList, extraPaths);
    QFETCH(QString, current);
    QFETCH(QStringList, madeFolders);
    for (const QString& entry : fileCounts) {
        QVERIFY(QDir(Root).mkpath(entry.section('=', 0, 0)));
        addFiles(entry.section('=', 0, 0), entry.section('=', 1).toInt());
    }
    for (const QString& path : extraPaths) {
        QFile file(Root + "/" + path);
        // The target is stored in the link as written and resolved from the link's folder, so
        // "../AuxFolder/0.jpg" leads from Folder001 to its neighbour.
        if (path.contains("->"))
            QVERIFY(QFile::link(path.section("->", 1), Root + "/" + path.section("->", 0, 0)));
        else
            QVERIFY(path.endsWith('/') ? QDir(Root).mkpath(path) : file.open(QIODevice::WriteOnly));
    }
    // Read before the store exists, so the difference afterwards is what its construction made.
    QStringList expectedFolders = folders() + madeFolders;
    expectedFolders.sort();

    PictureFolderStore store;

    QCOMPARE(store.currentFolder(), current);
    QCOMPARE(folders(), expectedFolders);
}

void tst_PictureFolderStore::choiceIsMadeAtConstruction_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("removedFromFirst");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("madeFolders");

    // 399 files exceed the 100 of two folders and also the 200 of four, yet only one pair is
    // added: a choice grows the collection once.
    QTest::newRow("grown collection gets its folders at the start")
        << 200 << 199 << 0 << "Folder003" << QStringList({ "Folder003", "Folder004" });
    // 46 + 45 = 91 still fits, and Folder002 is the emptier. Five deletions leave 41 in Folder001,
    // which a late choice would prefer.
    QTest::newRow("deletion after the start changes nothing") << 46 << 45 << 5 << "Folder002" << QStringList();
}

// Nothing is asked of the store before the folders are looked at and
// files are removed from the first.
void tst_PictureFolderStore::choiceIsMadeAtConstruction()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, removedFromFirst);
    QFETCH(QString, current);
    QFETCH(QStringList, madeFolders);
    addFiles("Folder001", first);
    addFiles("Folder002", second);
    QStringList expectedFolders = folders() + madeFolders;
    expectedFolders.sort();

    PictureFolderStore store;

    // The new folders are already there although currentFolder() has not been called yet.
    QCOMPARE(folders(), expectedFolders);
    for (int i = 0; i < removedFromFirst; ++i)
        QVERIFY(QFile::remove(QString("%1/Folder001/%2.jpg").arg(Root).arg(i)));
    QCOMPARE(store.currentFolder(), current);
}

void tst_PictureFolderStore::everyTenthStoreChoosesAgain()
{
    PictureFolderStore store;
    QCOMPARE(store.currentFolder(), "Folder001");

    storeCopies(store, 9);
    QCOMPARE(store.currentFolder(), "Folder001");
    // The tenth copy brings a choice between 10 files and none. Ten more in Folder002 make it 10
    // to 10, and the tie goes back to Folder001.
    storeCopies(store, 1);
    QCOMPARE(store.currentFolder(), "Folder002");
    storeCopies(store, 10);
    QCOMPARE(store.currentFolder(), "Folder001");
    QCOMPARE(QDir(Root + "/Folder002").entryList(QDir::Files).size(), 10);
}

void tst_PictureFolderStore::grownFoldersAreFilledNext()
{
    addFiles("Folder001", 46);
    addFiles("Folder002", 45);
    PictureFolderStore store;
    QCOMPARE(store.currentFolder(), "Folder002");

    // 91 + 10 = 101 exceeds the capacity of 100, so this choice adds Folder003 and Folder004.
    storeCopies(store, 10);

    QCOMPARE(store.currentFolder(), "Folder003");
    QCOMPARE(folders(), QStringList({ "AuxFolder", "Folder001", "Folder002", "Folder003", "Folder004" }));
    // 111 files fit the 200 of four folders. Nothing is added, and Folder004 is the only empty
    // one. The five folders include AuxFolder.
    storeCopies(store, 10);
    QCOMPARE(store.currentFolder(), "Folder004");
    QCOMPARE(folders().size(), 5);
}

// A thousand folders are only made when 200 000 copies outgrow 999 of
// them; so many files are made and removed far faster in memory.
void tst_PictureFolderStore::thousandthFolderIsNotPadded()
{
    const QString memory = "/dev/shm";
    QTemporaryDir work((QFileInfo(memory).isWritable() ? memory : QDir::tempPath()) + "/ravo-XXXXXX");
    QVERIFY(QDir::setCurrent(work.path()));
    Startup::ensureDataDirectories();
    // Folder001 and Folder002 were made by ensureDataDirectories().
    for (int number = 3; number <= 999; ++number)
        QVERIFY(QDir(Root).mkdir(PictureFolderStore::folderName(number)));
    addFiles("Folder001", PictureFolderStore::folderCapacity(999) + 1);

    PictureFolderStore store;

    // Folder002 to Folder999 are just as empty and come earlier. After growth the first new folder
    // is taken, not the least filled one.
    QCOMPARE(store.currentFolder(), "Folder1000");
    QVERIFY(QFileInfo(Root + "/Folder1000").isDir());
    QVERIFY(QFileInfo(Root + "/Folder1001").isDir());
    QCOMPARE(folders().size(), 1 + 1001);
    // Leaves the temporary tree before `work` goes out of scope and deletes it.
    QVERIFY(QDir::setCurrent(m_work->path()));
}

void tst_PictureFolderStore::failedWritesNeverChoose()
{
    PictureFolderStore store;
    QCOMPARE(store.currentFolder(), "Folder001");
    // These files make Folder002 the better choice, so a choice brought on by the failures would
    // show at once.
    addFiles("Folder001", 3);

    for (int i = 0; i < 25; ++i)
        store.pictureStored(false);
    QCOMPARE(store.currentFolder(), "Folder001");
    // The failures did not advance the count either: nine successes change nothing, and the tenth
    // chooses. Only the calls count here, as no files are written.
    for (int i = 0; i < 9; ++i)
        store.pictureStored(true);
    QCOMPARE(store.currentFolder(), "Folder001");
    store.pictureStored(true);
    QCOMPARE(store.currentFolder(), "Folder002");
}

void tst_PictureFolderStore::groupCopiesBeforeTheFirstNeedCount_data()
{
    QTest::addColumn<int>("groupCopies");
    QTest::addColumn<int>("entryCopiesToNextChoice");

    QTest::newRow("none") << 0 << 10;
    QTest::newRow("9 group copies") << 9 << 1;
    // The tenth group copy passes one choice and three more count toward the next, which falls at
    // 20, seven entry copies later.
    QTest::newRow("13, one choice passed before the need") << 13 << 7;
}

// Group pictures stored before the first entry picture of a session count
// toward the next choice as if the folders had been scanned at start-up.
void tst_PictureFolderStore::groupCopiesBeforeTheFirstNeedCount()
{
    QFETCH(int, groupCopies);
    QFETCH(int, entryCopiesToNextChoice);
    PictureFolderStore store;
    for (int i = 0; i < groupCopies; ++i) {
        // AuxFolder is not counted, so a choice passed on the way still finds both numbered
        // folders empty and stays with Folder001.
        addFiles("AuxFolder", 1);
        store.pictureStored(true);
    }

    QCOMPARE(store.currentFolder(), "Folder001");
    storeCopies(store, entryCopiesToNextChoice - 1);
    QCOMPARE(store.currentFolder(), "Folder001");
    storeCopies(store, 1);
    QCOMPARE(store.currentFolder(), "Folder002");
}

void tst_PictureFolderStore::noNumberedFolder_data()
{
    QTest::addColumn<QString>("remove");
    QTest::addColumn<bool>("made");

    // This is a common prefix; the test appends 1 and 2 to get the two folders.
    QTest::newRow("numbered folders deleted") << "Data/Pictures/Folder00" << true;
    QTest::newRow("no picture root") << "Data" << false;
}

void tst_PictureFolderStore::noNumberedFolder()
{
    QFETCH(QString, remove);
    QFETCH(bool, made);
    if (remove == "Data") {
        QVERIFY(QDir("Data").removeRecursively());
    } else {
        QVERIFY(QDir().rmdir(remove + "1"));
        QVERIFY(QDir().rmdir(remove + "2"));
    }

    PictureFolderStore store;

    // A name is given in both cases, but the folder is made only where the picture root still
    // exists.
    QCOMPARE(store.currentFolder(), "Folder001");
    QCOMPARE(QFileInfo(Root + "/Folder001").isDir(), made);
}

// Only files and folders are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_PictureFolderStore)
#include "tst_PictureFolderStore.moc"
