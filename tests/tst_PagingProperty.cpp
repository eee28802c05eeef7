/*
 * Checks the paging of the entry list by comparing two separately made Page values: shownPage()
 * reads one off the scene's items, and ReferencePaging works one out from the entries alone.
 * fillRandomSeries() stores a collection drawn from a seed and listingEntries() reads it back in
 * the query's order. The test then presses the more button and asks the model for its next page,
 * in step, until no button is left. Both sides carry the next index and the numbers shown from
 * page to page, so each press needs exactly one call of ReferencePaging::page().
 */
#include "storage/ColorSetting.h"
#include "storage/LocDataManager.h"
#include "support/SceneCollection.h"
#include "support/SceneItems.h"
#include "support/SceneWorkspace.h"
#include "support/TestSupport.h"
#include "ui/scene/EntryQuery.h"
#include "ui/scene/Picture.h"
#include "ui/scene/PictureScene.h"
#include "ui/scene/SceneNavigator.h"
#include "ui/scene/TextItem.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace SceneCollection;
using namespace SceneItems;

// Random collections, every query choice and every start entry the query
// dialog offers: the pages the scene builds, followed through "mehr" to the
// end, against a plain model of the paging rules kept here.
class tst_PagingProperty : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesMatchTheRules_data();
    void pagesMatchTheRules();

private:
    std::unique_ptr<SceneWorkspace<RecordingPrompt>> m_workspace;
};

namespace {

// Counts entries read, not tiles shown: a page that hides some of its entries is still full at
// entry 40, 80 and so on.
const int PageSize = 40;
// A single-number page that has passed its full mark reads on until it holds at least this many
// tiles.
const int SingleNumberPageTiles = 20;
const int FirstTileTop = 80;
const int TileGap = 30;
const QString SeriesName = "Re 4/4";
const QStringList Places = { "Bern", "Olten", "Brig", "Chur" };

struct ReferenceEntry {
    int id = 0;
    QString number;
    bool withPictures = false;
};

// What a page shows, as the scene's items tell it.
struct Page {
    QString caption;
    QString progressLabel;
    // Per tile, top to bottom: entry id, the y of its edit button and the
    // count its badge shows (0 without a badge).
    QList<std::tuple<int, int, int>> tiles;
    bool more = false;
    int moreY = 0;
    // Counted from 1: the entry the next page starts with, one past the last entry read.
    int nextIndex = 0;
    // Compared as a list, so the order in which the numbers first got a tile matters too.
    QStringList shownNumbers;

    // A field added to Page must be added here as well, or a difference in it goes unnoticed, and
    // to describe(), or the failure message does not show it.
    bool operator==(const Page& other) const
    {
        return caption == other.caption && progressLabel == other.progressLabel && tiles == other.tiles
            && more == other.more && moreY == other.moreY && nextIndex == other.nextIndex
            && shownNumbers == other.shownNumbers;
    }
};

// Text for the failure message; a tile reads 12@255#3 for entry 12 with its edit button at y 255
// and a badge of 3.
QString describe(const Page& page)
{
    QStringList tiles;
    for (const auto& [id, y, count] : page.tiles)
        tiles.append(QString("%1@%2#%3").arg(id).arg(y).arg(count));
    return QString("caption '%1', label '%2', next %3, more %4 at %5, tiles [%6], shown [%7]")
        .arg(page.caption, page.progressLabel)
        .arg(page.nextIndex)
        .arg(page.more)
        .arg(page.moreY)
        .arg(tiles.join(' '), page.shownNumbers.join(' '));
}

// The paging rules, written out plainly over the listing's entries.
class ReferencePaging {
public:
    ReferencePaging(const QList<ReferenceEntry>& entries, bool onlyOnce, bool withPictures, int start)
        : m_entries(entries)
        , m_onlyOnce(onlyOnce)
        , m_withPictures(withPictures)
        , m_next(start)
    {
    }

