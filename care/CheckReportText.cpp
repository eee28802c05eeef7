/*
 * Turns a CheckReport into the German text for the terminal: the verdict on the database, the
 * verdict on the collection, then one section for each kind that has findings. Both verdicts and
 * the closing paragraph depend on integrity and readErrors, so a read that broke off shows in the
 * text and not just in the counts. Findings and SQLite's messages go through escaped() before they
 * are joined in, because the line breaks that give the output its shape are added here. Nothing is
 * kept between calls.
 */
#include "care/CheckReportText.h"

#include "care/CountedNoun.h"
#include "care/MovedFolderSearch.h"
#include "care/RestoreAdvice.h"
#include "storage/Database.h"

#include <QMap>

namespace {

const int SqliteLinesShown = 5;

QString escaped(const QString& text)
{
    return CheckReport::escaped(text);
}

QString databaseVerdict(const CheckReport& report)
{
    // Asked before readErrors: CollectionCheck also puts a failed integrity read into this text,
    // so the branch below is reached only when SQLite answered "ok" and another read broke off.
    if (report.integrity != "ok")
        return QObject::tr("Datenbank beschädigt: SQLite findet Fehler in %1. --repair ändert daran nichts; "
                           "bitte eine Sicherung zurückholen.\n")
                   .arg(Database::FilePath)
            + RestoreAdvice::text() + QObject::tr("SQLite meldet:\n") + CheckReportText::shortened(report.integrity);
    if (!report.readErrors.isEmpty()) {
        QString text = QObject::tr("Datenbank nicht vollständig lesbar: ein Teil der Zeilen kann nicht gelesen "
                                   "werden. --repair ändert nichts, bis sie wieder ganz lesbar ist; bitte eine "
                                   "Sicherung zurückholen.\n")
            + RestoreAdvice::text();
        for (const QString& error : report.readErrors)
            text += QObject::tr("Lesefehler: %1\n").arg(escaped(error));
        return text;
    }
    return QObject::tr("Datenbank: in Ordnung.\n");
}

QString collectionVerdict(const CheckReport& report)
{
    const int found = report.findingCount();
    const QString findings = countedNoun(found, QObject::tr("Befund"), QObject::tr("Befunde"));
    if (found == 0)
        return QObject::tr("Sammlung: keine Befunde.\n");
    if (!report.orphansKnown())
        return QObject::tr("Sammlung: %1, aus einer Datenbank gelesen, die nicht in Ordnung ist; --repair ändert "
                           "nichts, solange sie es nicht ist.\n")
            .arg(findings);
    // With 5 findings, 3 of them mendable, the last return names 3 for --repair and 2 for the
    // user; 5 of 5 and 0 of 5 have sentences of their own.
    const int mendable = report.mendableCount();
    if (mendable == found)
        return QObject::tr("Sammlung: %1. ravo-app --repair behebt %2.\n")
            .arg(findings, found == 1 ? QObject::tr("ihn") : QObject::tr("alle"));
    if (mendable == 0)
        return QObject::tr("Sammlung: %1. ravo-app --repair behebt keinen davon; unten steht, was zu tun ist.\n")
            .arg(findings);
    return QObject::tr("Sammlung: %1. Davon behebt ravo-app --repair %2; für die übrigen %3 steht unten, was zu tun "
                       "ist.\n")
        .arg(findings)
        .arg(mendable)
        .arg(found - mendable);
}

QString findingLine(CheckReport::Kind kind, const Finding& finding)
{
    // Either part may be empty: an orphan copy has only a path, a bad date only a place. Skipping
    // the empty one avoids a stray ": ".
    QStringList parts;
    for (const QString& part : { finding.where, finding.path })
        if (!part.isEmpty())
            parts << escaped(part);
    QString line = "  " + parts.join(": ");
    if (!finding.note.isEmpty())
        line += " – " + escaped(finding.note);
    // remedy() promises these two kinds a new copy, so a row that mayRemake() refused has to say
    // so on its own line.
    if ((kind == CheckReport::MissingCopies || kind == CheckReport::UnreadableCopies) && !finding.mendable)
        line += QObject::tr(" – --repair kann sie nicht neu erstellen: das Original fehlt oder der Ort liegt nicht "
                            "in einem Ordner von ./Data/Pictures");
    return line + '\n';
}

// Originals go missing a folder at a time (a disk renamed, a folder moved),
// so they are told a folder at a time, with the call that follows it.
QString missingOriginalFolders(const QList<Finding>& missing)
{
    QMap<QString, QStringList> byFolder;
    for (const Finding& finding : missing) {
        // Both separators count, so "D:\Bilder\a.jpg" gives the folder "D:\Bilder" and the file
        // "a.jpg". Without a separator cut is -1: the folder is empty and the whole path is the
        // file name.
        const int cut = std::max(finding.path.lastIndexOf('/'), finding.path.lastIndexOf('\\'));
        byFolder[finding.path.left(std::max(cut, 0))] << finding.path.mid(cut + 1);
    }
    QString text;
    // The map is sorted by folder, so the order of the lines does not depend on the order of the
    // findings.
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        const QString pictures = countedNoun(it.value().size(), QObject::tr("Bild"), QObject::tr("Bilder"));
        const QString moved = MovedFolderSearch::find(it.key(), it.value());
        if (moved.isEmpty())
            text += QObject::tr("  %1: %2 – kein Ordner dieses Namens mit diesen Dateien gefunden\n")
                        .arg(escaped(it.key()), pictures);
        else
            text += QObject::tr("  %1: %2 – liegen jetzt unter %3: ravo-app --relink %4 %5\n")
                        .arg(escaped(it.key()), pictures, escaped(moved), RestoreAdvice::shellQuoted(escaped(it.key())),
                            RestoreAdvice::shellQuoted(escaped(moved)));
    }
    return text;
}

