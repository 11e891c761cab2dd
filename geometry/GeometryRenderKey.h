#pragma once

#include <cstdint>

class Figure;
class Utilities;
struct DrawingStroke;
struct Segment;

// The segment is drawn as a plain limb: no polyfill placeholder, no image or
// segment group, a line or ellipse, and not a rubber follower.
bool isPlainLimbSegment(const Figure& figure, const Segment& segment, const Utilities* utilities);

// What one drawing stroke contributes to the figure's drawing render hash:
// chain, holes, thickness and every drawn attribute. Callers that need the
// hash of a list with one stroke left out combine these instead of copying.
// figureBrushHash is the figure's brush->cacheHash(), taken once for a list.
std::uint64_t drawnStrokeHash(const Figure& figure, std::uint64_t figureBrushHash,
                              const DrawingStroke& stroke);
// Adds what the stroke setters change about the drawn result besides the
// chain: the join style, the fill flag and the whole effective brush.
void addDrawnStrokeAttributes(std::uint64_t& h, const DrawingStroke& stroke,
                              std::uint64_t figureBrushHash);

// Content key of everything that shapes the figure's geometry (render caches).
std::uint64_t geometryRenderHash(const Figure& figure, const Utilities* utilities = nullptr);
// Render-cache key of one segment's list of drawing strokes.
std::uint64_t drawingRenderHash(const Figure& figure, const std::vector<DrawingStroke>& strokes);
