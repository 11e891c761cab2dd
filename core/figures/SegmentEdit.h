#pragma once

#include <functional>
#include <set>

class Hub;
class Figure;
class Frame;
struct Segment;

// The edits of the selection across the current layer's selected keys. Each
// call writes into the layer's frames in place and records one undo step
// (a drag, one step for the whole run of calls).

// Which segment of the first selected figure an edit reaches when no
// segments are multi-selected.
enum class SegmentRule {
    // The selected segment; none when no segment is selected.
    SelectedSegment,
    // The segment drawing-stroke and clip edits act on (actingSegmentId).
    ActingSegment,
    // The selected segment, else the figure's first segment.
    FirstSegmentFallback,
};

// Writes one target in place; the figure is the one holding the segment.
using SegmentWrite = std::function<void(Frame& key, Figure& figure, Segment& segment)>;

struct SegmentEditSteps {
    // After the writes of one key, with the ids of the figures written there.
    std::function<void(Frame& key, const std::set<int>& figureIds)> afterKey;
    // After every key and before the canvas refresh.
    std::function<void()> beforeRefresh;
};

// Mirrors the segment's vector across the vertical (horizontal true) or the
// horizontal, with its bend; the flag says which image flip toggles.
void mirrorSegment(Segment& segment, bool horizontal, bool toggleFlippedH);

// Neither a figure nor a segment pair is selected.
bool nothingSelected(const Hub& hub);

// The segment a clip or drawing-stroke edit acts on: the drawing stroke's
// segment while one is selected, else the selected segment, else the only
// plain segment of a lone selected figure; -1 for none.
int actingSegmentId(const Hub& hub);

// One complete edit of the selected segments (the multi-selection, else the
// rule's segment of the first selected figure) in every selected key. The
// canvas refreshes and the scene is modified whenever something is
// selected; the undo step holds the keys that had a target (with a
// multi-selection, every selected key). True when a key was recorded.
bool editSegments(Hub& hub, SegmentRule rule, const SegmentWrite& write,
                  const SegmentEditSteps& steps = {});

// One call of a slider drag over the selected segments (the selected-segment
// rule). The first call copies the selected keys into a pending undo step;
// the call with dragging false completes it. beforeRefresh runs on every
// call that reached the keys.
void dragSegments(Hub& hub, bool dragging, const SegmentWrite& write,
                  const SegmentEditSteps& steps = {});

// One call of a slider drag over the current layer's selected keys. The call
// that finds no undo step pending copies the keys into one; every call
// writes, the last one too; the call with dragging false completes the step
// and renders the keys' thumbnails.
void dragSelectedKeys(Hub& hub, bool dragging, const std::function<void(Frame&)>& write,
                      const std::function<void()>& beforeRefresh = {});

// dragSelectedKeys over every selected figure found in each key; nothing
// without a selected figure.
void dragSelectedFigures(Hub& hub, bool dragging, const std::function<void(Frame&, Figure&)>& write,
                         const std::function<void()>& beforeRefresh = {});

// The first target of a toggle in the current key (the first selected pair,
// else the first selected figure's selected segment); null when missing.
const Segment* firstSegmentTarget(const Hub& hub);

// Runs an edit on each of the current layer's selected keys. The keys it
// changed (the edit returns true) get new thumbnails and go into one undo
// step; then beforeRefresh runs (for caches the canvas reads), the canvas
// and the panels refresh and the scene is modified. False, with nothing
// recorded or refreshed, when no key changed.
bool editSelectedKeys(Hub& hub, const std::function<bool(Frame& key)>& edit,
                      const std::function<void()>& beforeRefresh = {});

// The figure commands: `edit` on every selected figure of each selected key
// (the current key when none is selected); keys where it returned true are
// rebuilt with their attachments and make one undo step. False when nothing
// changed or the active character part is locked.
bool editSelectedFigures(Hub& hub, const std::function<bool(Frame& key, Figure& figure)>& edit);

// A structural edit of the first selected figure's selected segment in the
// current key; rebuilt and one undo step when it returned true, the key
// untouched otherwise.
bool editSelectedSegment(Hub& hub,
                         const std::function<bool(Figure& figure, Segment& segment)>& edit);
