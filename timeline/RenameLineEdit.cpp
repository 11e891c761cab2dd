/*
 * Routes Escape and focus loss to optional callbacks; other keys reach QLineEdit.
 */
#include "timeline/RenameLineEdit.h"

#include <QKeyEvent>

void RenameLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        // Escape ends here even with no callback set.
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RenameLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (onFocusOut)
        onFocusOut();
}
