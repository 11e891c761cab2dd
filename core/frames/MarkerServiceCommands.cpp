// Timeline markers: their colours, toggling and clearing them, and stepping
// the playhead from one to the next.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>
#include <array>

// Coloured markers on frames of the scene's time axis; each edit is one undo step.

namespace {

// The colours in the order of their commands; the cycle follows it.
const std::array<QColor, 9> markerCycle{QColor(Qt::green),  QColor(Qt::red),   QColor(Qt::blue),
                                        QColor(Qt::yellow), QColor(Qt::cyan),  QColor(Qt::magenta),
                                        QColor(Qt::gray),   QColor(Qt::black), QColor(Qt::white)};

// Red gives blue; white, the last entry, wraps to green. A colour outside the cycle also starts at
// green, and since QColor equality compares the colour spec too, a red stored as HSV counts as
// outside.
QColor nextInCycle(const QColor& color) {
    const auto found = std::find(markerCycle.begin(), markerCycle.end(), color);
    if (found == markerCycle.end() || std::next(found) == markerCycle.end())
        return markerCycle.front();
    return *std::next(found);
}

// An empty result means no marker, which keeps that case apart from a black marker. The undo lists
// rely on this difference.
std::optional<QColor> markerAt(const std::map<int, QColor>& markers, int frame) {
    const auto found = markers.find(frame);
    return found == markers.end() ? std::nullopt : std::optional<QColor>(found->second);
}

} // namespace

// Black is also the answer for a frame without a marker, so this can't tell whether one exists;
// hasMarkerAtIndex can, for a key index.
QColor MarkerService::markerColorAt(int frame) const {
    return markerAt(m_hub.markers, frame).value_or(QColor(Qt::black));
}

// The index counts keys of the current layer, and it is checked against the key count before it is
// turned into a frame.
QColor MarkerService::markerColorAtIndex(int index) const {
    if (index < 0 || index >= m_hub.frames().getMaxKeyCount())
        return QColor(Qt::black);
    return markerColorAt(m_hub.frames().keyAtIndex(m_hub.currentLayer, index));
}

bool MarkerService::hasMarkerAtIndex(int index) const {
    if (index < 0 || index >= m_hub.frames().getMaxKeyCount())
        return false;
    return m_hub.markers.contains(m_hub.frames().keyAtIndex(m_hub.currentLayer, index));
}

