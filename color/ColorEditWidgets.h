#pragma once

#include "model/GradientData.h"

#include <QWidget>

#include <functional>

// The editing surface of the colour picker. Pure views: the picker writes
// their display state, they report the user's gestures through callbacks
// (an empty callback is skipped) and never change the paint themselves.

// A bar showing the stops over a checkerboard, a handle under each stop and,
// with two stops or more, a remove button under each handle.
class GradientStopRampWidget : public QWidget {
public:
    explicit GradientStopRampWidget(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Index of the handle (or remove button) under the point, the later stop
    // first where they overlap; -1 for none.
    int stopHandleAt(const QPoint& point) const;
    int removeButtonAt(const QPoint& point) const;
    QRect barRect() const;
    double stopX(double position) const;
    double positionFromX(int x) const;

    std::function<void(int)> onStopSelected;
    std::function<void(double)> onStopAdded;
    std::function<void(int, double)> onStopMoved;
    std::function<void(int)> onStopRemoved;
    std::function<void()> onDragStarted;
    std::function<void()> onDragFinished;
    GradientData gradient = GradientData::fromColor(Qt::white);
    int selectedIndex = 0;
    int dragIndex = -1;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A surface whose value follows the pointer while the left button is down:
// the press starts the drag and takes its point, moves follow, the release
// ends it.
class PointDragWidget : public QWidget {
public:
    using QWidget::QWidget;

    std::function<void()> onDragStarted;
    std::function<void()> onDragFinished;

protected:
    virtual void takePoint(const QPoint& point) = 0;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// A vertical hue strip, hue 0 at the top.
class HueSliderWidget : public PointDragWidget {
public:
    explicit HueSliderWidget(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setHueFromPoint(const QPoint& point, bool notify);

    std::function<void(int)> onHueChanged;
    int hue = 0;

protected:
    void takePoint(const QPoint& point) override { setHueFromPoint(point, true); }
    void paintEvent(QPaintEvent* event) override;

private:
    QRect track() const;
};

// Saturation across, value up (255 at the top) for the current hue.
class SaturationValuePicker : public PointDragWidget {
public:
    explicit SaturationValuePicker(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setFromPoint(const QPoint& point, bool notify);

    std::function<void(int, int)> onChanged;
    int hue = 0;
    int saturation = 0;
    int value = 255;

protected:
    void takePoint(const QPoint& point) override { setFromPoint(point, true); }
    void paintEvent(QPaintEvent* event) override;

private:
    QRect area() const;
};

// The checkerboard that shows transparency under paints.
QBrush checkerboardBrush();
