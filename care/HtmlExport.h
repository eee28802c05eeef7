#pragma once

#include "care/EntryListing.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class GalleryManifest;
struct FleetLine;
struct FleetOverview;

// A static gallery that works offline and needs no script: index.html with
// the groups, their pictures and series; a page per series (and per 100
// tiles of a large one) with its entries as tiles; a page per locomotive
// number of a series with all its sightings; and for each series with a
// fleet, its fleet as a printable table. The copies are linked or copied
// into DIR/bilder and shown as thumbnails from DIR/klein that link to them,
// so that the folder can be zipped and sent; a row's file goes in only when
// it lies below ./Data/Pictures and reads as a picture, any other shows as a
// missing photo. DIR is empty or holds an earlier gallery, whose files the
// new one does not hold are removed once it is written. The pages are HTML5
// in XML-compatible syntax, German, and name the date the collection was
// last changed.
class HtmlExport {
public:
    explicit HtmlExport(const QSqlDatabase& db);
    ~HtmlExport();

    // The number of pages written; -1 when DIR is refused or a page or
    // copy cannot be written (error says why).
    int write(const QString& dir, QString* error);
    // The copies the gallery shows as missing: not there, not below
    // ./Data/Pictures or no picture.
    int missingPictures() const;

    static QString seriesPage(qint64 seriesId, int page = 1);

private:
    QString prepare(const QString& dir);
    QString indexBody(const QList<ListedGroup>& groups, const QList<ListedSeries>& allSeries,
        const QMap<qint64, QList<ListedEntry>>& bySeries);
    int writeSeries(const ListedSeries& series, const QList<ListedEntry>& entries);
    int writeNumber(const QList<ListedEntry>& sightings);
    bool writePage(const QString& name, const QString& title, const QString& body);
    QString tile(const ListedEntry& entry, bool withNumberLink);
    QString picture(const QString& copyPath, const QString& alt);
    QString takeIn(const QString& copyPath);
    QString fail(const QString& error);
    QString numberPage(const ListedEntry& entry) const;
    int writeFleetPages(const FleetOverview& fleets);
    QString fleetRow(const FleetLine& line) const;
    QString fleetIndex(const FleetOverview& fleets) const;

    QSqlDatabase m_db;
    QString m_dir;
    QString m_error;
    QString m_stand;
    std::unique_ptr<GalleryManifest> m_manifest;
    // Copy path -> its place in the gallery, once copied.
    QHash<QString, QString> m_pictures;
    QSet<QString> m_missing;
    // Series id and number -> page name.
    QHash<QString, QString> m_numberPages;
    // Entry id -> the page of its series that shows it.
    QHash<qint64, QString> m_entryPages;
};
