/*
 * Checks which moment a photo is dated by, and when it has a recorded date at all. Each test
 * writes a small image into its own temporary directory, pins the file's modification time, and
 * then asks CameraDate. The data-driven test covers both answers: taken() falls back to the file
 * time, while recorded() yields a valid date only when a tag supplied one.
 */
#include "pictures/CameraDate.h"
#include "support/ExifWriter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

using Tags = QList<QPair<QString, QString>>;

const char* Original = "Exif.Photo.DateTimeOriginal";
const char* Digitized = "Exif.Photo.DateTimeDigitized";
const char* Changed = "Exif.Image.DateTime";
// Has the Exif layout, but month 0 and day 0 make no valid date, so the tag is present and still
// has to be passed over.
const char* Broken = "0000:00:00 00:00:00";

// Years before every Exif date below: a copy's modification time.
const QDateTime CopiedAt(QDate(2001, 5, 2), QTime(8, 0, 0));

// ReadWrite opens the file without truncating it, so the image and its tags survive; setFileTime()
// needs an open file.
void setModified(const QString& path, const QDateTime& moment)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(moment, QFileDevice::FileModificationTime));
}

}

class tst_CameraDate : public QObject {
    Q_OBJECT

private slots:
    void takenFromTheFirstValidTag_data();
    void takenFromTheFirstValidTag();
    void pngWithoutExifTakesTheFileDate();
    void noRegularFileHasNoRecordedDate();
};

void tst_CameraDate::takenFromTheFirstValidTag_data()
{
    QTest::addColumn<Tags>("tags");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime shot(QDate(2011, 3, 7), QTime(9, 5, 3));
    const QDateTime scanned(QDate(2012, 4, 8), QTime(10, 6, 4));
    const QDateTime edited(QDate(2013, 5, 9), QTime(11, 7, 5));
    QTest::newRow("original only") << Tags { { Original, "2011:03:07 09:05:03" } } << shot;
    QTest::newRow("digitized only") << Tags { { Digitized, "2012:04:08 10:06:04" } } << scanned;
    QTest::newRow("date time only") << Tags { { Changed, "2013:05:09 11:07:05" } } << edited;
    // The tags are listed in reverse order of precedence, so taking whichever was written first
    // would give 2013 instead of 2011.
    QTest::newRow("original before the others") << Tags { { Changed, "2013:05:09 11:07:05" },
        { Digitized, "2012:04:08 10:06:04" }, { Original, "2011:03:07 09:05:03" } }
                                                << shot;
    QTest::newRow("digitized before date time")
        << Tags { { Changed, "2013:05:09 11:07:05" }, { Digitized, "2012:04:08 10:06:04" } } << scanned;
    QTest::newRow("broken original, digitized next")
        << Tags { { Original, Broken }, { Digitized, "2012:04:08 10:06:04" } } << scanned;
    QTest::newRow("broken original, date time next")
        << Tags { { Original, Broken }, { Changed, "2013:05:09 11:07:05" } } << edited;
    QTest::newRow("every tag broken") << Tags { { Original, Broken }, { Digitized, Broken }, { Changed, Broken } }
                                      << CopiedAt;
    // This row still goes through ExifWriter, unlike the empty list below, which leaves the image
    // as first written.
    QTest::newRow("no date, other tags") << Tags { { "Exif.Image.Make", "Ravo Kamera" } } << CopiedAt;
    QTest::newRow("no Exif at all") << Tags {} << CopiedAt;
    QTest::newRow("thirtieth of February") << Tags { { Original, "2011:02:30 09:05:03" } } << CopiedAt;
}

void tst_CameraDate::takenFromTheFirstValidTag()
{
    QFETCH(Tags, tags);
    QFETCH(QDateTime, expected);
    TempWorkDir work;
    const QString photo = work.path() + "/photo.jpg";
    TestSupport::writeImage(photo, 64, 48);
    if (!tags.isEmpty())
        QVERIFY(ExifWriter::write(photo, tags));
    // Must come after the image and tag writes, since each of them would set the modification time
    // to now.
    setModified(photo, CopiedAt);

    QCOMPARE(CameraDate::taken(photo), expected);
    // CopiedAt doubles as the mark for "no usable tag"; this holds because no row's tags carry
    // that moment.
    QCOMPARE(CameraDate::recorded(photo).isValid(), expected != CopiedAt);
}

void tst_CameraDate::pngWithoutExifTakesTheFileDate()
{
    TempWorkDir work;
    const QString photo = work.path() + "/photo.png";
    TestSupport::writeImage(photo, 32, 24, "PNG");
    setModified(photo, CopiedAt);
    QCOMPARE(CameraDate::taken(photo), CopiedAt);
}

void tst_CameraDate::noRegularFileHasNoRecordedDate()
{
    TempWorkDir work;
    // The folder bears a picture's suffix, so the name alone must not be enough to get a date.
    QVERIFY(QDir(work.path()).mkdir("folder.jpg"));
    QVERIFY(!CameraDate::recorded(work.path() + "/folder.jpg").isValid());
    QVERIFY(!CameraDate::recorded(work.path() + "/missing.jpg").isValid());
}

QTEST_GUILESS_MAIN(tst_CameraDate)
#include "tst_CameraDate.moc"
