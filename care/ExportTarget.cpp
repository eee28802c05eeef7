#include "care/ExportTarget.h"

#include "pictures/ResolvedPath.h"

#include <QFile>
#include <QObject>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

const char* DataFolder = "./Data";

// QFileInfo counts a device as a file; only a regular file or a folder
// is something an export can replace whole.
bool isDeviceOrPipe(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)
        && !S_ISDIR(status.st_mode);
}

}

ExportTarget::ExportTarget(const QString& path)
    : m_resolved(ResolvedPath::of(path))
{
    if (path.isEmpty())
        m_refusal = QObject::tr("Kein Ziel angegeben.");
    else if (m_resolved.isEmpty())
        m_refusal = QObject::tr("%1 ist eine Verknüpfung, die ins Leere führt.").arg(path);
    else if (ResolvedPath::isInside(m_resolved, DataFolder))
        m_refusal = QObject::tr("%1 liegt in der Sammlung (%2); dorthin schreibt nur das Programm selbst.")
                        .arg(path, ResolvedPath::of(DataFolder));
    else if (isDeviceOrPipe(m_resolved))
        m_refusal = QObject::tr("%1 ist keine gewöhnliche Datei.").arg(path);
    if (!m_refusal.isEmpty())
        m_resolved.clear();
}

bool ExportTarget::write(const QByteArray& bytes, QString* error) const
{
    if (!m_refusal.isEmpty()) {
        *error = m_refusal;
        return false;
    }
    QSaveFile file(m_resolved);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // Bytes past the buffer are passed on at once and may come back short
    // (a full disk) without an error, which commit() would not notice.
    if (file.write(bytes) != bytes.size()) {
        *error = file.error() == QFileDevice::NoError ? QObject::tr("Der Datenträger ist voll.") : file.errorString();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
