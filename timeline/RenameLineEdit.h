#pragma once

#include <QLineEdit>

#include <functional>

// The one-line popup editor of the layer panel: Escape cancels, losing the
// focus commits (as Return does, through returnPressed).
class RenameLineEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    std::function<void()> onCancel;
    std::function<void()> onFocusOut;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
