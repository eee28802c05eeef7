#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Gives the keyboard back to the browsing view whenever a dialog closes,
// so that the keys work on the scene again without a click into it.
class ViewFocusKeeper : public QObject {
public:
    ViewFocusKeeper(QWidget* view, QObject* parent);
    ~ViewFocusKeeper() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_view;
};
