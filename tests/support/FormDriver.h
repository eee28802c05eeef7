#pragma once

#include <QLabel>
#include <QString>
#include <QTest>
#include <QWidget>

// Finding a form's controls the way a user does (by the label beside
// them) and typing into them key by key.
namespace FormDriver {

// The control that the label with this text (without '&') stands for.
template <class T> T* buddyOf(QWidget* form, const QString& labelText)
{
    for (QLabel* label : form->findChildren<QLabel*>())
        if (QString(label->text()).remove('&') == labelText)
            return qobject_cast<T*>(label->buddy());
    return nullptr;
}

// One key event per character as a keyboard or input method sends them: a
// surrogate pair travels in one event, line feed and tab as their keys.
inline void typeText(QWidget* widget, const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QChar('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
        } else if (c == QChar('\t')) {
            QTest::keyClick(widget, Qt::Key_Tab);
        } else {
            const int length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
            i += length - 1;
        }
    }
}

}
