#pragma once

#include <QFrame>

// The thin line that marks where a dragged effect card would land, above or
// below the card that owns it. Hidden until a drag passes over its card.
class FxDropLine : public QFrame {
    Q_OBJECT

public:
    explicit FxDropLine(QWidget* parent = nullptr);

    bool isBefore() const { return m_before; }
    void setBefore(bool before) { m_before = before; }

private:
    bool m_before = true;
};
