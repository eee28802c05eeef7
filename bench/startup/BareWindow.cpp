#include "WindowCloser.h"

#include <QApplication>
#include <QMainWindow>

// The floor: the least a Qt program does to show a window of the same size.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    WindowCloser::install();
    QMainWindow window;
    window.resize(1280, 850);
    window.show();
    return QApplication::exec();
}
