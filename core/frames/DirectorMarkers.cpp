/*
 * Keeps a map from frame number to marker colour and offers commands to set, toggle, cycle, clear
 * and step through its entries. Edits first ask markerTargetFrames which frames they concern, then
 * collect the colours before and after in parallel vectors and hand these to Undo as one entry. An
 * empty optional in those vectors means no marker. hasMarkers is a separate flag that the edits
 * must update along with the map. Navigation looks for the neighbouring map entry and passes it to
 * focusFrame, which moves the playhead.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

#include <algorithm>
#include <array>

// Coloured markers on frames of the scene's time axis; each edit is one undo step.

namespace {

// The colours in the order of their commands; the cycle follows it.
const std::array<QColor, 9> markerCycle{
    QColor(Qt::green), QColor(Qt::red),     QColor(Qt::blue), QColor(Qt::yellow), QColor(Qt::cyan),
    QColor(Qt::magenta), QColor(Qt::gray), QColor(Qt::black), QColor(Qt::white)};

// Wraps from white, the last entry, back to green. A colour that isn't in the cycle also gives
// green.
QColor nextInCycle(const QColor& color) {
    const auto found = std::find(markerCycle.begin(), markerCycle.end(), color);
    if (found == markerCycle.end() || std::next(found) == markerCycle.end())
        return markerCycle.front();
    return *std::next(found);
}

// Tells a missing marker apart from a coloured one, which undo needs; markerColorAt can't, since
// it answers black for both a black marker and none.
std::optional<QColor> markerAt(const std::map<int, QColor>& markers, int frame) {
    const auto found = markers.find(frame);
    return found == markers.end() ? std::nullopt : std::optional<QColor>(found->second);
}

} // namespace

QColor Director::markerColorAt(int frame) const {
    return markerAt(markers, frame).value_or(QColor(Qt::black));
}

// The index counts keys of the current layer and is turned into a frame number before the lookup.
// Indices out of range give black.
QColor Director::markerColorAtIndex(int index) const {
    if (index < 0 || index >= getMaxKeyCount())
        return QColor(Qt::black);
    return markerColorAt(keyAtIndex(currentLayer, index));
}

bool Director::hasMarkerAtIndex(int index) const {
    if (index < 0 || index >= getMaxKeyCount())
        return false;
    return markers.contains(keyAtIndex(currentLayer, index));
}

// Two or more selected keys are the target; a single selected key isn't enough, and the frame on
// screen is used instead. Markers can therefore sit on frames that have no key.
std::vector<int> Director::markerTargetFrames() const {
    if (selectedFrames.size() >= 2) {
        std::vector<int> frames;
        for (const int key : selectedFrames)
            frames.push_back(getKeyForFrameOrIndex(key, currentLayer));
        return frames;
    }
    // The frame on screen, which may be an in-between.
    const bool showingOther = playing || liveViewHeld || onTweenFrame;
    // While playing, in a held live view or on an in-between, the picture shown can differ from
    // the playhead, so displayedFrame is taken.
    return {showingOther ? displayedFrame : playhead};
}

void Director::setMarkerColor(QColor color) {
    const std::vector<int> frames = markerTargetFrames();
    if (frames.empty())
        return;
    std::vector<std::optional<QColor>> before;
    std::vector<std::optional<QColor>> after;
    for (const int frame : frames) {
        // The old colour has to be read before the assignment, or undo would restore the new one.
        before.push_back(markerAt(markers, frame));
        markers[frame] = color;
        after.push_back(color);
    }
    Undo::instance()->addMarkers(frames, std::move(before), std::move(after));
    markModified();
    hasMarkers = true;
    updateViewer(false);
}

void Director::greenMarker(bool) { setMarkerColor(Qt::green); }
void Director::redMarker(bool) { setMarkerColor(Qt::red); }
void Director::blueMarker(bool) { setMarkerColor(Qt::blue); }
void Director::yellowMarker(bool) { setMarkerColor(Qt::yellow); }
void Director::cyanMarker(bool) { setMarkerColor(Qt::cyan); }
void Director::magentaMarker(bool) { setMarkerColor(Qt::magenta); }
void Director::grayMarker(bool) { setMarkerColor(Qt::gray); }
void Director::blackMarker(bool) { setMarkerColor(Qt::black); }
void Director::whiteMarker(bool) { setMarkerColor(Qt::white); }

// Either removes the markers of the targets or makes them green, without mixing the two.
void Director::toggleMarker(bool) {
    const std::vector<int> frames = markerTargetFrames();
    if (frames.empty())
        return;
    // The first target decides for all of them.
    const bool removing = markers.contains(frames.front());
    std::vector<std::optional<QColor>> before;
    std::vector<std::optional<QColor>> after;
    for (const int frame : frames) {
        before.push_back(markerAt(markers, frame));
        if (removing) {
            markers.erase(frame);
            after.push_back(std::nullopt);
        } else {
            markers[frame] = Qt::green;
            after.push_back(QColor(Qt::green));
        }
    }
    Undo::instance()->addMarkers(frames, std::move(before), std::move(after));
    markModified();
    // Removing may have emptied the map, so the flag is taken from the map instead of being set
    // outright.
    hasMarkers = !markers.empty();
    updateViewer(false);
}

// Several targets get the same colour, the one after the first target's. An unmarked first target
// reads as black and so leads to white.
void Director::nextMarkerColor(bool) {
    const std::vector<int> frames = markerTargetFrames();
    if (!frames.empty())
        setMarkerColor(nextInCycle(markerColorAt(frames.front())));
}

void Director::clearAllMarkers(bool) {
    if (!markers.empty()) {
        std::vector<int> frames;
        std::vector<std::optional<QColor>> before;
        for (const auto& [frame, color] : markers) {
            frames.push_back(frame);
            before.push_back(color);
        }
        // Builds one empty optional per frame, meaning no marker after the edit. It must read the
        // size before frames is moved into the undo call.
        std::vector<std::optional<QColor>> after(frames.size());
        markers.clear();
        Undo::instance()->addMarkers(std::move(frames), std::move(before), std::move(after));
        markModified();
    }
    hasMarkers = false;
    updateViewer(false);
}

namespace {

// The frame the marker navigation starts from: the one on screen.
int markerReferenceFrame(const Director& director) {
    return director.liveViewHeld || director.onTweenFrame ? director.displayedFrame
                                                          : director.playhead;
}

} // namespace

void Director::nextMarker(bool) {
    if (playing || markers.empty())
        return;
    // upper_bound skips a marker on the starting frame itself: with markers at 4 and 9, starting
    // from 4 leads to 9. Past the last marker nothing happens.
    const auto next = markers.upper_bound(markerReferenceFrame(*this));
    if (next != markers.end())
        focusFrame(next->first, true);
}

void Director::previousMarker(bool) {
    if (playing || markers.empty())
        return;
    // lower_bound finds the first marker at or after the start, so the one before it lies strictly
    // earlier. With markers at 4 and 9, starting from 9 leads to 4 and starting from 12 leads to
    // 9.
    const auto at = markers.lower_bound(markerReferenceFrame(*this));
    if (at != markers.begin())
        focusFrame(std::prev(at)->first, true);
}

// Puts the playhead on a frame and makes the key that covers it current. Does nothing while
// playing or when no layer has a key.
void Director::focusFrame(int frame, bool selectKey) {
    const bool anyKey = std::any_of(layers.begin(), layers.end(),
                                    [](const Layer& layer) { return !layer.frames.empty(); });
    if (playing || !anyKey)
        return;
    // A marker past the current layer brings the playhead to its last frame.
    const int target = std::clamp(frame, 0, std::max(getCurrentLayerLength() - 1, 0));
    playhead = target;
    displayedFrame = target;
    if (getTotalFrames() > 0 && target < getTotalFrames()) {
        // The frame may be an in-between, so its owning key is looked up; if none is found,
        // currentKey keeps its value.
        const KeyPosition owner = findKeyForFrame(target, currentLayer, true);
        if (owner.key >= 0)
            currentKey = owner.key;
    }
    if (selectKey)
        selectedFrames = {currentKey};
    if (frameViewer)
        frameViewer->scrollToFrame(keyIndexOf(currentLayer, currentKey));
    if (viewer)
        viewer->invalidateOnionSkins();
    if (advancedTimeline)
        advancedTimeline->followPlayhead();
}
