#include "app/EarlyWork.h"

#include "storage/ImageFile.h"

#include <QFontDatabase>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

EarlyWork::EarlyWork()
    : m_windowIcon(QtConcurrent::run([] { return ImageFile::read(WindowIconPath); }))
    // The font database is filled once per process, under its own lock.
    , m_fonts(QtConcurrent::run([] { QFontDatabase::families(); }))
{
}

EarlyWork::~EarlyWork()
{
    m_windowIcon.waitForFinished();
    m_fonts.waitForFinished();
}

QIcon EarlyWork::windowIcon()
{
    const QImage image = m_windowIcon.result();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
