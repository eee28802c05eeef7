/*
 * Turns a terminal call into one care job and answers that job's exit status. run() takes the
 * toolkit's arguments out, lets mistakeIn() look for mistakes first so that the messages are
 * German, and only then has the parser read the same list. dispatch() answers help and version,
 * checks that the remaining options fit together and calls the one job asked for. These steps
 * share one Options object, so names, value names and help texts are stated in a single place. A
 * call refused on the way ends in usage() before a job starts.
 */
#include "app/CommandLine.h"

#include "app/GuiArguments.h"
#include "app/Startup.h"
#include "care/CareJobs.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace CommandLine {

namespace {

// A new option needs more than its member here: an entry in actions() or all(), or mistakeIn()
// reports it as unknown, and an addOption() in run(), as the parser does not know this struct. A
// new action also needs its own branch in dispatch().
struct Options {
    QCommandLineOption check { "check", QObject::tr("Prüft die Sammlung und ändert nichts.") };
    QCommandLineOption json { "json",
        QObject::tr("Mit --check, --find, --fleet oder --stats: der Bericht als ein JSON-Objekt.") };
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
        QObject::tr("Mit --relink: schreibt die Bilder um, deren Original unter NEU liegt. Mit --import-csv: "
                    "legt die Einträge an.") };
    QCommandLineOption exportCsv { "export-csv", QObject::tr("Schreibt alle Einträge als CSV-Datei."),
        QObject::tr("DATEI") };
    // The default "," is what parser.value() gives when the option is absent, so dispatch() can
    // check the separator without asking first whether it was set.
    QCommandLineOption separator { "separator",
        QObject::tr("Mit --export-csv: das Trennzeichen, \",\" (Vorgabe) oder \";\" für deutsche Tabellen."),
        QObject::tr("ZEICHEN"), "," };
    QCommandLineOption importCsv { "import-csv",
        QObject::tr("Liest Einträge aus einer CSV-Datei, wie --export-csv sie schreibt; ohne --apply ein Probelauf, "
                    "der nichts schreibt."),
        QObject::tr("DATEI") };
    QCommandLineOption exportHtml { "export-html",
        QObject::tr("Schreibt eine Galerie aus statischen HTML-Seiten in den Ordner."), QObject::tr("ORDNER") };
    QCommandLineOption find { "find",
        QObject::tr("Sucht die Lok mit der Nummer TEXT (Anfang der Nummer, Leer- und Satzzeichen zählen nicht; "
                    "* und ? als Platzhalter). Status 0: gefunden, 1: nichts gefunden."),
        QObject::tr("TEXT") };
    QCommandLineOption stats { "stats",
        QObject::tr("Zeigt die Zahlen der Statistik: Sichtungen und Bilder je Jahr, Orte, Gruppen.") };
    QCommandLineOption fleet { "fleet",
        QObject::tr("Zeigt je Baureihe mit Bestand, wie viele Nummern gesehen und fotografiert sind, und welche "
                    "fehlen.") };
    QCommandLineOption help { QStringList { "?", "h", "help" }, QObject::tr("Zeigt diese Hilfe.") };
    QCommandLineOption version { QStringList { "v", "version" }, QObject::tr("Zeigt die Version.") };

