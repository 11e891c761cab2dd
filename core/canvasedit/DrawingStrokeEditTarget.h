#pragma once

// One editable part of a drawing stroke: an anchor, a handle or a whole
// curve piece of one of its chains.
struct DrawingStrokeEditTarget {
    enum Part {
        Anchor = 0,
        OutHandle = 1,
        InHandle = 2,
        EndAnchor = 3,
        Piece = 4,
    };

    // Segment, stroke and piece are set and the part is one of the five.
    bool isComplete() const {
        return segmentId >= 0 && strokeIndex >= 0 && anchorIndex >= 0 && part >= Anchor &&
               part <= Piece;
    }

    int segmentId = -1;
    int strokeIndex = -1;
    // -1 the stroke's outer chain, k >= 0 its hole k.
    int contourIndex = -1;
    int anchorIndex = -1;
    int part = -1;
    // Where on a piece the pointer hit it; 0.5 for the other parts.
    double arcFraction = 0.5;
    double t = 0.5;

    friend bool operator==(const DrawingStrokeEditTarget&,
                           const DrawingStrokeEditTarget&) = default;
};
