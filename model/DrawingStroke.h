#pragma once

#include "model/FillTextureSettings.h"
#include "model/GradientData.h"
#include "model/LazyRecord.h"
#include "model/StrokeBrushSettings.h"
#include "model/StrokeJoinStyle.h"
#include "model/SwatchLink.h"
#include "model/ThickCubic.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <vector>

class Figure;
struct FillPaintData;
struct MorphStrokeState;
struct Segment;

// The fill paint of a stroke that sets none: solid black.
const GradientData& strokeFillDefault();

// One freehand stroke of a drawing segment. Every attribute it does not set
// (the has-flags) comes from its figure; read them through the attribute
// resolution of the geometry code, never from these fields directly.
struct DrawingStroke {
    // User-provided: a stroke made in place (emplace_back) takes its members'
    // initializers alone, without first zeroing all of it.
    DrawingStroke() {}
    DrawingStroke(const DrawingStroke&) = default;
    DrawingStroke(DrawingStroke&&) = default;
    // Field by field, so that an id both strokes already share (a cached
    // in-between copied over the one it replaces) is not shared again. Every
    // field must be listed there.
    DrawingStroke& operator=(const DrawingStroke& other);
    DrawingStroke& operator=(DrawingStroke&&) = default;
    bool operator==(const DrawingStroke& other) const = default;

    // Attribute resolution against the owning figure and segment, setters, ids
    // and pressures.
    double effectiveThickness(double fallback) const;
    // Own or figure thickness, times the segment's drawing thickness factor
    // (1 without a segment) and the factor.
    double worldThickness(const Figure& figure, const Segment* segment, double factor) const;
    StrokeBrushSettings effectiveBrushSettings(const StrokeBrushSettings& figureBrush) const;
    int effectiveBrushIndex(const StrokeBrushSettings& figureBrush) const;
    // A linked colour resolves through the palette (to the stored colour when
    // its swatch is gone); else the own colour when set, else the fallback.
    QColor effectiveColor(const QColor& fallback) const;
    GradientData effectiveFillGradient(const GradientData& figureFill) const;
    FillPaintData effectiveFillPaint(const Figure& figure) const;

    // Each setter changes only what it names; none clears a has-flag.
    void setColor(const QColor& newColor);
    void setColorFromPaint(const GradientData& paint);
    void setFillGradient(const GradientData& paint);
    // Linked to a project swatch; the paint given (the swatch's paint now) is
    // kept as the fallback. A paint without stops keeps the fill's first colour.
    void setLinkedColor(const QString& swatchId, const GradientData& paint);
    void setLinkedFillGradient(const QString& swatchId, const GradientData& paint);
    void setFillGradientUnlinked(const GradientData& paint);
    void setFillTexture(const FillTextureSettings& texture);
    void setFillPaintMode(int mode);
    void setBrushSettings(const StrokeBrushSettings& settings);
    void setThickness(double value);
    void setFilled(bool on);
    void setClosed(bool on);
    void setJoinStyle(int style);

    // Adds a morph's changes; a linked colour or fill stays.
    void applyMorphChange(const MorphStrokeState& change);

    // The same stroke drawn the other way, holes included.
    DrawingStroke reversed() const;

    bool hasStrokeId() const { return !strokeId.isEmpty(); }
    // An id already shared is left as it is: sharing it again costs two
    // atomic counts for nothing.
    void setStrokeId(const QString& id) {
        if (!strokeId.isSharedWith(id))
            strokeId = id;
    }
    void ensureStrokeId();

    // Fields by size, so no padding is left between them. The brush, the
    // fill's paint, link and texture and the colour link are set on few
    // strokes: they stay out of line, taking room only when written.
    std::vector<ThickCubic> cubics;
    // Closed contours cut out of the fill.
    std::vector<std::vector<ThickCubic>> holes;
    QString strokeId;
    QColor color;
    double thickness = 0.0;
    LazyRecord<SwatchLink> colorLink;
    LazyRecord<StrokeBrushSettings> brush;
    LazyRecord<GradientData, strokeFillDefault> fillGradient;
    LazyRecord<SwatchLink> fillLink;
    LazyRecord<FillTextureSettings> fillTexture;
    int joinStyle = StrokeJoinRound;
    int fillPaintMode = 0;
    bool hasColor = false;
    bool hasBrush = false;
    bool hasThickness = false;
    bool filled = false;
    bool closed = false;
    bool hasFill = false;
    bool hasFillTexture = false;
    bool hasFillPaintMode = false;
};