    // The options that each stand for a job; dispatch() demands exactly one of them. The pointers
    // lead into this object and hold only as long as it lives.
    QList<const QCommandLineOption*> actions() const
    {
        return { &check, &repair, &backup, &restore, &relink, &exportCsv, &importCsv, &exportHtml, &find, &fleet, &stats };
    }
    QList<const QCommandLineOption*> all() const
    {
        return actions() + QList<const QCommandLineOption*> { &json, &apply, &separator, &help, &version };
    }
    // Names are compared without dashes, and an option may have several: "?", "h" and "help" all
    // lead to the help option. Null when no option has the name.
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
    // Cuts one dash and drops a value after "=": "-check=x" gives "check", a known name, so the
    // message suggests --check. An argument with two dashes gets the plain message, as there is no
    // better spelling to offer.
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
    // One dash is accepted only before a single letter such as -h: by default the parser reads
    // "-help" as the separate letters h, e, l and p.
    if (!option || (!longForm && name.size() > 1))
        return unknownOption(argument, options);
    const QString shown = argument.section('=', 0, 0);
    const bool inlineValue = argument.contains('=');
    // An option without a value name is a plain switch, so --check=1 is refused and the argument
    // after it is left alone.
    if (option->valueName().isEmpty())
        return inlineValue ? QObject::tr("%1 nimmt keinen Wert an.").arg(shown) : QString();
    if (!inlineValue && *index + 1 >= arguments.size())
        return QObject::tr("Nach %1 fehlt %2.").arg(shown, option->valueName());
    // Only the first "=" separates, so --backup=/a=b gives "/a=b". Without one, the caller's index
    // moves on to the value, which keeps mistakeIn() from examining it as an option of its own.
    const QString value = inlineValue ? argument.section('=', 1) : arguments.at(++*index);
    return value.isEmpty() ? QObject::tr("%1 braucht %2; ein leerer Wert gilt nicht.").arg(shown, option->valueName())
                           : QString();
}

// What the parser would report in English, or let pass (an empty path):
// the first such mistake in German, or an empty text.
QString mistakeIn(const QStringList& arguments, const Options& options)
{
    // Starts behind the program name and ends at "--", after which everything is positional.
    // mistakeAt() may move i one further, past a value it has consumed.
    for (int i = 1; i < arguments.size() && arguments.at(i) != "--"; ++i) {
        // Positional arguments and a lone dash pass here; dispatch() decides whether the call may
        // have them.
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
    // The parser's usage line begins with the program as it was called: "Usage: ./ravo-app
    // [options]" becomes "Aufruf: ravo-app [Optionen]". The replacements look for the exact
    // English words; one that is not found leaves the text as it is.
    text.replace(QCoreApplication::arguments().constFirst(), QCoreApplication::applicationName());
    text.replace("Usage:", QObject::tr("Aufruf:"));
    text.replace("[options]", QObject::tr("[Optionen]"));
    text.replace("Options:", QObject::tr("Optionen:"));
    text.replace("Arguments:", QObject::tr("Argumente:"));
    return text;
}

int usage(const QString& message)
{
    CareJobs::err() << "ravo-app: " << message << '\n' << QObject::tr("Mehr mit: ravo-app --help") << '\n';
    return CareJobs::UsageError;
}

int dispatch(const QCommandLineParser& parser, const Options& options)
{
    // Help and then version come before every check, so "--check --help" prints the help and runs
    // no job.
    if (parser.isSet(options.help)) {
        CareJobs::out() << helpText(parser);
        return CareJobs::Success;
    }
    if (parser.isSet(options.version)) {
        CareJobs::out() << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return CareJobs::Success;
    }
    const QStringList rest = parser.positionalArguments();
    // Only --relink takes an argument that belongs to no option; its number is checked in that
    // branch below.
    if (!parser.isSet(options.relink) && !rest.isEmpty())
        return usage(QObject::tr("Unerwartetes Argument: „%1“").arg(rest.first()));
    int actions = 0;
    // Each action set adds 1, however often it was given: --check --repair makes 2 and --json
    // alone makes 0, and both are refused.
    for (const QCommandLineOption* action : options.actions())
        actions += parser.isSet(*action);
    if (actions != 1)
        return usage(QObject::tr("Bitte genau eine der Optionen --check, --repair, --backup, --restore, --relink, "
                                 "--export-csv, --import-csv, --export-html, --find, --fleet, --stats angeben."));
    // The options that modify a job are refused beside one that would ignore them, so that nobody
    // takes them to have had an effect.
    if (parser.isSet(options.json) && !parser.isSet(options.check) && !parser.isSet(options.find)
        && !parser.isSet(options.fleet) && !parser.isSet(options.stats))
        return usage(QObject::tr("--json gilt nur mit --check, --find, --fleet oder --stats."));
    if (parser.isSet(options.apply) && !parser.isSet(options.relink) && !parser.isSet(options.importCsv))
        return usage(QObject::tr("--apply gilt nur mit --relink oder --import-csv."));
    if (parser.isSet(options.separator) && !parser.isSet(options.exportCsv))
        return usage(QObject::tr("--separator gilt nur mit --export-csv."));
    const QString separator = parser.value(options.separator);
    if (separator != "," && separator != ";")
        return usage(QObject::tr("--separator erlaubt nur \",\" oder \";\", nicht %1.").arg(separator));
    if (parser.isSet(options.relink)) {
        // ALT is the value of the option and NEU the one positional argument: "--relink /alt /neu"
        // leaves rest as "/neu". An empty NEU has to be caught here, as mistakeIn() looks only at
        // options.
        if (rest.size() != 1 || rest.first().isEmpty())
            return usage(QObject::tr("--relink braucht zwei Ordner: --relink ALT NEU."));
        return CareJobs::relink(parser.value(options.relink), rest.first(), parser.isSet(options.apply));
    }
    if (parser.isSet(options.check))
        return CareJobs::check(parser.isSet(options.json));
    if (parser.isSet(options.repair))
        return CareJobs::repair();
    if (parser.isSet(options.backup))
        return CareJobs::backup(parser.value(options.backup));
    if (parser.isSet(options.restore))
        return CareJobs::restore(parser.value(options.restore));
    if (parser.isSet(options.exportCsv))
        return CareJobs::exportCsv(parser.value(options.exportCsv), separator);
    if (parser.isSet(options.importCsv))
        return CareJobs::importCsv(parser.value(options.importCsv), parser.isSet(options.apply));
    if (parser.isSet(options.find))
        return CareJobs::find(parser.value(options.find), parser.isSet(options.json));
    if (parser.isSet(options.fleet))
        return CareJobs::fleet(parser.isSet(options.json));
    if (parser.isSet(options.stats))
        return CareJobs::stats(parser.isSet(options.json));
    // Exactly one action is set and the ten others have returned above, so this is --export-html.
    // An action added without a branch of its own would end up here.
    return CareJobs::exportHtml(parser.value(options.exportHtml));
}

}

