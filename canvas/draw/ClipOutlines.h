#pragma once

#include <QPainterPath>
#include <QPointF>

#include <cstdint>

class Figure;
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
