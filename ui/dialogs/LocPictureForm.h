#pragma once

#include <QDate>
#include <QDialog>
#include <QImage>
#include <QPair>
#include <QPointF>
#include <QSqlRecord>

#include "storage/WriteOutcome.h"

#include <memory>

class QDateTime;
class QDialogButtonBox;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPushButton;

// Brings one photo into the collection: preview, a scaled JPEG copy in the
// picture store and its loc_picture row. Built without widgets it only
// loads copies for the scene.
class LocPictureForm : public QDialog {
    Q_OBJECT
public:
    LocPictureForm(int entryId, QWidget* parent);
    LocPictureForm();
    ~LocPictureForm() override;

    void setFolder(const QString& folder);
    bool isSaved() const;
    int pictureId() const;
    const QDate* fileDate() const;
    QString auxPath() const;

    void removeLocPicture(int pictureId, bool keepFile);
    static QImage loadPicture(const QSqlRecord& record, double deviceRatio = 1);
    // Where a choice of photos begins: the user's pictures folder, else home.
    static QString startDirectory();

    // Longest side to maxSide (never enlarging), then height to maxHeight:
    // PictureCopies::fitSize(), the one fitting rule.
    static QPair<double, double> fitSize(double width, double height, int maxSide, int maxHeight);

private slots:
    void clearInputVariables();
    void browsePictures();
    void addLocPicture();

private:
    // The test checks the stamp and name rules directly, the benchmark
    // times the preparation without a file dialog.
    friend class tst_LocPictureForm;
    friend class ImportBenchmark;

    // What one chosen file yields, both images from a single decode.
    struct PreparedPicture {
        QImage copy;
        QImage preview;
        QPointF previewPos;
        // As the file's header gives it; invalid when that cannot be read.
        QSize sourceSize;
    };

    void createWidgets();
    void layOut();
    void importPicture(const QString& fileName);
    void tellRefused(const QString& fileName, const QSize& sourceSize);
    void showPicture(const QImage& preview, const QPointF& pos);
    void clearPreview();
    WriteOutcome insertRow() const;
    bool writeCopy() const;
    void rememberContent();

    static PreparedPicture preparePicture(const QString& fileName);
    static QSize copySizeFor(const QSize& source);
    static QString timeStamp(const QDateTime& moment);
    static QString freeCopyPath(const QString& folder, const QString& stamp);

    bool hasWidgets;
    std::unique_ptr<QDate> m_fileDate;
    bool m_saved = false;
    int m_pictureId = 0;
    int m_entryId = -1;
    QString m_folder;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_browseButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QLabel* m_copyPathLabel = nullptr;
    QLineEdit* m_copyPathField = nullptr;
    QLineEdit* m_sourcePathField = nullptr;
    int pictHeight = 0;
    int pictWidth = 0;
    QImage m_image;
    QString m_auxPath;
    QGraphicsScene* m_previewScene = nullptr;
    QGraphicsView* m_previewView = nullptr;
};
