/*
 * Puts the rigged picture scene into the hub for each test and gives short ways to reach its
 * figures, segments and skin bones by id and key. SetUp resets the selection, the rig target, the
 * bind pose snapshot and any pending edit, so a test starts outside bone editing and chooses its
 * own target with editBones. The lookups go to the live model each time, which is why tests call
 * them again after an edit or undo instead of holding on to a result.
 */
#pragma once

#include "../core/HubTestSupport.h"
#include "RigScene.h"

#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "rig/RigService.h"

#include <QSignalSpy>

#include <cmath>

// The rig scene (RigScene.h) on the keys given; key 0 is current.
class RigSceneTest : public HubTest {
protected:
    void SetUp() override {
        // The base class comes first, since the hub and the undo stack are used right below.
        HubTest::SetUp();
        RigScene::setUp(*hub, keys());
        hub->playback().playhead = 0;
        hub->selection().selectedFrames = {0};
        hub->selection().selectedFigureIds.clear();
        hub->selection().selectedSegment = -1;
        rig().rigTargetFigureId = rig().rigTargetSegmentId = -1;
        rig().selectedBoneId = -1;
        rig().snapshot = BindPoseSnapshot{};
        rig().pending = PendingRigEdit{};
        rig().anchor = RigAnchor{};
        undo->clear();
    }
    void TearDown() override {
        rig().rigTargetFigureId = rig().rigTargetSegmentId = -1;
        rig().snapshot = BindPoseSnapshot{};
        rig().setRigidityPaintMode(false);
        hub->images.clear();
        hub->imageGroups.clear();
        HubTest::TearDown();
    }
    // Override to get more keys; key 0 has to be among them, because SetUp selects it and the
    // helpers default to it.
    virtual std::vector<int> keys() const { return {0}; }

    static Figure hostFigure() { return RigScene::hostFigure(); }
    // A limb hanging from parent, ending at the scene point.
    static void addLimb(Figure& figure, int id, int parent, QPointF end) {
        Segment segment;
        segment.id = id;
        segment.parent = parent;
        // Added before the end is set, so a pointer to another segment taken earlier may no longer
        // hold.
        figure.segments.push_back(segment);
        const Utilities& utilities = Utilities::instance();
        const int index = figure.segmentIndex(parent);
        // A parent that is not found, such as -1, makes the limb start at the figure's location.
        // Under the host the base is (0, 100), so an end of (50, 100) is stored as the vector (50,
        // 0).
        const QPointF base =
            index < 0 ? figure.location : utilities.segmentPosition(figure, figure.segments[index]);
        figure.segments.back().setVector(end - base);
        figure.segments.back().updateAngleAndLength();
    }

    RigService& rig() { return hub->rig(); }
    Frame& key(int frame = 0) { return hub->layers.front().frames.at(frame); }
    // The key must hold figure 1, as the result of the search is not checked.
    Figure& figure(int frame = 0) { return *key(frame).findFigure(1); }
    Segment* segment(int id, int frame = 0) {
        Figure& f = figure(frame);
        const int index = f.segmentIndex(id);
        return index < 0 ? nullptr : &f.segments[std::size_t(index)];
    }
    Segment& host(int frame = 0) { return *segment(1, frame); }
    // Needs an existing segment; where one may be gone, test segment() for null first.
    QPointF worldEnd(int id, int frame = 0) {
        return Utilities::instance().segmentPosition(figure(frame), *segment(id, frame));
    }
    const SegmentSkinBone* bone(int id, int frame = 0) {
        for (const SegmentSkinBone& b : host(frame).skinBones())
            if (b.segmentId == id)
                return &b;
        return nullptr;
    }
    // Keeps the stored order, so comparisons with a list also check that order.
    std::vector<int> boneIds(int frame = 0) {
        std::vector<int> ids;
        for (const SegmentSkinBone& b : host(frame).skinBones())
            ids.push_back(b.segmentId);
        return ids;
    }
    // Targets the host and pulls a bone from segment `from`'s end (or start) to the point.
    void pullBone(int from, QPointF to, bool fromStart = false) {
        rig().beginRigEdit();
        // A failed ASSERT leaves this helper alone: the commit is skipped, but the calling test
        // runs on.
        ASSERT_TRUE(rig().addBone(from, to, fromStart));
        rig().commitRigEdit();
    }
};

// The other coordinate is added to the message, so a failure in one shows the whole point.
inline void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << "y " << actual.y();
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << "x " << actual.x();
}
