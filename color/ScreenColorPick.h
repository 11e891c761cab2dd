#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QWidget>

// Picks one colour anywhere on the screen: covers the screen with a still
// of itself, so the pick sees what the user saw, and reports the pixel under
// the left click. Escape or another button gives up. Deletes itself.
class ScreenColorPick : public QWidget {
    Q_OBJECT

public:
    explicit ScreenColorPick(QScreen* screen);

    // The colour of a point of the still, in the screen's coordinates;
    // invalid outside it.
    QColor colorAt(const QPoint& global) const;

signals:
    void picked(QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_still;
    QRect m_screenRect;
};

// The icon of the buttons that start a screen colour pick.
QIcon eyedropperIcon();
