#pragma once

#include <QWidget>

// The thin line that marks where a dragged effect card would land, at the top
// or bottom edge of the card that owns it. Hidden until a drag passes over
// its card; follows the card's size while shown.
class FxDropLine : public QWidget {
    Q_OBJECT

public:
    explicit FxDropLine(QWidget* parent = nullptr);

    bool isBefore() const { return m_before; }
    void setBefore(bool before) { m_before = before; }
    void reposition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_before = true;
};
