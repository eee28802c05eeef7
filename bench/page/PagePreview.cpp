/*
 * Fills a temporary collection with three groups, two series and eighteen entries, opens the main
 * window on it and runs until the user quits. The data is written before the window is made, so
 * that the window starts with a filled database. The arguments then decide whether the start view
 * stays or a listing replaces it. The collection's path is printed for a look at its files, which
 * are gone once the program ends.
 */
#include "GeneratedCollection.h"

#include "storage/ColorSetting.h"
#include "ui/mainwindow/ApplWindow.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"

#include <QApplication>
#include <QDate>
#include <QGraphicsView>
#include <QTextStream>

#include <memory>

// For looking at the screens: a small made-up collection and the main
// window showing it. Arguments: "start" (default), "listing", "once"
// (only-once listing with count badges) or "number" (the number view of
// the first badge); "schwarz" in addition turns the background black.
namespace {

// Pattern for one entry. portrait applies to its first picture only; the others stay landscape.
struct Sighting {
    const char* number;
    const char* place;
    const char* comment;
    int pictures;
    bool portrait;
};

// Chosen for variety in the tiles: a number seen three times, an entry without pictures, an empty
// comment and a long one. The umlauts reach QString as UTF-8, so the file must be saved in that
// encoding.
const Sighting Sightings[] = {
    { "11402", "Erstfeld", "Mit einem Güterzug Richtung Gotthard, kurz vor der Ausfahrt.", 3, false },
    { "11403", "Arth-Goldau", "Leerfahrt", 0, false },
    { "11402", "Bellinzona", "Nach der Revision in neuer Lackierung, mit Sonderzug.", 1, true },
    { "11409", "Olten", "Im Depot abgestellt", 2, false },
    { "11402", "Chiasso", "", 6, false },
    { "11411", "Brig",
        "Vor dem Simplon-Tunnel im Abendlicht, zusammen mit einer zweiten Maschine derselben "
        "Serie und einem Bauzug dahinter.",
        1, false },
};

void fillCollection()
{
    const QList<QByteArray> photos = GeneratedCollection::photographs(6, QSize(750, 500), 42);
    const QList<QByteArray> portraits = GeneratedCollection::photographs(1, QSize(333, 500), 7);
    for (const char* name : { "Krokodile", "Ae 6/6", "Re 460" }) {
        // The slash has to go, as it would name a subfolder: "Ae 6/6" becomes Ae66.jpg.
        const QString picture = QString("./Data/Pictures/AuxFolder/%1.jpg").arg(QString(name).remove(' ').remove('/'));
        // The hash gives each name one of the six photos; the remainder keeps the index within the
        // list.
        GeneratedCollection::writeFile(picture, photos.at(qHash(QString(name)) % photos.size()));
        GeneratedCollection::addGroup(name, picture);
    }
    // The ids 2 and 1 rely on the order of the groups above in a new database: "Krokodile" is 1,
    // "Ae 6/6" is 2. Reordering that list would hang the series under other groups.
    const int series = GeneratedCollection::addSeries("Ae 6/6", 2);
    GeneratedCollection::addSeries("Ce 6/8", 1);
    int serial = 0;
    for (int round = 0; round < 3; ++round) {
        for (const Sighting& s : Sightings) {
            // serial runs on through the rounds, so dates keep rising: the first entry of the
            // second round has serial 6 and falls on 2020-04-12.
            const QString date = QDate(2019 + round, 3, 1).addDays(7 * serial).toString(Qt::ISODate);
            const int entry = GeneratedCollection::addEntry(series, s.number, s.place, s.comment, date);
            for (int k = 0; k < s.pictures; ++k) {
                const QString copy = QString("./Data/Pictures/Folder001/%1-%2.jpg").arg(entry).arg(k);
                const bool portrait = s.portrait && k == 0;
                // Each entry starts one photo later than the one before. With serial 4, six
                // pictures take photos 4, 5, 0, 1, 2, 3, all different.
                GeneratedCollection::writeFile(copy, portrait ? portraits.first() : photos.at((serial + k) % 6));
                GeneratedCollection::addPicture(
                    entry, copy, portrait ? QSize(333, 500) : QSize(750, 500), "/home/foto/" + copy.section('/', -1));
            }
            ++serial;
        }
    }
}

// Finds the topmost item of the kind by its y position, because items() follows the stacking order
// and not the layout. Null if there is none.
Picture* firstOfKind(QGraphicsScene* scene, int kind)
{
    Picture* first = nullptr;
    for (QGraphicsItem* item : scene->items())
        if (auto* picture = qgraphicsitem_cast<Picture*>(item); picture && picture->kind() == kind)
            if (!first || picture->pos().y() < first->pos().y())
                first = picture;
    return first;
}

void showView(const QStringList& arguments)
{
    // Comes before the early return, so that "schwarz" works with the start view too.
    if (arguments.contains("schwarz"))
        ColorSetting::instance()->colorScheme().setBackgroundColor(Qt::black);
    // "number" needs the only-once listing first, since the badge to press is found there.
    const bool onlyOnce = arguments.contains("once") || arguments.contains("number");
    if (!onlyOnce && !arguments.contains("listing"))
        return;
    PictureScene* scene = ColorSetting::instance()->navigator->current();
    // Passes the scheme's colour to the scene, including a black set just above.
    scene->setBackgroundBrush(QBrush(ColorSetting::instance()->colorScheme().background(), Qt::SolidPattern));
    scene->setQuery(EntryQuery(1, onlyOnce, false, "Nummer"));
    scene->setStartIndex(1);
    scene->showEntries(false);
    if (arguments.contains("number"))
        PictureScene::handlePress(firstOfKind(scene, CountBadge));
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    GeneratedCollection::Workspace work;
    if (!work.ready())
        return 1;
    fillCollection();

    auto window = std::make_unique<ApplWindow>();
    showView(app.arguments());
    window->show();
    QTextStream(stdout) << "collection in " << work.path() << "\n" << Qt::flush;
    const int status = QApplication::exec();
    // The window goes first, while the application and the working directory still exist.
    window.reset();
    return status;
}