bool isRequested(int argc, char** argv)
{
    // The program name stays in the list, so more than one entry means something is left:
    // "ravo-app -platform offscreen" leaves one and opens the window, with --check added it leaves
    // two.
    return GuiArguments::without(GuiArguments::fromMain(argc, argv)).size() > 1;
}

int run(int argc, char** argv)
{
    // Must exist before setPluginPath() asks for the program's folder and before the arguments are
    // read from it below.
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
    // Declared for the help text only; the parser collects positional arguments without it, and
    // dispatch() checks them.
    parser.addPositionalArgument(
        QObject::tr("NEU"), QObject::tr("Mit --relink: der neue Ordner der Originale."), QObject::tr("[NEU]"));
    parser.addOption(options.apply);
    parser.addOption(options.exportCsv);
    parser.addOption(options.importCsv);
    parser.addOption(options.separator);
    parser.addOption(options.exportHtml);
    parser.addOption(options.find);
    parser.addOption(options.fleet);
    parser.addOption(options.stats);
    parser.addOption(options.help);
    parser.addOption(options.version);
    // The window's own toolkit arguments (-platform offscreen) may stand
    // beside a care option; they mean nothing to it.
    const QStringList arguments = GuiArguments::without(QCoreApplication::arguments());
    // Checks the same filtered list that the parser gets below, so both see the same options and
    // values.
    const QString mistake = mistakeIn(arguments, options);
    if (!mistake.isEmpty())
        return usage(mistake);
    // The parser's own texts are English; every mistake it knows is found above.
    if (!parser.parse(arguments))
        return usage(QObject::tr("Der Aufruf ist nicht zu verstehen."));
    const int status = dispatch(parser, options);
    CareJobs::out().flush();
    CareJobs::err().flush();
    return status;
}

}
