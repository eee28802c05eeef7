#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Decides which numbered folder below ./Data/Pictures receives the next
// entry-picture copies, and adds folders in pairs as the collection grows.
class PictureFolderStore {
public:
    // The folders are scanned when a folder is first asked for, not at
    // start-up: a large collection has tens of thousands of copies to count.
    PictureFolderStore() = default;

    QString currentFolder();
    void pictureStored(bool written);

    static int folderCapacity(int folders);
    static QString folderName(int number);

private:
    void chooseFolder();
    int scanFolders();
    QString makeFolder(int number);

    static constexpr int StoresPerChoice = 10;

    int m_capacity = 0;
    // Counts from start-up, as if the folders had been scanned then.
    int m_countdown = StoresPerChoice;
    bool m_chosen = false;
    int m_total = 0;
    QString m_currentFolder;
    QStringList m_folderNames;
    QList<int> m_fileCounts;
};
