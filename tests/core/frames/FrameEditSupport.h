/*
 * Shared fixture for tests that edit keys: it extends HubTest with dialog runners, helpers for
 * building and reading poses on the front layer, and a fake timeline. SetUp installs the runners
 * on the hub and TearDown takes them off again before the base class cleans up.
 */
#pragma once

#include "../HubTestSupport.h"

#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"

#include <vector>

// The keys of a layer in order.
inline std::vector<int> keysOf(const Layer& layer) {
    std::vector<int> keys;
    for (const auto& [key, frame] : layer.frames)
        keys.push_back(key);
    return keys;
}

// One layer; every test chooses its keys. Dialogs fail the test unless the
// test answers them, and messages are collected.
class FrameEditTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        FrameDialogRunners runners;
        runners.insertTweenedFrames = []() -> std::optional<InsertTweenedFramesChoice> {
            // ADD_FAILURE marks the test as failed without stopping it, and the empty optional
            // then lets the command finish as if the dialog had been cancelled.
            ADD_FAILURE() << "unexpected Insert Tweened Frames dialog";
            return std::nullopt;
        };
        runners.customTween = []() -> std::optional<double> {
            ADD_FAILURE() << "unexpected custom tween dialog";
            return std::nullopt;
        };
        runners.tweenFromFrame = [](int) -> std::optional<TweenFromFrameChoice> {
            ADD_FAILURE() << "unexpected Tween From Frame dialog";
            return std::nullopt;
        };
        runners.frameRange =
            [](const FrameRangeRequest& request) -> std::optional<FrameRangeChoice> {
            ADD_FAILURE() << "unexpected range dialog " << request.title.toStdString();
            return std::nullopt;
        };
        runners.message = [this](const QString& text) { messages.append(text); };
        hub->keys().setFrameDialogRunners(runners);
    }

    void TearDown() override {
        // The message runner captures this fixture, so it must be removed while the hub is still
        // usable and before the fixture is destroyed.
        hub->keys().setFrameDialogRunners({});
        HubTest::TearDown();
    }

    void useAdvancedTimeline() {
        hub->playback().timelineMode = PlaybackService::TimelineMode::Advanced;
    }

    Layer& layer() { return hub->layers.front(); }

    // Keys at the frames, each holding figure 1 at x = the given value.
    void setPoses(std::initializer_list<std::pair<int, double>> poses, int tweenType = Linear) {
        layer().frames.clear();
        for (const auto& [key, x] : poses) {
            Figure figure = makeFigure(1, {{1, -1}});
            figure.location = QPointF(x, 0.0);
            layer().frames[key] = makeFrame({figure}, tweenType);
        }
        // The frames were written directly into the layer, past the editing services, so the
        // change has to be announced here.
        tellSceneFramesChanged();
    }

    // The key must exist, since at() throws otherwise. A key without figure 1 gives -1, so a test
    // should not rely on -1 to tell a missing figure from one placed there.
    double xAtKey(int key) {
        const Frame& frame = layer().frames.at(key);
        const Figure* figure = frame.findFigure(1);
        return figure ? figure->location.x() : -1.0;
    }

    void goTo(int frame) { hub->setPlayheadFrame(frame, true, false); }

    // Must stay above timeline: members are built in declaration order, and timeline is
    // constructed from log.
    CallLog log;
    FakeTimeline timeline{log};
    QStringList messages;
};
