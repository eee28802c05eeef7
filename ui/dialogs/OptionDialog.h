#pragma once

#include <QDialog>
#include <QList>
#include <QSqlRecord>

// "Benutzereingabe": series, start entry and the three query choices for
// one series group.
class OptionDialog : public QDialog
{
    Q_OBJECT
public:
    OptionDialog(const QList<QSqlRecord>& series, int groupId, QWidget* parent = nullptr);

    int getModelPosition() const;
    int getStartEntry() const;
    // These three also remember their choice in the settings store.
    QString getSingleOrMultiText();
    QString getPicturesText();
    QString getSortText();
};
