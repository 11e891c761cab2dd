#pragma once

#include "model/DrawingStroke.h"

class Figure;
struct Segment;
class Utilities;

// Adds a finished stroke (given in the world) to the segment with that id,
// else to the first drawing segment, else to a new root segment; the
// stroke moves into the segment's drawing space, and a segment's first
// strokes get one set up. Without utilities the shared instance is used.
void addDrawingStroke(Figure& figure, DrawingStroke stroke, Utilities* utilities = nullptr,
                      int segmentId = -1, bool insertAtFront = false, int insertIndex = -1);
// Gives the strokes of the (new) figure the ids of the matching strokes of
// the old version, segment by segment.
void carryDrawingStrokeIds(Figure& figure, const Figure& oldFigure);

// From the old version of a segment: the new version's strokes without an id
// take the ids of nearby old strokes that no new stroke holds, the rest fresh
// ids; a stroke that has an id keeps it.
void carryStrokeIds(const Segment& segment, Segment& newSegment);
