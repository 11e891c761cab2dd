#pragma once

#include <QLatin1String>

struct Segment;

// The ids of a generated mouth's strokes say so, which tells them from
// strokes drawn by hand when a mouth is generated again.
inline const QLatin1String mouthStrokePrefix("mouth-");

// What a segment shows of its own that a generated mouth would replace;
// none for a bare segment or one that shows a generated mouth already. The
// one rule for every route that draws a generated mouth: lip sync, the live
// drive (camera, controller, keys) and the mouth set-up.
enum SegmentLook {
    NoOwnLook,
    CircleLook,
    DrawingLook,
    PictureLook,
    ClipLook,
};
SegmentLook segmentOwnLook(const Segment& segment);
