#pragma once

class Figure;
class Utilities;
struct Segment;

// The segment is drawn as a plain limb: no polyfill placeholder, no image or
// segment group, a line or ellipse, and not a rubber follower.
bool isPlainLimbSegment(const Figure& figure, const Segment& segment, const Utilities* utilities);
