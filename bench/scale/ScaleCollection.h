#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A lifetime's collection laid out as the program lays it out: groups with
// their pictures, series, entries with six copies each in the numbered
// folders the folder store would have made, written in one transaction.
// The copies are hard links of a few dozen distinct photos.
namespace ScaleCollection {

// The two series the scenes are measured on; their first pages hold the
// same entries at every size.
inline const char* BigSeries = "Re 460";
inline const char* FewPicturesSeries = "Ae 6/6";
// Seen 50 times in the big series at every size.
inline const char* FrequentNumber = "460 000";

// entries in all; root is the working directory the program runs in.
// photos are the distinct JPEG files the copies link to (outside Data).
bool make(const QString& root, int entries, const QStringList& photos);

// The numbered folders the store keeps for that many copies.
int folderCount(int copies);

}
