#pragma once

#include "care/EntryListing.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

struct FleetLine;
struct FleetOverview;

// A static gallery that works offline and needs no script: index.html with
// the groups, their pictures and series; a page per series with its entries
// as tiles; a page per locomotive number of a series with all its
// sightings; and for each series with a fleet, its fleet as a table. The copies are linked or copied into DIR/bilder,
// so that the folder can be zipped and sent; a row's file goes in only when it lies below ./Data/Pictures and reads as
// a picture, any other shows as a missing photo. The pages are HTML5 in XML-compatible syntax, German.
class HtmlExport {
public:
    explicit HtmlExport(const QSqlDatabase& db);

    // The number of pages written; -1 when DIR is refused or a page or
    // copy cannot be written (error says why).
    int write(const QString& dir, QString* error);
    // The copies the gallery shows as missing: not there, not below
    // ./Data/Pictures or no picture.
    int missingPictures() const;

    static QString seriesPage(qint64 seriesId);

private:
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
    // Copy path -> its place in the gallery, once copied.
    QHash<QString, QString> m_pictures;
    QSet<QString> m_missing;
    // Series id and number -> page name.
    QHash<QString, QString> m_numberPages;
};
