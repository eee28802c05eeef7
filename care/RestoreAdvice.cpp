/*
 * Composes the advice shown for a damaged database. It asks for the newest snapshots and either
 * says that there are none, pointing to backups, or lists them with their dates and ends with a
 * restore command for the first, which is the newest.
 */
#include "care/RestoreAdvice.h"

#include "care/CollectionCheck.h"
#include "care/SessionSnapshot.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const int NamedSnapshots = 3;

// Data/Sicherung/<file>, as the user types it in the collection's folder.
QString typedPath(const QString& snapshot)
{
    // ./Data/Sicherung becomes Data/Sicherung; only a leading "./" goes.
    return QString(snapshot).remove(QRegularExpression("^\\./"));
}

}

namespace RestoreAdvice {

QString shellQuoted(const QString& path)
{
    // An empty path does not match either and comes out as ''.
    static const QRegularExpression plain("^[A-Za-z0-9._/+:,-]+$");
    if (plain.match(path).hasMatch())
        return path;
    // Within single quotes a shell has no escape, so the quote is closed, escaped and reopened:
    // a'b becomes 'a'\''b'.
    return "'" + QString(path).replace("'", "'\\''") + "'";
}

QString text()
{
    const QStringList newest = SessionSnapshot::newest(NamedSnapshots);
    const QString folder = typedPath(SessionSnapshot::folder());
    if (newest.isEmpty())
        return QObject::tr("In %1 liegt keine Sicherung der Datenbank. Eine Sicherung von --backup hat sie "
                           "vielleicht noch.\n")
            .arg(folder);
    QString text = QObject::tr("Die neuesten Sicherungen in %1:\n").arg(folder);
    for (const QString& snapshot : newest)
        text += QObject::tr("  %1 vom %2\n")
                    .arg(CheckReport::escaped(QFileInfo(snapshot).fileName()),
                        QFileInfo(snapshot).lastModified().toString("dd.MM.yyyy, HH:mm"));
    text += QObject::tr("Zurückholen, etwa die neueste: ravo-app --restore %1\n")
                .arg(shellQuoted(CheckReport::escaped(typedPath(newest.constFirst()))));
    return text;
}

}
