#pragma once

#include <QDialog>

class PictureScrollList;

// "Baureihe-Gruppen (mit Bild)" maintains the series groups; the second
// constructor builds the small "Baureihe-Gruppen" window that moves one
// series into another group.
class LocGroupForm : public QDialog
{
    Q_OBJECT
public:
    LocGroupForm(PictureScrollList* groupList, QWidget* parent);
    LocGroupForm(int seriesId, const QString& seriesName, int groupId, QWidget* parent);
};
