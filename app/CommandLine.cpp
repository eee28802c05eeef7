#include "app/CommandLine.h"

#include "app/GuiArguments.h"
#include "app/Startup.h"
#include "care/CheckReportText.h"
#include "care/CollectionBackup.h"
#include "care/CollectionCheck.h"
#include "care/CollectionRepair.h"
#include "care/CountedNoun.h"
#include "care/CsvExport.h"
#include "care/HtmlExport.h"
#include "care/OriginalRelink.h"
#include "care/StatisticsReport.h"
#include "storage/CollectionLock.h"
#include "storage/CollectionStatistics.h"
#include "storage/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTextStream>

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
    QCommandLineOption json { "json", QObject::tr("Mit --check oder --stats: der Bericht als ein JSON-Objekt.") };
    QCommandLineOption repair { "repair",
        QObject::tr("Behebt, was ohne Verlust zu beheben ist: fehlende Kopien aus dem Original, Kopien ohne "
                    "Bild-Eintrag nach Data/Pictures/Verwaist, Einstellungen ausserhalb des Bereichs.") };
    QCommandLineOption backup { "backup",
        QObject::tr("Sichert die Sammlung nach ORDNER/Ravo-Sicherung-JJJJMMTT-HHMMSS."), QObject::tr("ORDNER") };
    QCommandLineOption relink { "relink",
        QObject::tr("Originale von ALT nach NEU umgezogen: zeigt, wie viele Bilder betroffen sind."),
        QObject::tr("ALT") };
    QCommandLineOption apply { "apply",
        QObject::tr("Mit --relink: schreibt die Bilder um, deren Original unter NEU liegt.") };
    QCommandLineOption exportCsv { "export-csv", QObject::tr("Schreibt alle Einträge als CSV-Datei."),
        QObject::tr("DATEI") };
    QCommandLineOption exportHtml { "export-html",
        QObject::tr("Schreibt eine Galerie aus statischen HTML-Seiten in den Ordner."), QObject::tr("ORDNER") };
    QCommandLineOption stats { "stats",
        QObject::tr("Zeigt die Zahlen der Statistik: Sichtungen und Bilder je Jahr, Orte, Gruppen.") };
    QCommandLineOption help { QStringList { "?", "h", "help" }, QObject::tr("Zeigt diese Hilfe.") };
    QCommandLineOption version { QStringList { "v", "version" }, QObject::tr("Zeigt die Version.") };

    QList<const QCommandLineOption*> actions() const
    {
        return { &check, &repair, &backup, &relink, &exportCsv, &exportHtml, &stats };
    }
    QList<const QCommandLineOption*> all() const
    {
        return actions() + QList<const QCommandLineOption*> { &json, &apply, &help, &version };
    }
    const QCommandLineOption* named(const QString& name) const
    {
        for (const QCommandLineOption* option : all())
            if (option->names().contains(name))
                return option;
        return nullptr;
    }
};

QString unknownOption(const QString& argument, const Options& options)
{
    const QString name = argument.mid(1).section('=', 0, 0);
    if (!argument.startsWith("--") && name.size() > 1 && options.named(name))
        return QObject::tr("Unbekannte Option: %1 (gemeint ist wohl --%2)").arg(argument, name);
    return QObject::tr("Unbekannte Option: %1").arg(argument);
}

// One option as given, with its value where it takes one; the first
// mistake in it, or an empty text. A value may begin with a dash, as the
// parser takes the argument after the option for its value whatever it is.
QString mistakeAt(const QStringList& arguments, int* index, const Options& options)
{
    const QString& argument = arguments.at(*index);
    const bool longForm = argument.startsWith("--");
    const QString name = argument.mid(longForm ? 2 : 1).section('=', 0, 0);
    const QCommandLineOption* option = options.named(name);
    if (!option || (!longForm && name.size() > 1))
        return unknownOption(argument, options);
    const QString shown = argument.section('=', 0, 0);
    const bool inlineValue = argument.contains('=');
    if (option->valueName().isEmpty())
        return inlineValue ? QObject::tr("%1 nimmt keinen Wert an.").arg(shown) : QString();
    if (!inlineValue && *index + 1 >= arguments.size())
        return QObject::tr("Nach %1 fehlt %2.").arg(shown, option->valueName());
    const QString value = inlineValue ? argument.section('=', 1) : arguments.at(++*index);
    return value.isEmpty() ? QObject::tr("%1 braucht %2; ein leerer Wert gilt nicht.").arg(shown, option->valueName())
                           : QString();
}

