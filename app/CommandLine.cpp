#include "app/CommandLine.h"

#include "app/Startup.h"
#include "storage/CollectionBackup.h"
#include "storage/CollectionCheck.h"
#include "storage/CollectionLock.h"
#include "storage/CollectionRepair.h"
#include "storage/CollectionRestore.h"
#include "storage/CsvExport.h"
#include "storage/Database.h"
#include "storage/HtmlExport.h"
#include "storage/OriginalRelink.h"
#include "storage/SessionSnapshot.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTextStream>

#include <cstring>

namespace CommandLine {

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

struct Options {
    QCommandLineOption check { "check", QObject::tr("Prüft die Sammlung und ändert nichts.") };
    QCommandLineOption json { "json", QObject::tr("Mit --check: der Bericht als ein JSON-Objekt.") };
    QCommandLineOption repair { "repair",
        QObject::tr("Behebt, was ohne Verlust zu beheben ist: fehlende Kopien aus dem Original, Kopien ohne "
                    "Bild-Eintrag nach Data/Pictures/Verwaist, Einstellungen ausserhalb des Bereichs.") };
    QCommandLineOption backup { "backup",
        QObject::tr("Sichert die Sammlung nach ORDNER/Ravo-Sicherung-JJJJMMTT-HHMMSS."), QObject::tr("ORDNER") };
    QCommandLineOption restore { "restore",
        QObject::tr("Stellt die Sammlung aus einer Sicherung von --backup (ihr Ordner) oder die Datenbank aus einem "
                    "Schnappschuss (Data/Sicherung/ravobas-….dat) wieder her; die bisherige bleibt in "
                    "Data-vorher-<Datum>."),
        QObject::tr("SICHERUNG") };
    QCommandLineOption relink { "relink",
        QObject::tr("Originale von ALT nach NEU umgezogen: zeigt, wie viele Bilder betroffen sind."),
        QObject::tr("ALT") };
    QCommandLineOption apply { "apply",
        QObject::tr("Mit --relink: schreibt die Bilder um, deren Original unter NEU liegt.") };
    QCommandLineOption exportCsv { "export-csv", QObject::tr("Schreibt alle Einträge als CSV-Datei."),
        QObject::tr("DATEI") };
    QCommandLineOption separator { "separator",
        QObject::tr("Mit --export-csv: das Trennzeichen, \",\" (Vorgabe) oder \";\" für deutsche Tabellen."),
        QObject::tr("ZEICHEN"), "," };
    QCommandLineOption exportHtml { "export-html",
        QObject::tr("Schreibt eine Galerie aus statischen HTML-Seiten in den Ordner."), QObject::tr("ORDNER") };
    QCommandLineOption help { QStringList { "h", "help" }, QObject::tr("Zeigt diese Hilfe.") };
    QCommandLineOption version { QStringList { "v", "version" }, QObject::tr("Zeigt die Version.") };

