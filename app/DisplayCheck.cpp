/*
 * Decides from the arguments and the environment alone whether a window can open, and holds the
 * message for when it cannot.
 */
#include "app/DisplayCheck.h"

#include "app/GuiArguments.h"

#include <QObject>

namespace {

bool isSet(const char* variable)
{
    return !qEnvironmentVariableIsEmpty(variable);
}

// One entry of a platform list such as "wayland;xcb" or "xcb:option".
bool platformUsable(const QString& entry)
{
    // What follows the colon is an option of the platform: "xcb:option" counts as xcb.
    return entry.section(':', 0, 0) != "xcb" || isSet("DISPLAY");
}

}

namespace DisplayCheck {

bool displayFound(const QStringList& arguments)
{
    QString platforms = GuiArguments::platform(arguments);
    if (platforms.isEmpty())
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
    // One usable entry is enough: "wayland;xcb" passes without DISPLAY because of wayland, "xcb"
    // alone does not.
    for (const QString& entry : platforms.split(';', Qt::SkipEmptyParts))
        if (platformUsable(entry))
            return true;
    return false;
}

QString noDisplayText()
{
    return QObject::tr("ravo-app: Kein Bildschirm gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt); das "
                       "Fenster kann nicht geöffnet werden.\n"
                       "Die Pflege der Sammlung (--check, --repair, --backup, --relink, --export-csv, --export-html) "
                       "geht auch ohne Bildschirm; mehr mit: ravo-app --help\n");
}

}
