/*
 * Climbs from the receiver, or from the focus widget when the receiver is no widget, through the
 * parents until it meets a text entry.
 */
#include "widgets/TextInputFocus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

bool isTextInputFocused(QObject* receiver) {
    QWidget* widget = qobject_cast<QWidget*>(receiver);
    if (!widget)
        widget = QApplication::focusWidget();
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
            qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
            return true;
        // A combo box that is not editable counts only while its list is open, since the list then
        // takes the keys.
        if (auto* combo = qobject_cast<QComboBox*>(widget);
            combo && (combo->isEditable() || combo->view()->isVisible()))
            return true;
    }
    return false;
}
