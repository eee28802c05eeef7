// Writes the application icon in the sizes of the hicolor theme:
// icon-sizes <Lok.png> <output folder> <size>...; <folder>/<size>.png each.
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: icon-sizes <icon.png> <folder> <size>...\n");
        return 2;
    }
    const QImage icon(arguments.at(1));
    if (icon.isNull() || !QDir().mkpath(arguments.at(2)))
        return 1;
    for (const QString& size : arguments.mid(3)) {
        const int side = size.toInt();
        const QImage scaled = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!scaled.save(QDir(arguments.at(2)).filePath(size + ".png"), "PNG"))
            return 1;
    }
    return 0;
}
