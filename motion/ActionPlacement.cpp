// A captured action drawn on the timeline as a coloured stick figure, one
// key a frame.
#include "motion/ActionPlacement.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "motion/MotionLibrary.h"
#include "motion/MotionPose.h"
#include "motion/MotionPoseApply.h"
#include "motion/MotionService.h"
#include "motion/PoseSketch.h"
#include "motion/TimelineActions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Draws a library action on the current layer by writing a posed stick figure into one key per
// frame from the playhead on. placeActionOnTimeline() refuses while recording or playing, or on a
// missing or locked layer, before it changes anything. It then builds the figure and its binding,
// copies the layer's keys, lets placementKey() find or make each key, and copies the keys again so
// that the whole placement is one undo step. Selection, playhead and views are updated last.
constexpr double pi = std::numbers::pi;
// The most keys one placement writes.
constexpr int maxPlacedFrames = 2000;

// Body part, the part it hangs from, length and angle, in building order.
struct StickPart {
    // A parent of -1 hangs the part from the figure's root.
    int part, parent;
    double length, angle;
};
// A parent has to stand before its children, because makeStickFigure() looks up the parent's
// segment id as it goes. Parts 0 to 14 each appear once.
constexpr std::array<StickPart, 15> stickParts{{
    {8, -1, 95, pi / 2},
    {9, 8, 90, pi / 2},
    {10, 9, 34, 0},
    {11, -1, 95, pi / 2},
    {12, 11, 90, pi / 2},
    {13, 12, 34, 0},
    {1, -1, 80, -pi / 2},
    {14, 1, 64, -pi / 2},
    {2, 14, 78, 3 * pi / 4},
    {3, 2, 72, 3 * pi / 4},
    {4, 3, 28, 3 * pi / 4},
    {5, 14, 78, pi / 4},
    {6, 5, 72, pi / 4},
    {7, 6, 28, pi / 4},
    {0, 14, 56, -pi / 2},
}};

// A key at the frame, made from the tween it lies in or from the key before
// (an empty frame when there is none).
Frame& placementKey(Hub& hub, int layerIndex, int frame) {
    // A key already at the frame is used as it is, so the other figures on it stay.
    auto& keys = hub.layers[std::size_t(layerIndex)].frames;
    if (const auto found = keys.find(frame); found != keys.end()) {
        found->second.clipOnlyChange = false;
        return found->second;
    }
    Frame made;
    const KeyPosition position = hub.frames().findKeyForFrame(frame, layerIndex, true);
    // Between tweened keys 10 and 20, frame 14 gets the in-between drawing and key 10's tween
    // type, so the tween carries on from the new key.
    if (position.key >= 0 && position.offset > 0 && keys.count(position.key)) {
        made = hub.frames().getFrameAt(frame, layerIndex, true);
        // lower_bound() gives the first key after the frame, so the one before it is the drawing
        // held here: with keys 5 and 12, frame 9 copies key 5.
        made.tweenType = keys.at(position.key).tweenType;
    } else if (const auto after = keys.lower_bound(frame); after != keys.begin()) {
        made = std::prev(after)->second;
    }
    made.clipOnlyChange = false;
    return keys[frame] = made;
}

bool idUsedInLayer(const Layer& layer, int id) {
    return std::any_of(layer.frames.begin(), layer.frames.end(),
                       [id](const auto& key) { return key.second.findFigure(id) != nullptr; });
}

} // namespace

// Overwrites both arguments. The figure is in its rest pose at the origin, with the binding
// pointing at its segments.
void makeStickFigure(Utilities& utilities, Figure& figure, MotionBinding& binding) {
    figure = Figure();
    figure.scale = 1.0;
    figure.thickness = 22.0;
    figure.location = QPointF(0.0, 0.0);
    figure.id = utilities.nextFigureId();
    binding = MotionBinding();
    binding.figureId = figure.id;
    std::array<int, 15> segmentOfPart{};
    // Ids from 0 up count as mapped, so -1 has to mark a part without a segment.
    segmentOfPart.fill(-1);
    for (const StickPart& part : stickParts) {
        Segment segment;
        segment.id = Utilities::nextSegmentId(figure);
        segment.parent = part.parent >= 0 ? segmentOfPart[std::size_t(part.parent)] : -1;
        segment.useSegmentColor = true;
        segment.setColor(partColor(part.part));
        segment.capStyle = 0;
        segment.length = part.length;
        segment.angle = part.angle;
        if (part.part == 0) {
            segment.type = Segment::Ellipse;
            segment.filled = true;
            segment.setFillColor(partColor(part.part));
        }
        // Needs the length and angle set above.
        segment.updateVector();
        segmentOfPart[std::size_t(part.part)] = segment.id;
        // Appended before the next round, because the next id is worked out from the figure.
        figure.appendSegment(std::move(segment));
    }
    binding.partSegment = segmentOfPart;
    binding.partPad.fill(-1);
}

