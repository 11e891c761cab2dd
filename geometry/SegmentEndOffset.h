#pragma once

#include <QPointF>

class Figure;
struct Segment;
class Utilities;

// What the segment adds to the scene position of its end: its bent chord
// when it is bendy, else its vector, times the figure's scale.
QPointF segmentEndOffset(const Utilities& utilities, const Figure& figure, const Segment& segment);