    // Builds the page that begins at m_next and moves m_next past the entries read, so calls must
    // come in page order. With keepNumbers false the numbers shown so far are forgotten, as for a
    // newly opened list; with true they carry over, as after the more button. If m_next already
    // lies past the last entry, the page has no tiles and no button.
    Page page(bool keepNumbers)
    {
        const int total = int(m_entries.size());
        Page page;
        page.caption = QString("%1 %2 der Baureihe %3").arg(total).arg(total == 1 ? "Eintrag" : "Einträge", SeriesName);
        // Must come before the loop, because the words depend on where the page starts: 100
        // entries from 41 give "Weitere 40 von 100 Einträge laden...". With 7 entries the words
        // are empty and the label begins with a space.
        page.progressLabel = QString("%1 %2 Einträge laden...").arg(pagingWords(total)).arg(total);
        if (!keepNumbers)
            m_shown.clear();
        bool pageFull = false;
        int tilesOnPage = 0;
        int y = FirstTileTop;
        for (int i = 1; i <= total; ++i) {
            // Skips to the first entry of the page; from there i and m_next rise together, so each
            // later entry is taken.
            if (m_next != i)
                continue;
            // Tested before m_next moves on: of 41 entries the 40th fills the page, of exactly 40
            // it does not, as nothing follows. The flag stays set, so a single-number page can end
            // later, say at entry 57 if that brings its 20th tile.
            if (m_next % PageSize == 0 && m_next < total)
                pageFull = true;
            ++m_next;
            const ReferenceEntry& entry = m_entries.at(i - 1);
            const bool seen = m_shown.contains(entry.number);
            int count = 0;
            bool tile = true;
            // An entry dropped for lack of pictures does not record its number, so a later entry
            // with the same number and a picture still gets a tile.
            if (m_withPictures && (!entry.withPictures || (m_onlyOnce && seen))) {
                tile = false;
            } else if (m_onlyOnce) {
                tile = !seen;
                if (tile) {
                    m_shown.append(entry.number);
                    count = sightings(entry.number);
                }
            }
            if (tile) {
                // A tile at y 80 with pictures has its edit button at 255 and the next tile at
                // 310; without pictures these are 145 and 200.
                const int height = entry.withPictures ? 200 : 90;
                page.tiles.append({ entry.id, y + height - 25, count > 1 ? count : 0 });
                y += height + TileGap;
                ++tilesOnPage;
            }
            // Without the single-number choice the page ends on the entry that filled it, however
            // few tiles it holds.
            if (pageFull && (!m_onlyOnce || tilesOnPage >= SingleNumberPageTiles)) {
                page.more = moreWanted(i, total, count, entry.number);
                // y already includes the gap after the last tile, so the button stands 20 below
                // that tile.
                page.moreY = page.more ? y - 10 : 0;
                break;
            }
        }
        page.nextIndex = m_next;
        page.shownNumbers = m_shown;
        return page;
    }

private:
    QString pagingWords(int total) const
    {
        if (total <= PageSize)
            return QString();
        const QString amount = m_onlyOnce ? "20*n" : "40";
        return m_next <= 1 ? amount + " von" : "Weitere " + amount + " von";
    }

    // Counts over the whole listing, including entries before the start index and entries hidden
    // for lack of pictures.
    int sightings(const QString& number) const
    {
        return int(std::count_if(
            m_entries.cbegin(), m_entries.cend(), [&number](const ReferenceEntry& e) { return e.number == number; }));
    }

    // Decides on the button once the page has ended at entry i. On a single-number page it is left
    // out when the number just read is the last one shown and its sightings reach past the end: at
    // entry 57 of 59 with 3 sightings, 57 + 3 > 59 gives no button. A number sighted once keeps
    // it.
    bool moreWanted(int i, int total, int count, const QString& number) const
    {
        if (!m_onlyOnce || m_shown.isEmpty() || count == 1)
            return true;
        // Entry i brought no tile, so count says nothing about its number; the sightings are
        // looked up only if that number is the last one shown.
        if (count == 0) {
            if (number != m_shown.last())
                return true;
            count = sightings(number);
        }
        return !(count > 0 && i + count > total);
    }

