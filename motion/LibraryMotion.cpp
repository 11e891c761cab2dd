// A library motion applied to a figure: turn, facing, camera pitch,
// foreshortening and speed, previewed live before it is applied.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/frames/PlaybackService.h"
#include "motion/LibraryMotion.h"
#include "motion/MotionLibrary.h"
#include "motion/MotionPoseApply.h"
#include "motion/MotionService.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double halfTurn = 1.5707963267948966;
// The most keys a looping action writes over a chosen range.
constexpr int maxLibraryFrames = 2000;

// Appends to both lists in step, so keys[i] is the number of frames[i]; hand it empty vectors. The
// frames are copies, which lets a snapshot taken before a write outlive the changes made to the
// layer.
void snapshotKeys(const Layer& layer, std::vector<int>& keys, std::vector<Frame>& frames) {
    for (const auto& [number, frame] : layer.frames) {
        keys.push_back(number);
        frames.push_back(frame);
    }
}

// The pointer leads into the frame's own figure list, so it holds only while that list and the
// frame stay in place. Null when the figure is not on the frame.
Figure* figureIn(Frame& frame, int figureId) {
    for (Figure& figure : frame.figures)
        if (figure.id == figureId)
            return &figure;
    return nullptr;
}

} // namespace

LibraryMotion::LibraryMotion(Hub& hub, MotionService& motion, MotionPose& livePose)
    : m_hub(hub)
    , m_motion(motion)
    , m_livePose(livePose) {}

void LibraryMotion::setMotionTurn(double radians) {
    const double turn = std::clamp(radians, -halfTurn, halfTurn);
    if (std::abs(turn - m_library.turn) < 1e-4)
        return;
    // The exact angle is kept and the facing only follows it, so a free turn between two facings
    // is not snapped.
    m_library.turn = turn;
    m_library.facing = nearestFacing(turn);
    restartLibraryPreview();
    emit m_motion.motionStateChanged();
}

void LibraryMotion::setMotionFacing(int facing) {
    const int clamped = std::clamp(facing, 0, libraryViewCount - 1);
    // The angle is compared as well as the facing: after a free turn the nearest facing may
    // already be selected while the turn is off its exact angle, and choosing that facing must
    // still snap it.
    if (clamped == m_library.facing && std::abs(facingAngle(clamped) - m_library.turn) < 1e-4)
        return;
    m_library.facing = clamped;
    m_library.turn = facingAngle(m_library.facing);
    restartLibraryPreview();
    emit m_motion.motionStateChanged();
}

void LibraryMotion::setMotionCameraPitch(double radians) {
    // Clamped before the comparison, so pushing further past a limit already reached counts as no
    // change and does not restart the preview.
    const double pitch = std::clamp(radians, -halfTurn, halfTurn);
    if (std::abs(pitch - m_library.pitch) < 1e-4)
        return;
    m_library.pitch = pitch;
    restartLibraryPreview();
    emit m_motion.motionStateChanged();
}

void LibraryMotion::setMotionForeshorten(bool on) {
    if (m_library.foreshorten == on)
        return;
    m_library.foreshorten = on;
    restartLibraryPreview();
    emit m_motion.motionStateChanged();
}

void LibraryMotion::setMotionMoveFigure(bool on) {
    if (m_library.moveFigure == on)
        return;
    m_library.moveFigure = on;
    restartLibraryPreview();
    emit m_motion.motionStateChanged();
}

void LibraryMotion::setMotionSpeed(int percent) {
    const int speed = std::clamp(percent, 25, 400);
    if (speed == m_library.speed)
        return;
    m_library.speed = speed;
    restartLibraryPreview();
    emit m_motion.motionStateChanged();
}

// Keeps one length per segment id for a single figure. While foreshortening is off, a stored
// length grows when the segment is more than 0.5 longer: 40 stays for 40.3 and becomes 41 for 41.
// While it is on, only unknown segments are added, as the others may be drawn shortened.
void LibraryMotion::updateRestLengths(const Figure& figure) {
    if (figure.id != m_restLengthFigure) {
        // Segment ids are looked up without their figure, so lengths of the previous figure must
        // not stay under the same ids.
        m_restLengths.clear();
        m_restLengthFigure = figure.id;
    }
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder)
            continue;
        const double length = std::hypot(segment.dx, segment.dy);
        const auto found = m_restLengths.find(segment.id);
        if (found == m_restLengths.end())
            m_restLengths[segment.id] = length;
        else if (!m_library.foreshorten && length > found->second + 0.5)
            found->second = length;
    }
}

