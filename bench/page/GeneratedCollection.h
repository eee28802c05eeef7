#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include "ui/dialogs/DialogPrompt.h"

// A collection made up in the current working directory: data folders,
// database, button images, and JPEG copies that look like photographs
// (gradients, shapes and grain), so that decoding costs what real photos cost.
namespace GeneratedCollection {

// Data folders, a new database with its tables, and the run-time images.
bool create();

// count distinct JPEGs of the given size; the same seed gives the same images.
QList<QByteArray> photographs(int count, const QSize& size, unsigned seed);
bool writeFile(const QString& path, const QByteArray& bytes);

int addGroup(const QString& name, const QString& picturePath);
int addSeries(const QString& name, int groupId);
int addEntry(int seriesId, const QString& number, const QString& place, const QString& comment, const QString& date);
int addPicture(int entryId, const QString& copyPath, const QSize& size, const QString& sourcePath);
int addFleetNumber(int seriesId, const QString& number);

bool begin();
bool commit();

// The benchmark collection: one series "Re 460" of 400 entries (100
// numbers, four sightings each) with six 750 x 500 copies per entry. With
// a group picture path, its file is written too.
inline constexpr int BenchmarkEntries = 400;
inline constexpr int BenchmarkCopiesPerEntry = 6;
inline constexpr int BenchmarkNumbers = 100;
inline const QSize BenchmarkCopySize(750, 500);
int fillBenchmarkSeries(const QString& groupPicture);

// A fresh temporary working directory holding a new, empty collection,
// with the real dialogs installed: where each benchmark program runs.
class Workspace {
public:
    Workspace();
    bool ready() const { return m_ready; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    DialogPrompt m_prompt;
    bool m_ready = false;
};

}