    QList<ReferenceEntry> m_entries;
    bool m_onlyOnce;
    bool m_withPictures;
    int m_next;
    QStringList m_shown;
};

// The count text beside a badge: highlighted, at the badge's height.
int badgeCount(QGraphicsScene* scene, const Picture* badge)
{
    for (QGraphicsItem* item : scene->items())
        if (auto* text = qgraphicsitem_cast<TextItem*>(item);
            text && text->pos().y() == badge->pos().y() && text->pos().x() > badge->pos().x())
            return text->toPlainText().toInt();
    // The model's counts are 0 or above 1, so -1 for a badge without its text makes the comparison
    // fail.
    return -1;
}

// The caption is found by its fixed position, and badges are matched to tiles by entry id. Tiles
// stay in the order picturesOf() gives them; the model lists them top to bottom, so another order
// fails the test.
Page shownPage(PictureScene* scene)
{
    Page page;
    for (QGraphicsItem* item : scene->items())
        if (auto* text = qgraphicsitem_cast<TextItem*>(item); text && text->pos() == QPointF(350, 20))
            page.caption = text->toPlainText();
    page.progressLabel = scene->progressLabel();
    QHash<int, int> counts;
    for (Picture* badge : picturesOf(scene, CountBadge))
        counts.insert(badge->id(), badgeCount(scene, badge));
    // An id without a badge yields 0 here, which is also how the model marks a tile without one.
    for (Picture* edit : picturesOf(scene, EditButton))
        page.tiles.append({ edit->id(), int(edit->pos().y()), counts.value(edit->id()) });
    const QList<Picture*> more = picturesOf(scene, MoreButton);
    page.more = !more.isEmpty();
    page.moreY = page.more ? int(more.first()->pos().y()) : 0;
    page.nextIndex = scene->nextIndex();
    page.shownNumbers = scene->shownNumbers();
    return page;
}

// Entries of one series with repeating numbers, equal dates, places that
// repeat, and pictures present, absent or with their copy missing; in some
// the later entries all bring new numbers. A crowded series has many more
// entries on a handful of days and numbers, so that entries equal in every
// sort column meet at the ends of the stretches the pages read.
int fillRandomSeries(quint32 seed, bool crowded)
{
    // All random values come from this one generator, so adding, removing or moving a draw changes
    // the collection behind each seed.
    QRandomGenerator random(seed);
    const int series = addSeries(SeriesName, addGroup("Loks"));
    // The upper bounds are exclusive: a crowded series has 120 to 259 entries with 1 to 7 numbers
    // on 1 to 3 days, another 1 to 129 entries.
    const int total = crowded ? int(random.bounded(120, 260)) : int(random.bounded(1, 130));
    const int numbers = crowded ? int(random.bounded(1, 8)) : int(random.bounded(1, 60));
    const QDate first(2019, 6, 1);
    const int days = crowded ? int(random.bounded(1, 4)) : int(random.bounded(1, 90));
    // From here on every number is new: a page may then end on its last entry.
    const int freshFrom = random.bounded(2) ? int(random.bounded(total)) : total;
    inTransaction([&] {
        for (int i = 0; i < total; ++i) {
            const QString number = i >= freshFrom ? QString("U%1").arg(i, 3, 10, QChar('0'))
                                                  : QString("N%1").arg(random.bounded(numbers), 2, 10, QChar('0'));
            const int entry
                = addEntry(series, number, first.addDays(random.bounded(days)), Places.at(random.bounded(4)));
            // About six in ten entries get one to three pictures. A missing copy applies to all
            // pictures of its entry, which listingEntries() then reports as having none.
            const int pictures = random.bounded(10) < 6 ? int(random.bounded(1, 4)) : 0;
            const bool missingCopy = random.bounded(10) == 0;
            for (int k = 0; k < pictures; ++k)
                addPicture(entry, 12, 8, !missingCopy);
        }
    });
    return series;
}

// The listing's entries in the order of the listing's own statement, with
// whether any of their copies can be opened.
QList<ReferenceEntry> listingEntries(int series, const QString& orderClause)
{
    // Since the model takes its order from here, entries that tie in the sort column do not upset
    // it; whether the sorting itself is right is not tested.
    QList<QSqlRecord> records;
    LocDataManager::instance()->getLocseenOfModel(series, orderClause, records);
    QList<ReferenceEntry> entries;
    for (const QSqlRecord& record : records) {
        ReferenceEntry entry;
        entry.id = record.value("id").toInt();
        entry.number = record.value("nummer").toString();
        QList<QSqlRecord> pictures;
        LocDataManager::instance()->getPicturesOfLocseen(entry.id, pictures);
        // One existing copy is enough, and an entry without any pictures gives false.
        entry.withPictures = std::any_of(pictures.cbegin(), pictures.cend(),
            [](const QSqlRecord& p) { return QFile::exists(p.value("pictAuxPath").toString()); });
        entries.append(entry);
    }
    return entries;
}

}