// Goes through the normal start, which sets the time back to zero, so an action plays from its
// beginning after each setting change.
void LibraryMotion::restartLibraryPreview() {
    if (m_preview.active)
        setMotionLibraryPreview(true, m_preview.isPose, m_preview.index);
}

// Switching off is handled first and works in any state, also while recording. Switching on is
// refused while recording or counting down, without the library, or when no limb is mapped even
// after automatic mapping; m_preview is then left as it was.
void LibraryMotion::setMotionLibraryPreview(bool on, bool isPose, int index) {
    MotionLibrary& library = MotionLibrary::instance();
    if (!on) {
        m_preview.active = false;
        if (m_previewTimer)
            m_previewTimer->stop();
        m_livePose.active = false;
        m_hub.redrawCanvasAndTimeline();
        emit m_motion.motionStateChanged();
        return;
    }
    if (m_motion.motionRecording || m_motion.motionCountdownActive || !library.isAvailable())
        return;
    m_motion.autoMapSelectedFigure();
    if (!m_motion.hasMappedLimbs())
        return;
    if (m_motion.isMotionFollowOn())
        m_motion.setMotionFollow(false);
    m_preview = {true, isPose, index, 0.0};
    if (isPose) {
        int count = 0;
        const PoseEntry* entries = MotionLibrary::poseEntries(&count);
        if (index >= 0 && index < count && entries[index].atEnd)
            m_preview.time = library.clipDuration(false, QString::fromUtf8(entries[index].clip));
        if (m_previewTimer)
            m_previewTimer->stop();
    } else {
        // Made at the first action preview and reused later, owned by this object; until then the
        // pointer is null, hence the checks before each stop above.
        if (!m_previewTimer) {
            m_previewTimer = new QTimer(this);
            connect(m_previewTimer, &QTimer::timeout, this,
                    &LibraryMotion::advanceMotionLibraryPreview);
        }
        // One tick per frame, but never under 16 ms: 25 fps gives 40 ms, 120 fps gives 16 rather
        // than 8. A rate of zero counts as 1, which avoids dividing by zero.
        m_previewTimer->start(std::max(16, 1000 / std::max(m_hub.fps, 1)));
    }
    // Shows the first image at once instead of after the first tick; for a pose, which has no
    // timer, this is what draws it.
    updateMotionLibraryPreview();
    emit m_motion.motionStateChanged();
}

// The entry's clip name and flags; false for an index outside its list.
static bool libraryEntry(bool isPose, int index, QString& name, bool& atEnd, bool& loops) {
    MotionLibrary& library = MotionLibrary::instance();
    // Set before any return, so a pose always reports loops as false and an action reports atEnd
    // as false.
    atEnd = loops = false;
    if (isPose) {
        int count = 0;
        const PoseEntry* entries = MotionLibrary::poseEntries(&count);
        if (index < 0 || index >= count)
            return false;
        name = QString::fromUtf8(entries[index].clip);
        atEnd = entries[index].atEnd;
        return true;
    }
    const std::vector<ActionInfo> actions = library.actionEntries();
    if (index < 0 || std::size_t(index) >= actions.size())
        return false;
    name = actions[std::size_t(index)].id;
    loops = actions[std::size_t(index)].loops;
    return true;
}

