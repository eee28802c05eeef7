#pragma once

#include "storage/EntryOrder.h"
#include "storage/EntryRows.h"

#include <QList>
#include <QSqlRecord>
#include <QString>

#include <optional>

struct Entry;
struct Group;
struct PictureRow;

// Where the picture rows stand: how many there are, the first and last id,
// and how many of them are not entry pictures (group pictures' copies).
struct PictureSpan {
    qint64 rows = 0;
    qint64 first = 0;
    qint64 last = 0;
    qint64 leftOut = 0;

    int entryPictures() const { return int(rows - leftOut); }
};

// The one way the scene, the dialogs and the main window read and count
// groups, series, entries and pictures, and delete an entry.
class LocDataManager {
public:
    static LocDataManager* instance();

    int countLocseen();
    int countLocPictures();
    int countPicturesOfLocseen(int entryId);
    int countLocseenOfModel(int seriesId);
    int countLocGroups();
    int countLocModels(int groupId);
    int countLocseenByNummer(const QString& number, int seriesId);

    void getLocseen(int entryId, QList<QSqlRecord>& list);
    void getLocseenOfModel(int seriesId, const QString& orderClause, QList<QSqlRecord>& list);
    void getLocseenByNummer(const QString& number, int seriesId, QList<QSqlRecord>& list);
    void getPicturesOfLocseen(int entryId, QList<QSqlRecord>& list);
    void getLocModels(int groupId, QList<QSqlRecord>& list);
    void getLocGroups(int groupId, QList<QSqlRecord>& list);
    // getLocGroups() as typed rows.
    QList<Group> groups(int groupId);
    // The span is the one the index was drawn from, so that the pictures
    // are counted only once.
    void getLocPictureAt(int index, const PictureSpan& span, QList<QSqlRecord>& list);
    // Nothing when it could not be read (told once).
    std::optional<PictureSpan> pictureSpan();

    int getModelIdOfLocseen(int entryId);
    QString getModelName(int seriesId) const;
    QString getModelNameFromDb(int seriesId);
    QString getNummerOfLocseen(int entryId);
    int getModelId(const QString& seriesName, int groupId);

    void reloadLocModels();
    bool deleteLocseen(int entryId, QString& number, int& seriesId);
    bool editLocseen(int entryId, int* resultEntryId, QString* number);

    // The entries of a series from position offset (from 0), at most limit
    // of them, in order; entries equal in the order follow by id, as the
    // indexes hand them out, so that consecutive reads join up.
    QList<Entry> getLocseenPage(int seriesId, EntryOrder order, int offset, int limit);
    // The entry forms' reads as typed rows: getLocseen(), nothing when the
    // entry is not there; getPicturesOfLocseen(); and the count of an
    // entry's pictures, nothing when it could not be read (told once).
    std::optional<Entry> entry(int entryId);
    QList<PictureRow> picturesOfEntry(int entryId);
    std::optional<int> pictureCountOfEntry(int entryId);

private:
    LocDataManager();

    QList<QSqlRecord> m_models;
};
