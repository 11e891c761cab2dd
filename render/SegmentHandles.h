#pragma once

class Hub;
class Figure;
struct FrameCounterLabel;
struct Segment;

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

// The counter at the end joint of an image or clip segment showing one of
// count frames on the layer: "3/12", or "Next" while it advances by itself.
FrameCounterLabel frameCounterLabel(const Hub& hub, int layer, const Figure& figure,
                                    const Segment& segment, int count, bool imageMode);
