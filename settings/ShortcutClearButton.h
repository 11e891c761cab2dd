#pragma once

#include <QToolButton>

// The round "clear" button of a shortcut row. It paints itself: a style
// sheet on each of the table's few hundred buttons cost half of an open.
class ShortcutClearButton : public QToolButton {
public:
    explicit ShortcutClearButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