    QList<const QCommandLineOption*> actions() const
    {
        return { &check, &repair, &backup, &restore, &relink, &exportCsv, &exportHtml };
    }
};

QString helpText(const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    text.replace(QCoreApplication::arguments().constFirst(), QCoreApplication::applicationName());
    text.replace("Usage:", QObject::tr("Aufruf:"));
    text.replace("[options]", QObject::tr("[Optionen]"));
    text.replace("Options:", QObject::tr("Optionen:"));
    text.replace("Arguments:", QObject::tr("Argumente:"));
    return text;
}

int usage(const QString& message)
{
    err() << "ravo-app: " << message << '\n' << QObject::tr("Mehr mit: ravo-app --help") << '\n';
    return UsageError;
}

bool openCollection(bool readOnly)
{
    if (!QFileInfo(Database::FilePath).isFile()) {
        err() << QObject::tr("Keine Sammlung in %1.").arg(QDir::currentPath()) << '\n'
              << QObject::tr("Dort fehlt %1. Bitte den Ordnernamen prüfen; eine neue Sammlung legt der Start des "
                             "Fensters an: ravo-app %2")
                     .arg(QDir::cleanPath(Database::FilePath), QDir::currentPath())
              << '\n';
        return false;
    }
    const QString error = Database::openForCare(readOnly);
    if (error.isEmpty())
        return true;
    err() << QObject::tr("Die Datenbank %1 kann nicht geöffnet werden: %2").arg(Database::FilePath, error) << '\n';
    return false;
}

// The window holds this lock while it is open; a job that writes waits for
// nothing and changes nothing under it.
bool lockCollection(CollectionLock& lock)
{
    if (lock.tryLock())
        return true;
    if (lock.isHeldElsewhere())
        err() << QObject::tr("Die Sammlung in %1 ist gerade im Programm geöffnet. Bitte das Fenster schliessen "
                             "und noch einmal versuchen.")
                     .arg(lock.dataFolder())
              << '\n';
    else
        err() << QObject::tr("Die Sperrdatei in %1 kann nicht angelegt werden.").arg(lock.dataFolder()) << '\n';
    return false;
}

int runCheck(bool json)
{
    if (!openCollection(true))
        return Problems;
    const CheckReport report = CollectionCheck(QSqlDatabase::database()).run();
    if (json)
        out() << QString::fromUtf8(report.toJson());
    else
        out() << report.toText();
    return report.clean() ? Success : Problems;
}

int runRepair()
{
    CollectionLock lock;
    if (!openCollection(false) || !lockCollection(lock))
        return Problems;
    Database::syncEveryCommit();
    return CollectionRepair(QSqlDatabase::database(), out()).run() ? Success : Problems;
}

int runBackup(const QString& targetDir)
{
    if (!openCollection(true))
        return Problems;
    const QString folder = CollectionBackup(QSqlDatabase::database(), out()).run(targetDir);
    if (folder.isEmpty())
        return Problems;
    out() << folder << '\n';
    return Success;
}

// The lock is let go before the check, which may take minutes on a large
// collection: a window opened meanwhile locks the restored Data.
int runRestore(const QString& backup)
{
    {
        CollectionLock lock;
        if (QFileInfo(lock.dataFolder()).isDir() && !lockCollection(lock))
            return Problems;
        if (!CollectionRestore(out(), err()).run(backup))
            return Problems;
    }
    out() << QObject::tr("Prüfung der wiederhergestellten Sammlung:") << '\n';
    return runCheck(false);
}

// A word the shell passes on as it is.
QString shellWord(const QString& word)
{
    static const QRegularExpression plain("^[A-Za-z0-9_./:=+-]+$");
    return plain.match(word).hasMatch() ? word : "'" + QString(word).replace("'", "'\\''") + "'";
}

void listNotFound(const OriginalRelink& relink, const QList<OriginalRelink::Move>& moves)
{
    bool first = true;
    for (const OriginalRelink::Move& move : moves) {
        if (move.found)
            continue;
        if (first)
            out() << QObject::tr("Nicht unter %1 gefunden:").arg(relink.newFolder()) << '\n';
        first = false;
        out() << "  " << move.place << ": " << move.from << '\n';
    }
}

// The rows are rewritten only after a snapshot of the database as it was.
int applyRelink(OriginalRelink& relink, const QList<OriginalRelink::Move>& moves, int found)
{
    QString error;
    const QString snapshot = found > 0 ? SessionSnapshot().write(&error) : QString();
    if (found > 0 && snapshot.isEmpty()) {
        err() << QObject::tr("Fehler: Der Schnappschuss vor dem Umschreiben kann nicht geschrieben werden: %1; "
                             "nichts umgeschrieben.")
                     .arg(error)
              << '\n';
        return Problems;
    }
    if (!relink.apply(moves, &error)) {
        err() << QObject::tr("Fehler: nichts umgeschrieben: %1").arg(error) << '\n';
        return Problems;
    }
    if (!snapshot.isEmpty())
        out() << QObject::tr("Schnappschuss vorher: %1").arg(QDir::cleanPath(snapshot)) << '\n';
    out() << QObject::tr("%1 Bilder umgeschrieben, %2 unverändert.").arg(found).arg(moves.size() - found) << '\n';
    return Success;
}

int runRelink(const QString& oldFolder, const QString& newFolder, bool apply)
{
    CollectionLock lock;
    if (!openCollection(!apply) || (apply && !lockCollection(lock)))
        return Problems;
    OriginalRelink relink(QSqlDatabase::database(), oldFolder, newFolder);
    const QList<OriginalRelink::Move> moves = relink.moves();
    int found = 0;
    for (const OriginalRelink::Move& move : moves)
        found += move.found;
    out() << QObject::tr("%1 Bilder haben ihr Original unter %2; davon liegen %3 unter %4.")
                 .arg(QString::number(moves.size()), oldFolder, QString::number(found), newFolder)
          << '\n';
    listNotFound(relink, moves);
    if (apply)
        return applyRelink(relink, moves, found);
    if (found > 0)
        out() << QObject::tr("Zum Umschreiben: ravo-app %1 --relink %2 %3 --apply")
                     .arg(shellWord(QDir::currentPath()), shellWord(relink.oldFolder()), shellWord(relink.newFolder()))
              << '\n';
    return Success;
}

int runCsv(const QString& fileName, const QString& separator)
{
    if (!openCollection(true))
        return Problems;
    QString error;
    const int written = CsvExport(QSqlDatabase::database(), separator.at(0)).write(fileName, &error);
    if (written < 0) {
        err() << QObject::tr("Fehler: %1 kann nicht geschrieben werden: %2").arg(fileName, error) << '\n';
        return Problems;
    }
    out() << QObject::tr("%1 Einträge nach %2 geschrieben.").arg(QString::number(written), fileName) << '\n';
    return Success;
}

int runHtml(const QString& dir)
{
    if (!openCollection(true))
        return Problems;
    QString error;
    HtmlExport gallery(QSqlDatabase::database());
    const int pages = gallery.write(dir, &error);
    if (pages < 0) {
        err() << QObject::tr("Fehler: %1").arg(error) << '\n';
        return Problems;
    }
    out() << QObject::tr("%1 Seiten nach %2 geschrieben; Anfang: %3")
                 .arg(QString::number(pages), dir, QDir(dir).absoluteFilePath("index.html"))
          << '\n';
    const int missing = gallery.missingPictures();
    if (missing == 1)
        out() << QObject::tr("1 Bild fehlt in der Galerie: nicht da, nicht unter Data/Pictures oder kein Bild.")
              << '\n';
    else if (missing > 1)
        out() << QObject::tr("%1 Bilder fehlen in der Galerie: nicht da, nicht unter Data/Pictures oder keine Bilder.")
                     .arg(missing)
              << '\n';
    return Success;
}

int dispatch(const QCommandLineParser& parser, const Options& options)
{
    if (parser.isSet(options.help)) {
        out() << helpText(parser);
        return Success;
    }
    if (parser.isSet(options.version)) {
        out() << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return Success;
    }
    int actions = 0;
    for (const QCommandLineOption* action : options.actions())
        actions += parser.isSet(*action);
    if (actions != 1)
        return usage(QObject::tr("Bitte genau eine der Optionen --check, --repair, --backup, --restore, --relink, "
                                 "--export-csv, --export-html angeben."));
    if (parser.isSet(options.json) && !parser.isSet(options.check))
        return usage(QObject::tr("--json gilt nur mit --check."));
    if (parser.isSet(options.apply) && !parser.isSet(options.relink))
        return usage(QObject::tr("--apply gilt nur mit --relink."));
    if (parser.isSet(options.separator) && !parser.isSet(options.exportCsv))
        return usage(QObject::tr("--separator gilt nur mit --export-csv."));
    const QString separator = parser.value(options.separator);
    if (separator != "," && separator != ";")
        return usage(QObject::tr("--separator erlaubt nur \",\" oder \";\", nicht %1.").arg(separator));
    const QStringList rest = parser.positionalArguments();
    if (parser.isSet(options.relink)) {
        if (rest.size() != 1)
            return usage(QObject::tr("--relink braucht zwei Ordner: --relink ALT NEU."));
        return runRelink(parser.value(options.relink), rest.first(), parser.isSet(options.apply));
    }
    if (!rest.isEmpty())
        return usage(QObject::tr("Unerwartetes Argument: %1").arg(rest.first()));
    if (parser.isSet(options.check))
        return runCheck(parser.isSet(options.json));
    if (parser.isSet(options.repair))
        return runRepair();
    if (parser.isSet(options.backup))
        return runBackup(parser.value(options.backup));
    if (parser.isSet(options.restore))
        return runRestore(parser.value(options.restore));
    if (parser.isSet(options.exportCsv))
        return runCsv(parser.value(options.exportCsv), separator);
    return runHtml(parser.value(options.exportHtml));
}

}

