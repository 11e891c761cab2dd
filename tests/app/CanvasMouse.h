#pragma once

#include "canvas/Viewer.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <vector>

// The canvas driven as a mouse drives it, in scene points.
inline void sendCanvasMouse(Viewer& viewer, QEvent::Type type, QPointF scenePoint,
                            Qt::MouseButtons held) {
    const QPointF at = viewer.screenToScenePoint(scenePoint);
    QMouseEvent event(type, at, viewer.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &event);
}

// A press at the first point, moves through the others and the release at the last.
inline void dragCanvasThrough(Viewer& viewer, const std::vector<QPointF>& points) {
    sendCanvasMouse(viewer, QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
    for (std::size_t i = 1; i < points.size(); ++i)
        sendCanvasMouse(viewer, QEvent::MouseMove, points[i], Qt::LeftButton);
    sendCanvasMouse(viewer, QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
}
