#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

// What the import harnesses share: their photos, their medians and the
// programs they time beside the import.
namespace BenchSupport {

// Shapes are sized for a picture referenceWidth wide; the same seed draws
// the same photo.
QImage photographic(const QSize& size, int referenceWidth, quint32 seed = 11);
double median(std::vector<double> values);
// The started program's id; 0 when it could not start.
pid_t spawn(const QString& tool, const QStringList& arguments);
// Waits for the program to end; true when it ended with status 0.
bool succeeded(pid_t pid);

}
