#pragma once

#include "pictures/PictureFolderStore.h"
#include "storage/ColorScheme.h"

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

class QGraphicsView;
class SceneNavigator;
class TileRecord;

struct QuerySetting {
    QString name;
    int value = 0;
};

// What the whole user interface shares: colours, scene fonts, the
// remembered query choices and the picture folder store. Read from table
// settings when created, written back by destroy().
class ColorSetting {
public:
    static ColorSetting* instance();
    static void destroy();

    // 0 when the row is missing or the read fails; a failure is told to the
    // user and, when failed is given, set there.
    static int readSetting(const QString& category, const QString& name, bool* failed = nullptr);
    // False on failure, with the driver's text in error when that is given.
    static bool writeSetting(const QString& category, const QString& name, int value, QString* error = nullptr);
    // A failure is told to the user once, with the driver's text; nothing
    // of it is committed then.
    void saveSettings();

    int getQueryType(const QString& name) const;
    void setQueryType(const QString& name, int value);

    ColorScheme& colorScheme() { return m_colorScheme; }
    PictureFolderStore& folderStore() { return m_folderStore; }

    static QString fontFamily() { return QStringLiteral("Arial"); }
    void addFont(const QFont& font, int pixelSize);
    // The copy addFont() appends: set to pixelSize where the font system
    // would show the font at another size. Safe on any thread.
    static QFont atPixelSize(const QFont& font, int pixelSize);
    QFont fontAt(int index) const;

    bool singleNumber = false;
    SceneNavigator* navigator = nullptr;
    QGraphicsView* graphicsView = nullptr;

    // Records of the latest listing; shared_ptr so that this layer can own
    // them without knowing the scene's types.
    QList<std::shared_ptr<TileRecord>>& tileRecords() { return m_tileRecords; }
    void clearTileRecords() { m_tileRecords.clear(); }

private:
    ColorSetting();
    // The driver's text of the first failure; empty when all went in.
    QString writeAllSettings() const;

    // Settings that could not be read are not overwritten at the end. Set
    // while the scheme below is read, so declared before it.
    bool m_readFailed = false;
    ColorScheme m_colorScheme;
    QList<QFont> m_fonts;
    QList<QuerySetting> m_querySettings;
    PictureFolderStore m_folderStore;
    QList<std::shared_ptr<TileRecord>> m_tileRecords;
};
