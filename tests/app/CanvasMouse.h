#pragma once

#include "canvas/Viewer.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <vector>

// The canvas driven as a mouse drives it, in scene points.
inline void sendCanvasMouse(Viewer& viewer, QEvent::Type type, QPointF scenePoint,
                            Qt::MouseButtons held,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at = viewer.screenToScenePoint(scenePoint);
    QMouseEvent event(type, at, viewer.mapToGlobal(at), Qt::LeftButton, held, modifiers);
    QCoreApplication::sendEvent(&viewer, &event);
}

// A press at the first point, moves through the others and the release at the last.
inline void dragCanvasThrough(Viewer& viewer, const std::vector<QPointF>& points,
                              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendCanvasMouse(viewer, QEvent::MouseButtonPress, points.front(), Qt::LeftButton, modifiers);
    for (std::size_t i = 1; i < points.size(); ++i)
        sendCanvasMouse(viewer, QEvent::MouseMove, points[i], Qt::LeftButton, modifiers);
    sendCanvasMouse(viewer, QEvent::MouseButtonRelease, points.back(), Qt::NoButton, modifiers);
}