// What the parser would report in English, or let pass (an empty path):
// the first such mistake in German, or an empty text.
QString mistakeIn(const QStringList& arguments, const Options& options)
{
    for (int i = 1; i < arguments.size() && arguments.at(i) != "--"; ++i) {
        if (!arguments.at(i).startsWith('-') || arguments.at(i) == "-")
            continue;
        const QString mistake = mistakeAt(arguments, &i, options);
        if (!mistake.isEmpty())
            return mistake;
    }
    return QString();
}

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
    const QString host = lock.foreignHost();
    if (lock.isNotAFile())
        err() << QObject::tr("%1 ist keine gewöhnliche Datei (ein Ordner, eine Verknüpfung oder ein Gerät); dort "
                             "hält das Programm fest, dass die Sammlung geöffnet ist. Nichts geändert; bitte "
                             "entfernen und noch einmal versuchen.")
                     .arg(lock.lockPath())
              << '\n';
    else if (!host.isEmpty())
        err() << QObject::tr("Die Sammlung in %1 ist auf dem Rechner %2 geöffnet. Bitte das Fenster dort "
                             "schliessen; läuft das Programm dort nicht mehr, übernimmt das Fenster hier die Sperre "
                             "auf Nachfrage.")
                     .arg(lock.dataFolder(), host)
              << '\n';
    else if (lock.isHeldElsewhere())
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
        out() << QString::fromUtf8(report.toJson(QDir::current().absolutePath()));
    else
        out() << CheckReportText::of(report);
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
    out() << QObject::tr("%1 Original unter %2; davon liegen %3 unter %4.")
                 .arg(countedNoun(moves.size(), QObject::tr("Bild hat sein"), QObject::tr("Bilder haben ihr")),
                     oldFolder, QString::number(found), newFolder)
          << '\n';
    if (!apply)
        return Success;
    QString error;
    if (!relink.apply(moves, &error)) {
        err() << QObject::tr("Fehler: nichts umgeschrieben: %1").arg(error) << '\n';
        return Problems;
    }
    out() << QObject::tr("%1 umgeschrieben, %2 unverändert.")
                 .arg(countedNoun(found, QObject::tr("Bild"), QObject::tr("Bilder")))
                 .arg(moves.size() - found)
          << '\n';
    return Success;
}

int runCsv(const QString& fileName)
{
    if (!openCollection(true))
        return Problems;
    QString error;
    const int written = CsvExport(QSqlDatabase::database()).write(fileName, &error);
    if (written < 0) {
        err() << QObject::tr("Fehler: %1 kann nicht geschrieben werden: %2").arg(fileName, error) << '\n';
        return Problems;
    }
    out() << QObject::tr("%1 nach %2 geschrieben.")
                 .arg(countedNoun(written, QObject::tr("Eintrag"), QObject::tr("Einträge")), fileName)
          << '\n';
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
    out() << QObject::tr("%1 nach %2 geschrieben; Anfang: %3")
                 .arg(countedNoun(pages, QObject::tr("Seite"), QObject::tr("Seiten")), dir,
                     QDir(dir).absoluteFilePath("index.html"))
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

int runStats(bool json)
{
    if (!openCollection(true))
        return Problems;
    const CollectionStatistics statistics = CollectionStatistics::read(0);
    if (!statistics.error.isEmpty()) {
        err() << QObject::tr("Fehler: die Datenbank verweigert das Lesen: %1").arg(statistics.error) << '\n';
        return Problems;
    }
    if (json)
        out() << QString::fromUtf8(StatisticsReport::json(statistics));
    else
        out() << StatisticsReport::text(statistics);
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
    const QStringList rest = parser.positionalArguments();
    if (!parser.isSet(options.relink) && !rest.isEmpty())
        return usage(QObject::tr("Unerwartetes Argument: „%1“").arg(rest.first()));
    int actions = 0;
    for (const QCommandLineOption* action : options.actions())
        actions += parser.isSet(*action);
    if (actions != 1)
        return usage(QObject::tr("Bitte genau eine der Optionen --check, --repair, --backup, --relink, "
                                 "--export-csv, --export-html, --stats angeben."));
    if (parser.isSet(options.json) && !parser.isSet(options.check) && !parser.isSet(options.stats))
        return usage(QObject::tr("--json gilt nur mit --check oder --stats."));
    if (parser.isSet(options.apply) && !parser.isSet(options.relink))
        return usage(QObject::tr("--apply gilt nur mit --relink."));
    if (parser.isSet(options.relink)) {
        if (rest.size() != 1 || rest.first().isEmpty())
            return usage(QObject::tr("--relink braucht zwei Ordner: --relink ALT NEU."));
        return runRelink(parser.value(options.relink), rest.first(), parser.isSet(options.apply));
    }
    if (parser.isSet(options.check))
        return runCheck(parser.isSet(options.json));
    if (parser.isSet(options.repair))
        return runRepair();
    if (parser.isSet(options.stats))
        return runStats(parser.isSet(options.json));
    if (parser.isSet(options.backup))
        return runBackup(parser.value(options.backup));
    if (parser.isSet(options.exportCsv))
        return runCsv(parser.value(options.exportCsv));
    return runHtml(parser.value(options.exportHtml));
}

}

bool isRequested(int argc, char** argv)
{
    return GuiArguments::without(GuiArguments::fromMain(argc, argv)).size() > 1;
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
    parser.addOption(options.relink);
    parser.addPositionalArgument(
        QObject::tr("NEU"), QObject::tr("Mit --relink: der neue Ordner der Originale."), QObject::tr("[NEU]"));
    parser.addOption(options.apply);
    parser.addOption(options.exportCsv);
    parser.addOption(options.exportHtml);
    parser.addOption(options.stats);
    parser.addOption(options.help);
    parser.addOption(options.version);
    // The window's own toolkit arguments (-platform offscreen) may stand
    // beside a care option; they mean nothing to it.
    const QStringList arguments = GuiArguments::without(QCoreApplication::arguments());
    const QString mistake = mistakeIn(arguments, options);
    if (!mistake.isEmpty())
        return usage(mistake);
    // The parser's own texts are English; every mistake it knows is found above.
    if (!parser.parse(arguments))
        return usage(QObject::tr("Der Aufruf ist nicht zu verstehen."));
    const int status = dispatch(parser, options);
    out().flush();
    err().flush();
    return status;
}

}
