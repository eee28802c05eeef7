#pragma once

#include <QDialog>

// "Baureihen": the series of one group.
class LocModelForm : public QDialog
{
    Q_OBJECT
public:
    LocModelForm(int groupId, QWidget* parent);
};
