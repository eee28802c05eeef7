#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// Where the program's own run-time images are read: below the working
// directory, where they have always been, then in the share folder that the
// install puts beside the executable. A data folder may hold a folder
// "images" of the user's own photos, so a file missing there or not
// decoding gives way to the installed one.
class RuntimeFiles {
public:
    // The files of this program, found from its executable's folder.
    RuntimeFiles();
    // The files of the install whose executable lies in executableFolder.
    explicit RuntimeFiles(const QString& executableFolder);

    // "./<name>", then the installed one; the caller takes the first that decodes.
    QStringList places(const QString& name) const;
    // The icon of the first place that gives one; null when none does.
    QIcon icon(const QString& name) const;
    QString shareFolder() const { return m_shareFolder; }

    // For tests: the executable's folder that stands for this program's.
    static void setExecutableFolder(const QString& folder);

private:
    QString m_shareFolder;
};
