#pragma once

#include "storage/WriteOutcome.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The photos the collection already holds, known by the original's path
// or by a hash of its content, kept in table imported_photo for every
// photo imported. A hash whose picture row is gone names nothing.
namespace ImportedPhotos {

// The entry a photo went into.
struct Sighting {
    QString number;
    QDate seenDate;
};

struct KnownOriginal {
    QString originalPath;
    Sighting sighting;
};

WriteOutcome remember(int pictureId, const QByteArray& hash);
std::optional<Sighting> findByHash(const QByteArray& hash);
// The picture rows whose original path begins with one of the prefixes.
QList<KnownOriginal> originalsUnder(const QStringList& prefixes);

}
