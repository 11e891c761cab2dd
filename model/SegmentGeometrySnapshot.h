#pragma once

struct Segment;

// A segment's own geometry, taken before a change and written back after it.
struct SegmentGeometrySnapshot {
    double dx = 0.0;
    double dy = 0.0;
    double length = 0.0;
    double angle = 0.0;
    double curve = 0.0;
    int type = 0;
    bool isStatic = false;
    double thickness = 1.0;
    int curveGeometry = 0;

    static SegmentGeometrySnapshot of(const Segment& segment);
};