void LibraryMotion::updateMotionLibraryPreview() {
    MotionLibrary& library = MotionLibrary::instance();
    if (!m_preview.active || !library.isAvailable())
        return;
    m_motion.autoMapSelectedFigure();
    // Figure and binding are fetched again for each image, not kept from the start of the preview.
    const Figure figure = m_motion.motionDrivenFigure();
    const std::optional<MotionBinding> binding = m_motion.selectedMotionBinding();
    if (!binding || figure.id < 0) {
        // Only the live pose is hidden. The preview stays active, so a later call can show it
        // again once there is a figure with a binding.
        m_livePose.active = false;
        m_hub.redrawCanvasAndTimeline();
        return;
    }
    QString name;
    bool atEnd = false, loops = false;
    if (!libraryEntry(m_preview.isPose, m_preview.index, name, atEnd, loops))
        return;
    // Travel needs an action, the move setting and a travelling clip of some length; failing one
    // of these, the action plays from its other clip, in place.
    const bool rootMotion =
        !m_preview.isPose && m_library.moveFigure && library.clipDuration(true, name) > 0.0f;
    // 0 for a pose, 1 for an action in place, 2 for an action that travels; applyMotionLibraryItem
    // passes the same numbers, so a change here belongs there too.
    const int mode = m_preview.isPose ? 0 : rootMotion ? 2 : 1;
    const PoseFrame sample =
        m_preview.isPose
            ? library.samplePose(name, atEnd, m_library.turn, m_library.foreshorten,
                                 m_library.pitch)
            : library.sampleAction(rootMotion, name, m_preview.time, loops, m_library.turn,
                                   m_library.foreshorten, m_library.pitch);
    // Must come before the evaluation, which reads these lengths when foreshortening is on.
    updateRestLengths(figure);
    MotionLibrary::evaluateMotionPose(
        m_livePose, sample, mode, m_library.turn, m_library.pitch, m_library.foreshorten,
        m_motion.motionOptions.strength / 100.0, *binding, figure, library.legLength(),
        m_library.foreshorten ? &m_restLengths : nullptr);
    m_hub.redrawCanvasAndTimeline();
}

void LibraryMotion::advanceMotionLibraryPreview() {
    QString name;
    bool atEnd = false, loops = false;
    if (!m_preview.active || m_preview.isPose ||
        !libraryEntry(false, m_preview.index, name, atEnd, loops))
        return;
    MotionLibrary& library = MotionLibrary::instance();
    const bool rootMotion = m_library.moveFigure && library.clipDuration(true, name) > 0.0f;
    const double duration = library.clipDuration(rootMotion, name);
    // Clip seconds per tick: at 25 fps and 200 percent, 2.0 / 25 = 0.08.
    m_preview.time += std::clamp(m_library.speed, 25, 400) / 100.0 / std::max(m_hub.fps, 1);
    // An action that does not loop is held on its last image: the timer stops but the preview
    // stays active. A looping one lets its time run on past the duration and leaves the wrapping
    // to sampleAction.
    if (!loops && duration > 0.0 && m_preview.time >= duration) {
        m_preview.time = duration;
        m_previewTimer->stop();
    }
    updateMotionLibraryPreview();
}