std::vector<int> MarkerService::markerTargetFrames() const {
    if (m_hub.selection().selectedFrames.size() >= 2) {
        // Keys of another layer map onto this one's and may meet there: each
        // frame once, or its recorded before-colour is the one just set.
        std::vector<int> frames;
        for (const int key : m_hub.selection().selectedFrames) {
            const int frame = m_hub.frames().getKeyForFrameOrIndex(key, m_hub.currentLayer);
            if (std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
        }
        return frames;
    }
    // The frame on screen, which may be an in-between.
    const bool showingOther =
        m_hub.playback().playing || m_hub.playback().liveViewHeld || m_hub.playback().onTweenFrame;
    // One selected key is not enough to be the target: with fewer than two, the edit goes to this
    // single frame.
    return {showingOther ? m_hub.playback().displayedFrame : m_hub.playback().playhead};
}

// Colours all target frames as one undo step. The three lists run in parallel, so entry i of each
// speaks of the same frame.
void MarkerService::setMarkerColor(QColor color) {
    const std::vector<int> frames = markerTargetFrames();
    if (frames.empty())
        return;
    std::vector<std::optional<QColor>> before;
    std::vector<std::optional<QColor>> after;
    for (const int frame : frames) {
        // Read before the write on the next line, or undo would record the new colour as the old
        // one.
        before.push_back(markerAt(m_hub.markers, frame));
        m_hub.markers[frame] = color;
        after.push_back(color);
    }
    Undo::instance()->addMarkers(frames, std::move(before), std::move(after));
    m_hub.markModified();
    // At least one frame has just been coloured, so the map needs no look.
    m_hub.hasMarkers = true;
    m_hub.redrawCanvasAndTimeline();
}

void MarkerService::greenMarker(bool) {
    setMarkerColor(Qt::green);
}
void MarkerService::redMarker(bool) {
    setMarkerColor(Qt::red);
}
void MarkerService::blueMarker(bool) {
    setMarkerColor(Qt::blue);
}
void MarkerService::yellowMarker(bool) {
    setMarkerColor(Qt::yellow);
}
void MarkerService::cyanMarker(bool) {
    setMarkerColor(Qt::cyan);
}
void MarkerService::magentaMarker(bool) {
    setMarkerColor(Qt::magenta);
}
void MarkerService::grayMarker(bool) {
    setMarkerColor(Qt::gray);
}
void MarkerService::blackMarker(bool) {
    setMarkerColor(Qt::black);
}
void MarkerService::whiteMarker(bool) {
    setMarkerColor(Qt::white);
}

// With targets 5 and 9 and a marker only on 9, frame 5 decides: nothing is removed, both turn
// green, and the earlier colour of 9 is kept in the before list.
void MarkerService::toggleMarker(bool) {
    const std::vector<int> frames = markerTargetFrames();
    if (frames.empty())
        return;
    // The first target decides for all of them.
    const bool removing = m_hub.markers.contains(frames.front());
    std::vector<std::optional<QColor>> before;
    std::vector<std::optional<QColor>> after;
    for (const int frame : frames) {
        before.push_back(markerAt(m_hub.markers, frame));
        if (removing) {
            // Erasing a frame that has no marker does nothing; its before and after entries are
            // then both empty.
            m_hub.markers.erase(frame);
            after.push_back(std::nullopt);
        } else {
            m_hub.markers[frame] = Qt::green;
            after.push_back(QColor(Qt::green));
        }
    }
    Undo::instance()->addMarkers(frames, std::move(before), std::move(after));
    m_hub.markModified();
    // Removing the targets may leave markers on other frames, so the flag comes from the map.
    m_hub.hasMarkers = !m_hub.markers.empty();
    m_hub.redrawCanvasAndTimeline();
}

// The first target's colour sets the next one for all targets. An unmarked frame reads as black,
// which the cycle follows with white.
void MarkerService::nextMarkerColor(bool) {
    const std::vector<int> frames = markerTargetFrames();
    if (!frames.empty())
        setMarkerColor(nextInCycle(markerColorAt(frames.front())));
}

// With no markers there is no undo step and the project is not marked as modified, but the flag is
// still reset and the view redrawn.
void MarkerService::clearAllMarkers(bool) {
    if (!m_hub.markers.empty()) {
        std::vector<int> frames;
        std::vector<std::optional<QColor>> before;
        for (const auto& [frame, color] : m_hub.markers) {
            frames.push_back(frame);
            before.push_back(color);
        }
        // As many empty entries as there are frames: each marker ends as absent.
        std::vector<std::optional<QColor>> after(frames.size());
        m_hub.markers.clear();
        Undo::instance()->addMarkers(std::move(frames), std::move(before), std::move(after));
        m_hub.markModified();
    }
    m_hub.hasMarkers = false;
    m_hub.redrawCanvasAndTimeline();
}

namespace {

// The frame the marker navigation starts from: the one on screen.
int markerReferenceFrame(const Hub& hub) {
    // Playing needs no test here, because both callers have already returned in that case.
    return hub.playback().liveViewHeld || hub.playback().onTweenFrame
               ? hub.playback().displayedFrame
               : hub.playback().playhead;
}

} // namespace

void MarkerService::nextMarker(bool) {
    if (m_hub.playback().playing || m_hub.markers.empty())
        return;
    // upper_bound looks strictly past the reference, so a marker on the current frame is not found
    // again. With markers on 5, 10 and 20, frame 10 leads to 20; from 20 nothing happens, as there
    // is no wrap.
    const auto next = m_hub.markers.upper_bound(markerReferenceFrame(m_hub));
    if (next != m_hub.markers.end())
        focusFrame(next->first, true);
}

void MarkerService::previousMarker(bool) {
    if (m_hub.playback().playing || m_hub.markers.empty())
        return;
    // lower_bound finds the first marker at or after the reference, and the one before it is
    // strictly earlier. With markers on 5, 10 and 20, frame 10 leads to 5 and frame 12 to 10.
    const auto at = m_hub.markers.lower_bound(markerReferenceFrame(m_hub));
    if (at != m_hub.markers.begin())
        focusFrame(std::prev(at)->first, true);
}

// Does nothing while playing or when no layer has a key. The inner max keeps the upper bound at 0
// for an empty current layer, since std::clamp needs a lower bound that is not above the upper
// one.
void MarkerService::focusFrame(int frame, bool selectKey) {
    const bool anyKey = std::any_of(m_hub.layers.begin(), m_hub.layers.end(),
                                    [](const Layer& layer) { return !layer.frames.empty(); });
    if (m_hub.playback().playing || !anyKey)
        return;
    // A marker past the current layer brings the playhead to its last frame.
    const int target =
        std::clamp(frame, 0, std::max(m_hub.frames().getCurrentLayerLength() - 1, 0));
    // Both are set, so marker navigation starts from the new frame next time, whichever of the two
    // its flags make it read.
    m_hub.playback().playhead = target;
    m_hub.playback().displayedFrame = target;
    if (m_hub.frames().getTotalFrames() > 0 && target < m_hub.frames().getTotalFrames()) {
        // If no key owns the frame, currentKey keeps its former value and the selection below uses
        // that.
        const KeyPosition owner = m_hub.frames().findKeyForFrame(target, m_hub.currentLayer, true);
        if (owner.key >= 0)
            m_hub.playback().currentKey = owner.key;
    }
    if (selectKey)
        m_hub.selection().selectedFrames = {m_hub.playback().currentKey};
    tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.playback().currentKey));
    tellOnionSkinsChanged();
    tellFollowPlayhead();
}
