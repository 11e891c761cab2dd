#pragma once

#include <QHash>
#include <QPainterPath>
#include <QPointF>

#include <cstdint>

class CanvasRenderer;
class Figure;
class FrameRenderer;
class Group;
struct Segment;

// What a cached clip outline was built from: any change rebuilds it.
struct ClipHitSignature {
    QPointF shapeStart;
    QPointF shapeEnd;
    QPointF shapeControl;
    QPointF shapeExtra;
    double taperStart = 1.0;
    double taperMiddle = 1.0;
    double taperEnd = 1.0;
    double thickness = 1.0;
    double figureScale = 1.0;
    int clipFrame = -1;
    int drawnFrame = 0;
    std::int64_t morphHash = 0;
    bool bendy = false;
    bool flippedH = false;
    bool flippedV = false;

    friend bool operator==(const ClipHitSignature&, const ClipHitSignature&) = default;
};

struct ClipOutlineEntry {
    ClipHitSignature signature;
    QPainterPath outline;
};

// A box around everything the clip can cover on the segment, rigid or bent:
// false only where no outline can reach. A clip of no size covers nothing; a
// placement that cannot be made rejects nothing.
bool clipSegmentRoughlyContains(const Figure& figure, const Segment& segment, const Group& clip,
                                const QPointF& point);

// The outlines of what clip segments draw, for hit tests: a quick box test
// first, then the clip frame's outline placed or bent as it is drawn, kept
// for the last few clip segments tested.
class ClipOutlines {
public:
    ClipOutlines(CanvasRenderer& renderer, FrameRenderer& frameRenderer);

    // Whether the point lies on the drawn content of the segment's clip, rigid
    // or bent, at that frame of the current layer.
    bool clipSegmentContainsPoint(const Figure& figure, Segment& segment, const QPointF& point,
                                  int shownFrame);
    // The outline of a rigidly placed clip at the frame (offsets included);
    // false when the clip is bent.
    bool clipSegmentOutline(const Figure& figure, const Segment& segment, double figureScale,
                            int frame, QPainterPath& outline, bool includeStrokes);
    // The outline of a clip bent by a warp at the frame; false when none applies.
    bool warpedClipSegmentOutline(const Figure& figure, const Segment& segment, int frame,
                                  QPainterPath& outline, bool includeStrokes);
    ClipHitSignature clipHitSignature(const Segment& segment, double figureScale, int frame) const;

    // Outlines by clipOutlineKey; at most 8.
    QHash<std::int64_t, ClipOutlineEntry> cache;

private:
    CanvasRenderer& renderer;
    FrameRenderer& frameRenderer;
};