// Runs before each data row, so every seed fills a workspace of its own.
void tst_PagingProperty::init()
{
    m_workspace = std::make_unique<SceneWorkspace<RecordingPrompt>>();
}

void tst_PagingProperty::cleanup()
{
    m_workspace.reset();
}

void tst_PagingProperty::pagesMatchTheRules_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("crowded");
    for (quint32 seed = 1; seed <= 10; ++seed)
        QTest::addRow("collection %u", seed) << seed << false;
    for (quint32 seed = 11; seed <= 14; ++seed)
        QTest::addRow("crowded collection %u", seed) << seed << true;
}

void tst_PagingProperty::pagesMatchTheRules()
{
    QFETCH(quint32, seed);
    QFETCH(bool, crowded);
    const int series = fillRandomSeries(seed, crowded);
    const int total = LocDataManager::instance()->countLocseenOfModel(series);
    // Each entry that can open a page when 40 are read at a time: 1, 41 and 81 for 95 entries.
    QList<int> starts = { 1 };
    for (int start = PageSize + 1; start <= total; start += PageSize)
        starts.append(start);
    int pages = 0;
    for (bool onlyOnce : { false, true })
        for (bool withPictures : { false, true })
            for (const char* sort : { "Datum", "Nummer", "Ort" }) {
                const EntryQuery query(series, onlyOnce, withPictures, sort);
                const QList<ReferenceEntry> entries = listingEntries(series, query.orderClause());
                for (int start : starts) {
                    const QString choice = QString("once %1, pictures %2, %3, start %4")
                                               .arg(onlyOnce)
                                               .arg(withPictures)
                                               .arg(sort)
                                               .arg(start);
                    ReferencePaging reference(entries, onlyOnce, withPictures, start);
                    PictureScene* scene = currentScene();
                    scene->clearItems();
                    scene->setQuery(query);
                    scene->setStartIndex(start);
                    scene->showEntries(false);
                    // Pairs with showEntries(false) above: the model starts with no numbers shown.
                    Page expected = reference.page(false);
                    for (int page = 1;; ++page) {
                        ++pages;
                        const Page shown = shownPage(scene);
                        QVERIFY2(shown == expected,
                            qPrintable(QString("%1, page %2:\n shown    %3\n expected %4")
                                           .arg(choice)
                                           .arg(page)
                                           .arg(describe(shown), describe(expected))));
                        // The walk comes to an end because a page with a button has read at least
                        // one entry, and a page past the last entry has no button.
                        if (!shown.more)
                            break;
                        // The scene goes on from its own state, and page(true) takes the model the
                        // same step further with its numbers kept.
                        PictureScene::handlePress(picturesOf(scene, MoreButton).first());
                        expected = reference.page(true);
                    }
                }
            }
    // Two by two choices and three sort orders make 12 queries, each with at least one page per
    // start; a lower count would mean that combinations were skipped.
    QVERIFY(pages >= 12 * starts.size());
}

QTEST_MAIN(tst_PagingProperty)
#include "tst_PagingProperty.moc"
