#pragma once

#include "ui/scene/EntryQuery.h"

#include <QGraphicsScene>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>

struct PictureKey;
class OptionDialog;
class Picture;
class TilePicture;
class TileRecord;

// One level of the browsing scene: level 0 lists a series page by page (or
// shows the start picture), level 1 shows every sighting of one number.
class PictureScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit PictureScene(int level, QObject* parent = nullptr);
    ~PictureScene() override;

    // The effect of a press on a Picture item, by its kind, acting on the
    // navigator's current scene and the main window's view.
    static void handlePress(Picture* item);

    void showEntries(bool keepNumbers);
    void showNumberEntries(int entryId, const QString& number, int seriesId);
    void reshowNumberEntries();

    void setQuery(OptionDialog* dialog, int seriesId);
    // The same criteria without a dialog.
    void setQuery(const EntryQuery& query);
    const EntryQuery* query() const { return m_query.get(); }

    void setStartIndex(int n) { m_nextIndex = n; }
    void restorePageStart() { m_nextIndex = m_pageStart; }
    int nextIndex() const { return m_nextIndex; }
    int pageStart() const { return m_pageStart; }

    void clearItems();
    void deleteTilePictures();
    void adoptTilePictures(const QList<TilePicture*>& pictures);
    const QList<TilePicture*>& tilePictures() const { return m_tilePictures; }

    void scrollPictures(const PictureKey& key, bool forward, int entryId);
    void removePictures(const PictureKey& key);

    bool startView() const { return m_startView; }
    void setStartView(bool on) { m_startView = on; }
    int level() const { return m_level; }
    int originEntryId() const { return m_originEntryId; }
    void setOriginEntryId(int entryId) { m_originEntryId = entryId; }
    bool backgroundChanged() const { return m_backgroundChanged; }
    void setBackgroundChanged(bool on) { m_backgroundChanged = on; }
    QPointF savedPosition() const { return m_savedPosition; }
    void setSavedPosition(const QPointF& position) { m_savedPosition = position; }
    bool rebuildOnBack() const { return m_rebuildOnBack; }
    void setRebuildOnBack(bool on) { m_rebuildOnBack = on; }

    const QStringList& shownNumbers() const { return m_shownNumbers; }
    // The label of the progress dialog of the latest page.
    QString progressLabel() const { return m_progressLabel; }

signals:
    // A listing page or a number view is built and its scene rect set.
    void pageShown();

private:
    void addCaption(const QString& a, const QString& b, const QString& c);
    QString pageCaption(int total) const;
    bool takeIndex(int i, int total, bool& pageFull);
    bool pageComplete();
    bool getsTile(TileRecord& tile, const QString& number, bool seen, int& count);
    bool moreButtonWanted(int i, int total, int count, const QString& number) const;
    int addMoreButton(int y);
    void finishListing(int height);

    bool m_startView = true;
    int m_level;
    int m_originEntryId = 0;
    bool m_backgroundChanged = false;
    QList<TilePicture*> m_tilePictures;
    QPointF m_savedPosition;
    std::unique_ptr<EntryQuery> m_query;
    int m_tilesOnPage = 0;
    int m_nextIndex = 1;
    int m_pageStart = 1;
    bool m_rebuildOnBack = false;
    int m_numberEntryId = 0;
    QString m_number;
    int m_numberSeriesId = 0;
    QStringList m_shownNumbers;
    QString m_progressLabel;
};
