#pragma once

#include "geometry/Utilities.h"

#include <QPointF>

class Figure;
class Frame;
class Hub;

// What a left press on the canvas finds: the pick of the move, edit, line,
// circle and IK tools before any drag starts.

// What a left press finds on the current key and, when it found a drawn
// stroke's body, which stroke.
struct PressPick {
    const Figure* figure = nullptr;
    PickResult handle;
    int strokeIndex = -1;
    int strokeSegmentId = -1;
};

// What the press may pick: the edit tool's "Segments" mode leaves drawings
// out, its "Drawings" mode joints and limb bodies.
struct PickSwitches {
    bool handles = true;
    bool bodies = true;
    bool drawings = true;
};

// The segment of the figure under the point: the topmost of the one whose
// shape holds it and the clip segment whose content does; -1 for none.
int segmentUnder(const Figure& figure, QPointF point, const Utilities& shapes);

// The topmost figure of the key under the point, or null.
const Figure* figureUnder(const Frame& key, QPointF point, const Utilities& shapes);

PickSwitches pickSwitches(const Hub& hub, int tool);

// A segment end or origin under the point, or a nearer bend dot or ellipse
// handle while the dots are shown, else (not for the line and circle tools) a
// limb's body or a clip, else a drawn stroke. Ctrl alone leaves bodies,
// clips and dots out, so that it may start a lasso over them.
PressPick pickOnCurrentKey(Hub& hub, QPointF point, PickSwitches switches, bool nearest,
                           bool ctrlOnly, bool dots = false);

// The first other visible layer, from `first` on, whose key at the playhead
// has something a press at the point picks; -1 for none. Nothing changes.
int otherLayerPickAt(Hub& hub, QPointF point, PickSwitches switches, bool ctrlOnly, int first);
// With "Pick Across Layers" on, a press that found nothing tries the other
// visible layers in order; the first with a find becomes the current layer.
PressPick pickOnOtherLayers(Hub& hub, QPointF point, PickSwitches switches, bool ctrlOnly);
