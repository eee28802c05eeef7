#include "app/GuiArguments.h"

namespace {

const char* const WithValue[]
    = { "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
          "session", "style", "stylesheet", "display", "geometry", "title", "icon", "name", "visual", "qmljsdebugger" };
const char* const WithoutValue[] = { "reverse", "widgetcount", "testability", "nograb", "dograb", "sync" };

// The name of an argument such as "-style", "--style" or "-style=fusion";
// empty for what is no option.
QString nameOf(const QString& argument)
{
    if (!argument.startsWith('-') || argument == "-" || argument == "--")
        return QString();
    const QString name = argument.mid(argument.startsWith("--") ? 2 : 1);
    return name.section('=', 0, 0);
}

bool isAmong(const QString& name, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (name == QLatin1String(names[i]))
            return true;
    return false;
}

bool takesValue(const QString& name)
{
    return isAmong(name, WithValue, int(std::size(WithValue)));
}

bool isGuiOption(const QString& name)
{
    return takesValue(name) || isAmong(name, WithoutValue, int(std::size(WithoutValue)));
}

// How many arguments from index on belong to a toolkit option: 0 when the
// argument is none, 2 for an option with its value in the next argument. A
// value option at the very end has no value and is left to whoever reads
// the rest.
int toolkitSpan(const QStringList& arguments, int index)
{
    const QString& argument = arguments.at(index);
    const QString name = nameOf(argument);
    if (!isGuiOption(name))
        return 0;
    if (!takesValue(name) || argument.contains('='))
        return 1;
    return index + 1 < arguments.size() ? 2 : 0;
}

}

namespace GuiArguments {

QStringList fromMain(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

QStringList without(const QStringList& arguments)
{
    QStringList rest = arguments.mid(0, 1);
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == "--")
            return rest + arguments.mid(i);
        const int span = toolkitSpan(arguments, i);
        if (span == 0)
            rest.append(arguments.at(i));
        else
            i += span - 1;
    }
    return rest;
}

QString platform(const QStringList& arguments)
{
    QString value;
    for (int i = 1; i < arguments.size() && arguments.at(i) != "--"; ++i) {
        const int span = toolkitSpan(arguments, i);
        if (span == 2 && nameOf(arguments.at(i)) == "platform")
            value = arguments.at(i + 1);
        i += qMax(span, 1) - 1;
    }
    return value;
}

}
