#pragma once

#include <QDialog>
#include <QImage>
#include <QPair>
#include <QSqlRecord>

class QDate;

// Brings one photo into the collection: preview, a scaled JPEG copy in the
// picture store and its loc_picture row. Built without widgets it only
// loads copies for the scene.
class LocPictureForm : public QDialog
{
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
    QImage loadPicture(const QSqlRecord& record);

    // Longest side to maxSide (never enlarging), then height to maxHeight.
    static QPair<double, double> fitSize(double width, double height, int maxSide, int maxHeight);
};
