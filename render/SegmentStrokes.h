#pragma once

#include "geometry/DrawingAnchorMapping.h"
#include "strokes/InkMeshBounds.h"

#include <QColor>

#include <cstdint>
#include <vector>

struct DrawingStroke;
struct FillPaintData;
class Figure;
class GradientData;
struct InkMesh;
struct Segment;

// What a figure draw hands to the drawing of one segment's strokes.
struct SegmentStrokeContext {
    bool tintPass = false;
    bool outlinePass = false;
    // The figure's effective colour.
    QColor fallbackColour;
    bool notPlaying = true;
    // The current tool, -1 while playing.
    int toolId = -1;
    QColor onionTint{60, 60, 60, 255};
    bool keepColours = false;
    bool translucentFigures = false;
    // New strokes are being drawn into this figure: its strokes fade.
    bool dimmed = false;
};

// Where a segment's strokes are placed, decided once per draw.
struct SegmentStrokePlacement {
    bool anchorPlacement = false;
    bool spinePlacement = false;
    bool groupWarp = false;
    bool referenceRect = false;
    DrawingAnchorMapping mapping;

    // 1 anchor placement, 2 group warp, 4 spine placement, 8 world-space
    // build, 16 group warp with a valid mapping, 32 a reference rectangle.
    int modeBits() const;
    // Built in the world (placed before meshing) rather than about the figure.
    bool worldSpace() const;
};

// The colour a stroke is drawn in: the onion tint in a tint pass, else its own
// or the figure's; a fifth of the alpha while dimmed.
QColor resolveStrokeColor(const DrawingStroke& stroke, const SegmentStrokeContext& context);
FillPaintData resolveStrokeFillPaint(const DrawingStroke& stroke, const Figure& figure,
                                     const SegmentStrokeContext& context);
// Every stop's alpha at most 128.
void capPaintAlpha(GradientData& paint);

// Hash of the strokes' shapes: counts, flags and every cubic and hole point,
// relative to the origin.
std::uint64_t strokeShapeHash(const std::vector<DrawingStroke>& strokes,
                              const QPointF& origin = QPointF());
// Hash of everything a plain build bakes in, coordinates relative to the
// origin.
std::uint64_t strokeGeometryHash(const Figure& figure, const Segment& segment,
                                 const std::vector<DrawingStroke>& strokes, bool unplaced,
                                 double scale, const QPointF& origin);
// Whether current is cached with exactly one id inserted, and where.
bool findInsertedStrokeId(const std::vector<QString>& cached, const std::vector<QString>& current,
                          int& position);
