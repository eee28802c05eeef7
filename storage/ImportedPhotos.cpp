/*
 * Records a hash for an imported picture and looks up sightings by that hash or by the original's
 * path. remember() and findByHash() must write the hash in the same form, hex text, or nothing
 * would match. Failed reads are told to the user here, and to the caller they look like no match.
 */
#include "storage/ImportedPhotos.h"

#include "storage/UserPrompt.h"

#include <QVariant>

namespace {

const char* InsertHash = "INSERT INTO imported_photo (pictureid, hash) VALUES (:pid, :hash)";
// The lowest id wins when a hash was stored more than once.
const char* SelectByHash = "SELECT s.nummer, s.locseendate FROM imported_photo h "
                           "JOIN loc_picture p ON p.id = h.pictureid JOIN loc_seen s ON s.id = p.locpictureid "
                           "WHERE h.hash = :hash ORDER BY h.id LIMIT 1";
// Compared with substr() and not LIKE, so that _ or % in a path match only themselves.
const char* SelectUnder = "SELECT p.pictOrigPath, s.nummer, s.locseendate FROM loc_picture p "
                          "JOIN loc_seen s ON s.id = p.locpictureid WHERE substr(p.pictOrigPath, 1, :len) = :prefix";

ImportedPhotos::Sighting sightingOf(const QSqlQuery& query, int first)
{
    return { query.value(first).toString(), query.value(first + 1).toDate() };
}

}

namespace ImportedPhotos {

WriteOutcome remember(int pictureId, const QByteArray& hash)
{
    SqlStatement statement(InsertHash, { { ":pid", pictureId }, { ":hash", QString::fromLatin1(hash.toHex()) } });
    return WriteOutcome::ofInsert(statement);
}

std::optional<Sighting> findByHash(const QByteArray& hash)
{
    SqlStatement statement(SelectByHash, { { ":hash", QString::fromLatin1(hash.toHex()) } });
    if (!statement.ok())
        UserPrompt::tellReadFailure(statement.error());
    if (!statement.ok() || !statement.query().next())
        return std::nullopt;
    return sightingOf(statement.query(), 0);
}

QList<KnownOriginal> originalsUnder(const QStringList& prefixes)
{
    QList<KnownOriginal> known;
    // An original under two overlapping prefixes, such as /a/ and /a/b/, is listed twice.
    for (const QString& prefix : prefixes) {
        SqlStatement statement(SelectUnder, { { ":len", prefix.size() }, { ":prefix", prefix } });
        if (!statement.ok())
            UserPrompt::tellReadFailure(statement.error());
        while (statement.query().next())
            known.append({ statement.query().value(0).toString(), sightingOf(statement.query(), 1) });
    }
    return known;
}

}
