#pragma once

#include "model/FillPaintData.h"
#include "model/StrokeBrushSettings.h"

#include <QColor>

// The tool families that keep a drawing style of their own, in slot order.
enum ToolColorSlotIndex {
    DrawSlot = 0,
    PencilSlot = 1,
    BlobSlot = 2,
    SegmentSlot = 3,  // also line, circle and shape
    PolyfillSlot = 4, // also the fill tool
    BucketSlot = 5,
    PenSlot = 6,
};
inline constexpr int toolColorSlotCount = 7;

// The drawing style of one tool family. The colour and the fill are not kept
// in the settings file; the other fields are, under the slot's prefix
// ("tools/draw/", "tools/pencil/" ... in slot order).
struct ToolColorSlot {
    double thickness = 10.0;
    QColor color{Qt::black};
    bool filled = false;
    FillPaintData fill;
    double precision = 40.0;
    double strokeSmoothing = 0.0;
    int stabilization = 20;
    StrokeBrushSettings brush;
    bool isStatic = true;
    bool pressure = true;
    bool behind = false;
    int option = 1;
    bool autocurve = true;
    double autocurveStrength = 50.0;
};

// A colour picked from the canvas becomes the paint's first colour, keeping
// that colour's alpha: picking never changes a tool's transparency.
FillPaintData applyPickedColorToPaint(const QColor& picked, FillPaintData paint);