// Checks everything first, then writes one key per frame, then records a single undo step. A
// running preview is ended even if the checks then refuse the item.
bool LibraryMotion::applyMotionLibraryItem(bool pose, int index, int firstFrame, int lastFrame) {
    if (m_preview.active)
        setMotionLibraryPreview(false, false, -1);
    MotionLibrary& library = MotionLibrary::instance();
    if (m_motion.motionRecording || m_motion.motionCountdownActive || !library.isAvailable())
        return false;
    m_motion.autoMapSelectedFigure();
    const int layer = m_hub.currentLayer;
    if (!m_motion.hasMappedLimbs() || !m_hub.isValidLayer(layer) ||
        m_hub.layers[std::size_t(layer)].locked)
        return false;

    QString name;
    bool atEnd = false, loops = false;
    if (!libraryEntry(pose, index, name, atEnd, loops))
        return false;
    const bool rootMotion = m_library.moveFigure && library.clipDuration(true, name) > 0.0f;
    const float duration = library.clipDuration(rootMotion, name);
    // A pose is a single image and needs no duration; an action without one has nothing to spread
    // over frames.
    if (!pose && !(duration > 0.0f))
        return false;

    const int fps = std::max(1, m_hub.fps);
    const int speed = std::clamp(m_library.speed, 25, 400);
    const int playhead = std::max(0, m_hub.playback().playhead);
    int start = playhead;
    int frames = 1;
    if (!pose) {
        // Higher speed means fewer keys: 50 frames at 200 percent become 25, at 25 percent 200. At
        // least one is written.
        frames = std::max(1, int(std::lround(motionFrameCount(duration, fps) / (speed / 100.0))));
        // The range replaces both start and length, counts both ends and may be given backwards:
        // 19 and 10 start at 10 with 10 frames. Other actions ignore it and begin at the playhead.
        if (loops && firstFrame >= 0 && lastFrame >= 0) {
            start = std::min(firstFrame, lastFrame);
            frames = std::min(std::abs(lastFrame - firstFrame) + 1, maxLibraryFrames);
        }
    }

    const Figure figure = m_motion.motionDrivenFigure();
    updateRestLengths(figure);
    const std::optional<MotionBinding> binding = m_motion.selectedMotionBinding();
    if (figure.id < 0 || !binding)
        return false;
    // An action is anchored where the figure stands on the start frame, falling back to the driven
    // figure's place. This one point serves all its keys, so travel does not add up from key to
    // key.
    QPointF base = figure.location;
    if (!pose) {
        Frame atStart = m_motion.resolveFrameWithFigure(layer, start, figure.id);
        if (const Figure* there = figureIn(atStart, figure.id))
            base = there->location;
    }

    std::vector<int> keysBefore;
    std::vector<Frame> framesBefore;
    // Taken before the loop creates or changes any key, as undo restores this state.
    snapshotKeys(m_hub.layers[std::size_t(layer)], keysBefore, framesBefore);
    const double strength = m_motion.motionOptions.strength / 100.0;
    const std::map<int, double>* rest = m_library.foreshorten ? &m_restLengths : nullptr;
    int written = 0;
    for (int i = 0; i < frames; ++i) {
        const int n = start + i;
        auto& keys = m_hub.layers[std::size_t(layer)].frames;
        const auto existing = keys.find(n);
        // A key that already holds the figure is evaluated from its own version, copied before
        // motionRecordKey touches the layer; other frames use the driven figure.
        Figure working = figure;
        if (existing != keys.end())
            if (Figure* there = figureIn(existing->second, figure.id))
                working = *there;
        Frame* key = m_motion.motionRecordKey(layer, n, figure.id);
        Figure* target = key ? figureIn(*key, figure.id) : nullptr;
        // Stops at the first frame that yields no key. Those written before it stay and still get
        // their undo step.
        if (!target)
            break;
        PoseFrame sample;
        int travel = 0;
        if (pose) {
            sample = library.samplePose(name, atEnd, m_library.turn, m_library.foreshorten,
                                        m_library.pitch);
        } else {
            working.location = base;
            // Position in the clip in seconds: i = 10 at 25 fps and 200 percent gives 0.8. The
            // cast keeps the division from being done in integers.
            const double t = double(i) / fps * speed / 100.0;
            sample = library.sampleAction(rootMotion, name, t, loops, m_library.turn,
                                          m_library.foreshorten, m_library.pitch);
            travel = rootMotion ? 2 : 1;
        }
        MotionPose motion;
        MotionLibrary::evaluateMotionPose(motion, sample, travel, m_library.turn, m_library.pitch,
                                          m_library.foreshorten, strength, *binding, working,
                                          library.legLength(), rest);
        // Every action key gets its place set outright, so an old location on an existing key does
        // not show through as a jump.
        if (!pose)
            target->location = motion.hasPosition ? motion.position : base;
        applyMotionPose(*target, motion);
        // Runs after place and pose are both set, so the figure is built from its final values.
        m_hub.buildFigure(*key, layer, figure.id);
        tellKeyContentChanged(layer, n);
        ++written;
    }
    // Leaves before the undo call, so no empty step is recorded.
    if (written == 0)
        return false;

    std::vector<int> keysAfter;
    std::vector<Frame> framesAfter;
    snapshotKeys(m_hub.layers[std::size_t(layer)], keysAfter, framesAfter);
    Undo::instance()->addTimelineEdit(std::move(keysBefore), std::move(framesBefore),
                                      std::move(keysAfter), std::move(framesAfter), layer, {}, {},
                                      false, {}, {}, {}, {}, SoundClips{}, SoundClips{}, false);
    PlaybackService& playback = m_hub.playback();
    playback.playhead = start;
    playback.displayedFrame = start;
    playback.currentKey = start;
    // Counted from the keys really written, which can be fewer than planned.
    const int last = start + written - 1;
    m_hub.updateThumbnailsInTurns(layer, start, last);
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified();
    emit m_motion.motionStateChanged();
    // False also after a partial write, whose keys remain on the layer and can be undone.
    return written == frames;
}
