/*
 * Draws repeatable test photos, takes medians and runs outside programs for the import harnesses.
 * A photo is painted first and then roughened pixel by pixel, all from one seeded generator, so
 * the order of the random calls is part of the result. spawn() and succeeded() belong together:
 * the first starts a child without waiting, the second waits for that child and reaps it.
 */
#include "BenchSupport.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace BenchSupport {

// Sky and ground gradients, a few hundred overlapping shapes and fine
// lines, then sensor-like noise: entropy coding of a real photo costs about
// as much as this, which a flat test image would hide.
QImage photographic(const QSize& size, int referenceWidth, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    // A picture 10000 wide with a reference of 4000 gets shapes 2.5 times as large, so both show
    // the same kind of detail. Pen widths are not scaled.
    const double scale = double(w) / referenceWidth;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(1, QColor(205, 220, 240));
    painter.fillRect(QRectF(0, 0, w, h * 0.6), sky);
    QLinearGradient ground(0, h * 0.6, 0, h);
    ground.setColorAt(0, QColor(95, 110, 60));
    ground.setColorAt(1, QColor(60, 50, 40));
    painter.fillRect(QRectF(0, h * 0.6, w, h * 0.4), ground);
    QRandomGenerator random(seed);
    for (int i = 0; i < 400; ++i) {
        const QColor colour(random.bounded(256), random.bounded(256), random.bounded(256), 120 + random.bounded(135));
        painter.setBrush(colour);
        painter.setPen(QPen(colour.darker(150), 1 + random.bounded(6)));
        const QRectF box(random.bounded(w), random.bounded(h), (20 + random.bounded(600)) * scale,
            (20 + random.bounded(400)) * scale);
        if (i % 3 == 0)
            painter.drawEllipse(box);
        else if (i % 3 == 1)
            painter.drawRect(box);
        else
            painter.drawLine(box.topLeft(), box.bottomRight());
    }
    // The painter must let go of the image before its pixels are changed directly.
    painter.end();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Two draws of 0 to 8 less 8 give -8 to 8, with 0 the likeliest. All three channels
            // get the same value, so brightness varies; clamping stops 250 + 8 from wrapping
            // round.
            const int noise = int(random.bounded(9)) + int(random.bounded(9)) - 8;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + noise, 0, 255), std::clamp(qGreen(pixel) + noise, 0, 255),
                std::clamp(qBlue(pixel) + noise, 0, 255));
        }
    }
    return image;
}

double median(std::vector<double> values)
{
    // NAN fails every comparison, so a limit tested against it is never met.
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // An even count takes the mean of the middle two: 1, 3, 5, 9 gives 4.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

pid_t spawn(const QString& tool, const QStringList& arguments)
{
    // storage owns the bytes that argv points to, so it is filled completely first and must
    // outlive the call to posix_spawn().
    QList<QByteArray> storage { tool.toLocal8Bit() };
    for (const QString& argument : arguments)
        storage.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn() does not search PATH, so tool has to be a path to the program.
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

bool succeeded(pid_t pid)
{
    // Waiting also reaps the child, so an id can be asked about once. A program killed by a signal
    // counts as failed.
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}