bool isRequested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strncmp(argument, "--", 2) == 0 || std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "-v") == 0
            || std::strcmp(argument, "-?") == 0)
            return true;
    }
    return false;
}

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("ravo-app");
    QCoreApplication::setApplicationVersion(RAVO_VERSION);
    Startup::setPluginPath();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QObject::tr("Ravo App: Lokomotiv-Fotosammlung. Ohne Optionen öffnet sich das Fenster; die Optionen pflegen die "
                    "Sammlung unter dem Arbeitsordner (./Data) ohne Bildschirm."));
    const Options options;
    parser.addOption(options.check);
    parser.addOption(options.json);
    parser.addOption(options.repair);
    parser.addOption(options.backup);
    parser.addOption(options.restore);
    parser.addOption(options.relink);
    parser.addPositionalArgument(
        QObject::tr("NEU"), QObject::tr("Mit --relink: der neue Ordner der Originale."), QObject::tr("[NEU]"));
    parser.addOption(options.apply);
    parser.addOption(options.exportCsv);
    parser.addOption(options.separator);
    parser.addOption(options.exportHtml);
    parser.addOption(options.help);
    parser.addOption(options.version);
    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        return usage(
            unknown.isEmpty() ? parser.errorText() : QObject::tr("Unbekannte Option: %1").arg(unknown.constFirst()));
    }
    const int status = dispatch(parser, options);
    out().flush();
    err().flush();
    return status;
}

}
