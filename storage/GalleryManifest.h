#pragma once

#include <QString>
#include <QStringList>

// The list of files a gallery export wrote, kept in the gallery's folder,
// so that the next export into that folder removes them first: a series or
// photo deleted from the collection must not stay in a gallery that is
// sent on. A folder with files but without the list is somebody else's,
// and no export goes there.
class GalleryManifest {
public:
    explicit GalleryManifest(const QString& dir);

    static QString fileName();
    // Removes what the earlier export listed; the refusal or failure, empty
    // when the folder may take the new gallery.
    QString clearEarlier() const;
    // A file the new gallery holds, relative to its folder.
    void add(const QString& relative);
    bool write(QString* error) const;

private:
    QString removeListed(const QStringList& listed) const;

    QString m_dir;
    QStringList m_written;
};
