#pragma once

#include "CanvasMouse.h"
#include "MainWindowFixture.h"

#include "core/Undo.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"

#include <vector>

// The main window with its canvas driven as a mouse drives it, in scene points.
class CanvasPathTest : public MainWindowTest {
protected:
    void mouse(QEvent::Type type, QPointF scenePoint, Qt::MouseButtons held) {
        sendCanvasMouse(*window->viewer(), type, scenePoint, held);
    }
    void dragThrough(const std::vector<QPointF>& points) {
        dragCanvasThrough(*window->viewer(), points);
    }
    Frame& currentKey() {
        Director* hub = Director::instance();
        return *keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    }
    std::size_t steps() { return Undo::instance()->undoEntries().size(); }
};
