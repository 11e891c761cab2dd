#pragma once

class Hub;
class Figure;
class Viewer;
struct Segment;
struct SegmentShape;

// What kind of segment hands its handles to the overlays.
enum class SegmentHandleKind { Limb, Image, Clip };

// Handles are shown unless the edit tool is in its hide-handles mode.
bool handlesShownFor(const Hub& hub);
// A Static segment keeps its handles only under the edit, line, circle and
// fill tools.
bool segmentShowsHandles(const Segment& segment, int tool);
// The selected segment's bend handle is offered unless the segment belongs
// to a rubber limb or an included skin bone of the figure is this segment.
bool offersBendHandle(const Figure& figure, const Segment& segment);

// Adds a segment's joint, anchor and bend handles and
// its frame counter label to the canvas's per-paint lists. `shape` is the
// segment as drawn (through the warp when one is active); `frameCount` is
// the number of images or clip frames the label counts (0: no label). The
// caller has already ruled out playing, tint passes and figures that collect
// no handles. True when the handles of the selected figure were collected.
bool collectSegmentHandles(Viewer& viewer, const Figure& figure, const Segment& segment,
                           const SegmentShape& shape, SegmentHandleKind kind, bool handlesShown,
                           int frameCount);
