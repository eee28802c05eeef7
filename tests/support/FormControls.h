#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Buttons and actions found by their text and table rows clicked by what
// they show.
namespace FormControls {

// A button's text as the user reads it, without the '&' of its shortcut.
inline QString shownText(const QAbstractButton* button)
{
    return QString(button->text()).remove('&');
}

// The button that shows text; a visible one before a hidden one, nullptr
// when there is none.
template <class Button = QPushButton> Button* button(QWidget* window, const QString& text)
{
    Button* hidden = nullptr;
    for (Button* candidate : window->findChildren<Button*>()) {
        if (shownText(candidate) != text)
            continue;
        if (candidate->isVisible())
            return candidate;
        if (!hidden)
            hidden = candidate;
    }
    return hidden;
}

// The action that shows text, wherever the window holds it.
inline QAction* action(QWidget* window, const QString& text)
{
    for (QAction* candidate : window->findChildren<QAction*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// The main window's button for the background colour, known by its tool tip.
inline QToolButton* backgroundButton(QWidget* window)
{
    for (QToolButton* candidate : window->findChildren<QToolButton*>())
        if (candidate->toolTip() == "Hintergrundfarbe")
            return candidate;
    return nullptr;
}

// The tool bar button of the action that shows actionText.
inline QToolButton* toolButton(QWidget* window, const QString& actionText)
{
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* candidate : bar->actions())
            if (candidate->text() == actionText)
                return qobject_cast<QToolButton*>(bar->widgetForAction(candidate));
    return nullptr;
}

inline QDialogButtonBox::ButtonRole roleOf(QWidget* window, const QString& text)
{
    QPushButton* found = button(window, text);
    auto* box = found ? qobject_cast<QDialogButtonBox*>(found->parentWidget()) : nullptr;
    return box ? box->buttonRole(found) : QDialogButtonBox::InvalidRole;
}

inline QTableView* table(QWidget* window)
{
    return window->findChild<QTableView*>();
}

// The texts of one column, top to bottom.
inline QStringList listed(QTableView* view, int column = 1)
{
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts.append(view->model()->index(row, column).data().toString());
    return texts;
}

// Clicks the row whose column 1 shows text; false when no row does.
inline bool clickRow(QTableView* view, const QString& text)
{
    const int row = listed(view).indexOf(text);
    if (row < 0)
        return false;
    const QModelIndex index = view->model()->index(row, 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return true;
}

}
