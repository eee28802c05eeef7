/*
 * Gives a test a temporary directory to work in and, inside it, a database, runtime files and
 * generated pictures. The TempWorkDir has to come first, because the other functions use relative
 * paths. Most database helpers go through the default connection, while a second, short-lived one
 * shows what is committed in the file. Failures surface as QtTest checks, logged warnings or empty
 * results, depending on the helper. RecordingPrompt answers in place of the user and keeps what it
 * was told in messages.
 */
#include "support/TestSupport.h"

#include "app/Startup.h"
#include "storage/ColorSetting.h"
#include "storage/Database.h"
#include "storage/LocDataManager.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSqlDatabase>

TempWorkDir::TempWorkDir()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

// The working directory moves back first; m_dir deletes the temporary directory after this body,
// when it is no longer the current one.
TempWorkDir::~TempWorkDir()
{
    QDir::setCurrent(m_previous);
}

namespace TestSupport {

void openFreshDatabase()
{
    closeDatabase();
    Startup::ensureDataDirectories();
    QVERIFY(Database::openDatabase());
    Database::createTables();
    // The manager is a singleton that outlives a database, so it has to load its models again from
    // the new one.
    LocDataManager::instance()->reloadLocModels();
}

void closeDatabase()
{
    ColorSetting::destroy();
    if (QSqlDatabase::contains(QSqlDatabase::defaultConnection)) {
        QSqlDatabase::database().close();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
}

// The statements on a connection of their own, up to the first that fails;
// answers the first column of their rows, or the failure's text.
static QStringList runOnOwnConnection(const QStringList& statements, bool answerFirstColumn = false)
{
    const QString name = "own-connection";
    QStringList answers;
    {
        // The inner block ends the query and the connection object before removeDatabase(), which
        // requires that nothing still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(Database::FilePath);
        // Waits up to 5 seconds for a lock held by another connection rather than failing at once.
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        QSqlQuery query(db);
        if (!db.open())
            answers.append("not opened: " + db.lastError().text());
        // A filled list ends the loop, be it with an error or with rows, so callers that want rows
        // pass a single statement.
        for (int i = 0; answers.isEmpty() && i < statements.size(); ++i) {
            if (!query.exec(statements.at(i)))
                answers.append(statements.at(i) + ": " + query.lastError().text());
            while (answerFirstColumn && query.next())
                answers.append(query.value(0).toString());
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return answers;
}

void writeOlderCollection(int entries)
{
    closeDatabase();
    Startup::ensureDataDirectories();
    QFile::remove(Database::FilePath);
    // Counts n from 1 to %1: for 3 it yields 1, 2, 3. The first row comes without a look at %1, so
    // entries must be at least 1. Entry 1 is dated one day after 2000-01-01, on 2000-01-02.
    const QString rows = "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < %1) ";
    // One transaction spans the list: a statement that fails ends the run before COMMIT, and
    // closing the connection drops what was written.
    const QStringList failure = runOnOwnConnection(QStringList({ "BEGIN" }) + Database::createStatements()
        + Database::laterTableStatements() + Database::defaultSettingsStatements()
        + QStringList({ "INSERT INTO locomotive (name, pictPath) VALUES ('Elektro', '')",
            "INSERT INTO loc_model (modelname, locid) VALUES ('Re 460', 1)",
            rows.arg(entries)
                + "INSERT INTO loc_seen (nummer, locseenid, ort, kommentar, locseendate) "
                  "SELECT n, 1, 'Ort ' || n, '', date('2000-01-01', '+' || n || ' days') FROM k",
            rows.arg(entries)
                + "INSERT INTO loc_picture (pictAuxPath, pictOrigPath, pictHeight, pictWidth, locpictureid) "
                  "SELECT './Data/Pictures/Folder001/' || n || '.jpg', '', 500, 750, n FROM k",
            "COMMIT" }));
    QCOMPARE(failure, QStringList());
}

QStringList onOwnConnection(const QString& sql)
{
    return runOnOwnConnection({ sql }, true);
}

QStringList committedIndexNames()
{
    return runOnOwnConnection(
        { "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name" }, true);
}

// Takes the files directly in from and leaves subdirectories out.
static void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(entry.filePath(), to + "/" + entry.fileName());
}

void installRuntimeFiles()
{
    copyTree(QString(RAVO_SOURCE_DIR) + "/images", "images");
    QFile::copy(QString(RAVO_SOURCE_DIR) + "/Lok.ico", "Lok.ico");
}

double meanDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    // Two images of 2 x 1 pixels that differ by 30 in the red of one pixel give 30 / (3 * 2 * 1) =
    // 5.
    return sum / (3.0 * left.width() * left.height());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(seed);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

int exec(const QString& sql)
{
    QSqlQuery query;
    if (!query.exec(sql))
        qWarning() << sql << query.lastError().text();
    return query.lastInsertId().toInt();
}

// An invalid QVariant stands for a failure or for no row; toInt() turns it into 0, the same as a
// stored 0.
QVariant scalar(const QString& sql)
{
    QSqlQuery query;
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

QStringList column(const QString& sql)
{
    QStringList values;
    QSqlQuery query;
    if (!query.exec(sql))
        qWarning() << sql << query.lastError().text();
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

QByteArray claimingProgressiveJpeg(const QImage& image, const QSize& size, const QList<int>& sampling)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        return QByteArray();
    QByteArray jpeg = buffer.data();
    // Skips the two bytes of the start marker, then jumps from segment to segment up to the
    // progressive frame header, 0xC2. The length field counts its own two bytes but not the
    // marker: a segment at 2 with length 16 leads to 2 + 2 + 16 = 20.
    int at = 2;
    while (at + 4 < jpeg.size() && uchar(jpeg[at]) == 0xFF && uchar(jpeg[at + 1]) != 0xC2)
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    const int components = int(sampling.size());
    if (at + 10 + 3 * components >= jpeg.size() || uchar(jpeg[at + 1]) != 0xC2 || jpeg[at + 9] != components)
        return QByteArray();
    // Height, then width, high byte first: 1000 is 0x03E8 and becomes 0x03, 0xE8. The component
    // entries start at + 10 with three bytes each, the sampling factors in the second.
    jpeg[at + 5] = char(size.height() >> 8);
    jpeg[at + 6] = char(size.height() & 0xFF);
    jpeg[at + 7] = char(size.width() >> 8);
    jpeg[at + 8] = char(size.width() & 0xFF);
    for (int component = 0; component < components; ++component)
        jpeg[at + 11 + 3 * component] = char(sampling.at(component));
    return jpeg;
}

QImage writeImage(const QString& path, int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, qMax(1, width / 100)));
    for (int x = 0; x < width; x += qMax(8, width / 20))
        painter.drawLine(x, 0, width - x, height);
    painter.end();
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path, format))
        qWarning() << "could not write" << path;
    return image;
}

}

// Says no until a test sets answer, so a test of a confirmed action sets it to true first.
bool RecordingPrompt::confirm(const QString& title, const QString& text)
{
    messages.append({ "confirm", title, text });
    return answer;
}

void RecordingPrompt::inform(const QString& title, const QString& text)
{
    messages.append({ "inform", title, text });
}

void RecordingPrompt::warn(const QString& title, const QString& text)
{
    messages.append({ "warn", title, text });
}

bool RecordingPrompt::editEntry(int entryId, int* resultEntryId, QString* number)
{
    messages.append({ "edit", QString::number(entryId), QString() });
    *resultEntryId = entryId;
    *number = QString();
    return false;
}
