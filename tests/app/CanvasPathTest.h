#pragma once

#include "MainWindowFixture.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"

#include <QMouseEvent>

#include <vector>

// The main window with its canvas driven as a mouse drives it, in scene points.
class CanvasPathTest : public MainWindowTest {
protected:
    void mouse(QEvent::Type type, QPointF scenePoint, Qt::MouseButtons held) {
        Viewer* viewer = window->viewer();
        const QPointF at = viewer->screenToScenePoint(scenePoint);
        QMouseEvent event(type, at, viewer->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(viewer, &event);
    }
    // A press at the first point, moves through the others and the release at the last.
    void dragThrough(const std::vector<QPointF>& points) {
        mouse(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
        for (std::size_t i = 1; i < points.size(); ++i)
            mouse(QEvent::MouseMove, points[i], Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    }
    Frame& currentKey() {
        Director* director = Director::instance();
        return *keyAt(director->layers, director->currentLayer, director->playback().currentKey);
    }
    std::size_t steps() { return Undo::instance()->undoEntries().size(); }
};
