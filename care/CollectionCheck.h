#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

// One thing found wrong: the row (when there is one), the path it names
// (when there is one) and, for some kinds, one more named value. where is
// what the user finds in the window (group, series, number, date, place),
// note what the text report adds to it, mendable whether --repair can mend
// this one.
struct Finding {
    qint64 id = -1;
    QString path;
    QString field;
    QVariant value;
    QString where = {};
    QString note = {};
    bool mendable = false;
};

// What --check finds, list by list; the keys are those of the JSON report.
struct CheckReport {
    enum Kind {
        MissingCopies,
        UnreadableCopies,
        OrphanCopies,
        MissingOriginals,
        BadDates,
        DanglingPictures,
        DanglingEntries,
        DanglingSeries,
        DanglingFleet,
        MissingGroupPictures,
        DuplicateOriginals,
        BadSettings,
        LinkedFolders,
        KindCount
    };

    static const char* key(Kind kind);
    // The German heading of a finding of this kind in the text report.
    static QString label(Kind kind);
    // What --repair does with a finding of this kind, or what to do instead.
    static QString remedy(Kind kind);

    QString integrity;
    // Reads of the database that stopped on an error before their last row.
    QStringList readErrors;
    std::array<QList<Finding>, KindCount> findings;

    // Orphans are known only from a whole and sound read of every row that
    // names a copy; otherwise they are not looked for.
    bool orphansKnown() const;

    int findingCount() const;
    int mendableCount() const;
    bool clean() const;
    // collection is the absolute path of the folder that holds Data.
    QByteArray toJson(const QString& collection) const;
    // text with control characters as \xHH (and "\\" for a backslash), so
    // that a path from a row can neither drive the terminal nor start a line
    // of its own.
    static QString escaped(const QString& text);
};

// A setting and the values it may take; anything else is set to fallback.
struct SettingRange {
    const char* category;
    const char* name;
    int lowest;
    int highest;
    int fallback;
};

// Reads the whole collection below the working directory and changes
// nothing: the database through the given connection, the copies below
// ./Data/Pictures (except the moved-away orphans and the folders that are
// links, which are only reported) and the originals.
class CollectionCheck {
public:
    explicit CollectionCheck(const QSqlDatabase& db);

    CheckReport run() const;

    static const QList<SettingRange>& settingRanges();
    // Where the orphans moved by a repair go; the check leaves it alone.
    static QString orphanFolderName();
    // Whether a repair may write copy anew from original: the original is
    // there and the copy's place lies in a real folder of ./Data/Pictures.
    static bool mayRemake(const QString& copy, const QString& original);

private:
    struct PictureRow;
    QString integrity(CheckReport& report) const;
    QList<PictureRow> pictureRows(CheckReport& report) const;
    void checkPictures(CheckReport& report) const;
    void checkFolders(CheckReport& report) const;
    void checkCopyFiles(CheckReport& report) const;
    void checkDates(CheckReport& report) const;
    void checkDangling(CheckReport& report) const;
    void checkDanglingFleet(CheckReport& report) const;
    void checkGroupPictures(CheckReport& report) const;
    void checkSettings(CheckReport& report) const;

    QSqlDatabase m_db;
};
