#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The list of files a gallery export wrote, kept in the gallery's folder,
// so that the next export into that folder removes those it does not write
// again: a series or photo deleted from the collection must not stay in a
// gallery that is sent on. They go only once the new gallery is whole, so
// that a failed export leaves a gallery that works. A folder with files
// but without the list is somebody else's, and no export goes there.
class GalleryManifest {
public:
    explicit GalleryManifest(const QString& dir);

    static QString fileName();
    // Reads the earlier list; the refusal, empty when the folder may take
    // the gallery.
    QString open();
    bool listedEarlier(const QString& relative) const;
    // A file the new gallery holds, relative to its folder.
    void add(const QString& relative);
    // A whole gallery: removes what only the earlier one held and lists the
    // new one. An incomplete one keeps both listed. The failure, or empty.
    QString finish(bool whole);

private:
    QString removeLeftOver() const;
    QString write(const QStringList& files) const;

    QString m_dir;
    QSet<QString> m_earlier;
    QStringList m_written;
};
