#pragma once

#include "storage/UserPrompt.h"

#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A failing statement names the driver's error.
#define QVERIFY_SQL(query, call) QVERIFY2((query).call, qPrintable((query).lastError().text()))

// A fresh temporary working directory for one test; the previous one is
// restored when it goes.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    QString path() const { return m_dir.path(); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

namespace TestSupport {

// Data directories, database with tables and default settings, in the
// current working directory; the singletons start from it afresh.
void openFreshDatabase();
void closeDatabase();
// A collection as a version without indexes wrote it, on a connection of
// its own, in place of any file there: the data directories, every table of today with its default
// settings, one group with one series, and `entries` entries of that series
// with one picture row each; entry k has the number "k" and the place
// "Ort k". The default connection is left closed.
void writeOlderCollection(int entries);
// The first column of the rows of sql, read on a connection of its own, as
// another process sees the file; the driver's text where it fails.
QStringList onOwnConnection(const QString& sql);
// The names of the program's indexes in the file, read so.
QStringList committedIndexNames();
// The button images and Lok.ico, as the program finds them at run time.
void installRuntimeFiles();

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// The mean difference of the colour channels of two images of one size,
// as opaque pixels.
double meanDifference(const QImage& a, const QImage& b);
// Bytes that are no image and no database, the same for a given seed.
QByteArray randomBytes(int size, quint32 seed = 7);

int exec(const QString& sql);
QVariant scalar(const QString& sql);
// The first column of every row, as text.
QStringList column(const QString& sql);

// A JPEG or PNG with some texture, written to path.
QImage writeImage(const QString& path, int width, int height, const char* format = "JPEG");

// image as a progressive JPEG whose frame header is rewritten to claim size
// and, for each component in order, the sampling factors (horizontal << 4 |
// vertical); empty when its components are not as many. The decoder fills
// in the data the claim lacks.
QByteArray claimingProgressiveJpeg(const QImage& image, const QSize& size, const QList<int>& sampling);

}

// Records what the storage layer tells the user and answers confirmations.
class RecordingPrompt : public UserPrompt {
public:
    struct Message {
        QString kind;
        QString title;
        QString text;
    };

    bool confirm(const QString& title, const QString& text) override;
    void inform(const QString& title, const QString& text) override;
    void warn(const QString& title, const QString& text) override;
    bool editEntry(int entryId, int* resultEntryId, QString* number) override;

    bool answer = false;
    QList<Message> messages;
};
