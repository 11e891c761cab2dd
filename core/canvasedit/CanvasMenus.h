#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

#include <functional>

class Figure;
class Hub;
class QMenu;

// The context menus: the canvas's right-click menu, and the runner every
// context menu of the canvas and the timelines goes through.
class CanvasMenus : public QObject {
    Q_OBJECT

public:
    explicit CanvasMenus(Hub& hub);

    // The right click's menu: the click selects what it hits, then the
    // actions fitting the figure, segment or image, or the canvas's own.
    void canvasContextMenu(QPointF scenePoint, QPointF screenPoint);
    void buildFigureMenu(QMenu& menu, const Figure& figure);
    // Runs the canvas context menu at a screen point; tests replace it.
    using CanvasMenuRunner = std::function<void(QMenu&, QPoint)>;
    void setCanvasMenuRunner(CanvasMenuRunner runner);
    // Every context menu of the canvas and the timelines runs through the
    // runner when one is set, so tests can pick an entry without a modal loop.
    void runMenu(QMenu& menu, QPoint screenPoint);

    CanvasMenuRunner canvasMenuRunner;

private:
    Hub& m_hub;
};
