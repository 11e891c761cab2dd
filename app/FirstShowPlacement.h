#pragma once

#include <QObject>

class QWidget;

// Puts a floating panel that has no stored place at its default spot, a
// distance left of the window's right edge and below its top, the first time
// both are shown, as during construction the window does not have its size
// yet; at once when the window is shown already. Deletes itself once the
// panel is placed, or with the panel.
class FirstShowPlacement : public QObject {
    Q_OBJECT

public:
    FirstShowPlacement(QWidget* panel, QWidget* window, int fromRight, int down);

    // Drops a placement still waiting for the panel: it now has its place.
    static void cancel(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeWhenBothShown();
    void place();

    QWidget* m_panel;
    QWidget* m_window;
    int m_fromRight;
    int m_down;
    bool m_panelShown = false;
    bool m_windowShown = false;
};