QString kindSection(CheckReport::Kind kind, const QList<Finding>& findings)
{
    QString text
        = QString("\n%1 (%2): %3\n").arg(CheckReport::label(kind)).arg(findings.size()).arg(CheckReport::remedy(kind));
    // Told by folder alone; the place in the window that each finding carries is not printed for
    // this kind.
    if (kind == CheckReport::MissingOriginals)
        return text + missingOriginalFolders(findings);
    for (const Finding& finding : findings)
        text += findingLine(kind, finding);
    return text;
}

}

namespace CheckReportText {

// SQLite lists every damaged page on a line of its own; the first few say
// enough, the rest is counted.
QString shortened(const QString& sqliteText)
{
    // Split before escaping: escaped() would turn each line break into \x0a and leave one long
    // line.
    const QStringList lines = sqliteText.split('\n');
    QString text;
    for (const QString& line : lines.mid(0, SqliteLinesShown))
        text += "  " + escaped(line) + '\n';
    // 8 lines give 5 shown and "3 weitere Zeilen"; exactly 5 give no closing line.
    if (lines.size() > SqliteLinesShown)
        text += "  … "
            + countedNoun(lines.size() - SqliteLinesShown, QObject::tr("weitere Zeile"), QObject::tr("weitere Zeilen"))
            + '\n';
    return text;
}

QString of(const CheckReport& report)
{
    QString text = databaseVerdict(report) + collectionVerdict(report);
    for (int kind = 0; kind < CheckReport::KindCount; ++kind)
        if (!report.findings[kind].isEmpty())
            text += kindSection(CheckReport::Kind(kind), report.findings[kind]);
    // Without this paragraph a missing orphan section would read as if the search had found none.
    if (!report.orphansKnown())
        text += QObject::tr("\nKopien ohne Bild-Eintrag nicht gesucht: ohne vollständig lesbare Datenbank ist nicht "
                            "bekannt, welche Kopien ein Bild-Eintrag nennt.\n");
    return text;
}

}