bool TimelineActions::placeActionOnTimeline(const MotionClip& take, bool facesLeft,
                                            QString* message) {
    // The message may be null; it is left untouched on success.
    const auto refuse = [message](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    if (take.frames.empty())
        return refuse(tr("This action has no motion to place."));
    if (m_motion.motionRecording || m_motion.motionCountdownActive)
        return refuse(tr("Stop the timeline recording before placing an action."));
    PlaybackService& playback = m_hub.playback();
    if (playback.playing)
        return refuse(tr("Stop playback before placing an action."));
    const int layerIndex = m_hub.currentLayer;
    if (!m_hub.isValidLayer(layerIndex))
        return refuse(tr("There is no layer to draw on."));
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    if (layer.locked)
        return refuse(tr("This layer is locked."));

    if (m_motion.libraryMotion().isMotionLibraryPreviewOn())
        m_motion.libraryMotion().setMotionLibraryPreview(false, false, -1);

    Figure stick;
    MotionBinding binding;
    makeStickFigure(*m_hub.utilities, stick, binding);
    // The id counter starts again with every run: skip ids the layer holds.
    while (idUsedInLayer(layer, stick.id))
        stick.id = m_hub.utilities->nextFigureId();
    // The loop above may have changed the id since makeStickFigure() stored it in the binding.
    binding.figureId = stick.id;
    const int fps = std::max(m_hub.fps, 1);
    // Longer actions are cut off at the limit, not sped up to fit.
    const int count = std::min(motionFrameCount(take.duration, fps), maxPlacedFrames);
    const int start = std::max(playback.playhead, 0);
    // Views 0 and 4 are left and right, as in saveActionFromFrames().
    const double yaw = facingAngle(facesLeft ? 0 : 4);
    const float legLength = MotionLibrary::instance().legLength() >= 0.001f
                                ? MotionLibrary::instance().legLength()
                                : 0.85f;

    // Has to come before the loop, which adds keys to the layer and changes existing ones.
    std::vector<int> keysBefore;
    std::vector<Frame> framesBefore;
    for (const auto& [number, frame] : layer.frames) {
        keysBefore.push_back(number);
        framesBefore.push_back(frame);
    }
    for (int index = 0; index < count; ++index) {
        const int number = start + index;
        Frame& key = placementKey(m_hub, layerIndex, number);
        // Each frame starts from the rest figure, so poses do not build up on one another.
        Figure working = stick;
        MotionPose pose;
        // The cast keeps the time fractional: index 6 at 24 frames a second samples 0.25 s, where
        // whole-number division would give 0.
        MotionLibrary::evaluateMotionPose(pose, sampleClip(take, double(index) / fps), 2, yaw, 0.0,
                                          false, 1.0, binding, working, legLength);
        pose.active = true;
        applyMotionPose(working, pose);
        // A new key is often a copy of the one written just before and then already holds the
        // stick figure; replacing it avoids a second figure with the same id.
        if (Figure* placed = key.findFigure(stick.id))
            *placed = working;
        else
            key.figures.push_back(working);
        m_hub.buildFigure(key, layerIndex, stick.id);
        tellKeyContentChanged(layerIndex, number);
    }
    std::vector<int> keysAfter;
    std::vector<Frame> framesAfter;
    for (const auto& [number, frame] : layer.frames) {
        keysAfter.push_back(number);
        framesAfter.push_back(frame);
    }
    // Kept under the figure's id, where saveActionFromFrames() looks for it.
    m_motion.motionBindings[stick.id] = binding;
    Undo::instance()->addTimelineEdit(std::move(keysBefore), std::move(framesBefore),
                                      std::move(keysAfter), std::move(framesAfter), layerIndex, {},
                                      {}, false, {}, {}, {}, {}, {}, {}, false);
    m_hub.selection().pickPlacedFigure(stick.id);
    // All three move to the first placed key, so that what is shown and what is edited agree.
    playback.playhead = start;
    playback.displayedFrame = start;
    playback.currentKey = start;
    tellLayerFramesChanged(layerIndex);
    m_hub.markModified();
    // The last frame is included: start 10 with 25 keys covers 10 to 34.
    m_hub.updateThumbnailsInTurns(layerIndex, start, start + count - 1);
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
    return true;
}
