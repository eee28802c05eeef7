#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Decides which numbered folder below ./Data/Pictures receives the next
// entry-picture copies, and adds folders in pairs as the collection grows.
class PictureFolderStore {
public:
    // Scans the folders and makes the first choice, so that the folders a
    // grown collection needs are there from the start and the counts are
    // those of the start.
    PictureFolderStore();

    QString currentFolder() const;
    void pictureStored(bool written);

    static int folderCapacity(int folders);
    static QString folderName(int number);

private:
    void chooseFolder();
    int scanFolders();
    QString makeFolder(int number);

    static constexpr int StoresPerChoice = 10;

    int m_capacity = 0;
    int m_countdown = 0;
    int m_total = 0;
    QString m_currentFolder;
    QStringList m_folderNames;
    QList<int> m_fileCounts;
};
