#include "app/Startup.h"

#include <QApplication>
#include <QImageReader>
#include <QSqlDatabase>
#include <QTextStream>

// Tells which toolkit plugins are found once the plugin path is set as the
// program sets it: SQLite driver, image formats, the search path.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Startup::setPluginPath();

    QStringList formats;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        formats.append(QString::fromLatin1(format));
    QTextStream out(stdout);
    out << "sqlite " << (QSqlDatabase::isDriverAvailable("QSQLITE") ? "true" : "false") << '\n'
        << formats.join(' ') << '\n'
        << QCoreApplication::libraryPaths().join(';') << '\n';
    return 0;
}
