#pragma once

#include <QStringList>

// The toolkit's own arguments for the window (-platform offscreen, -style
// fusion, -reverse ...), which QGuiApplication and QApplication take out of
// the arguments themselves; like the toolkit, these accept one dash or two.
namespace GuiArguments {

// The arguments as main() has them, before an application object exists.
QStringList fromMain(int argc, char** argv);

// The arguments without those of the toolkit and their values; the first,
// the program, stays.
QStringList without(const QStringList& arguments);
// The value of -platform, empty when it is not given; the toolkit takes it
// only as the next argument, not as -platform=NAME.
QString platform(const QStringList& arguments);

}
