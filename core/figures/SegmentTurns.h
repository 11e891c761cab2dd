#pragma once

class Figure;
class Frame;
struct Segment;
class Utilities;

// After the segment turned by the angle: its children turn with it unless it
// keeps them upright, and the figures hanging from its end move there and
// turn with it.
void turnWithSegment(Utilities& shapes, Frame& key, const Figure& figure, const Segment& segment,
                     double turn);
