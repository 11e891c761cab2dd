#pragma once

#include "../core/HubTestSupport.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

// The modifier keys held through a gesture.
struct ToolKeys {
    bool control = false;
    bool alt = false;
    bool shift = false;
};

// One layer with an empty key at frame 0, the current key; the tool tests
// drive the canvas's press, drag and release as the canvas does.
class ToolTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        layer.frames[0] = Frame();
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        hub->selection().selectedFigureIds.clear();
        hub->selection().selectedSegment = -1;
        // Modes of the options bar that other tests may leave set.
        hub->tools().moveDragMode = {false, false, false};
        hub->tools().editSelectionMode = 0;
        undo->clear();
    }
    void TearDown() override {
        hub->tools().moveDragMode = {false, false, false};
        hub->tools().setActiveTool(ToolId::Move);
        HubTest::TearDown();
    }

    Frame& key(int frame = 0) { return hub->layers.front().frames.at(frame); }

    using Keys = ToolKeys;
    void press(QPointF p, Keys k = {}) {
        hub->canvasInput().canvasMousePress(
            p, k.control && !k.alt && !k.shift, k.alt && !k.control && !k.shift,
            k.shift && !k.control && !k.alt, k.control && k.shift && !k.alt,
            k.control && k.alt && !k.shift, k.alt && k.shift && !k.control,
            k.control && k.alt && k.shift, false, false);
    }
    void drag(QPointF p, Keys k = {}) {
        hub->canvasInput().canvasMouseMove(
            p, k.shift && !k.control && !k.alt, k.control && !k.alt && !k.shift,
            k.alt && k.shift && !k.control, k.control && k.alt && k.shift, false);
    }
    void release(QPointF p, Keys k = {}) {
        hub->canvasInput().canvasMouseRelease(p, k.control && !k.alt && !k.shift,
                                              k.control && k.alt, k.control && k.shift, false);
    }
    // A press, a few moves on the way and the release.
    void gesture(QPointF from, QPointF to, Keys k = {}) {
        press(from, k);
        drag(from + (to - from) / 2, k);
        drag(to, k);
        release(to, k);
    }
};
