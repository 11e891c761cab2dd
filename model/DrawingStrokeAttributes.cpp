// Drawing-stroke attributes resolved against their figure and segment, and the setters.
#include "model/DrawingStrokeAttributes.h"

#include "model/ColorPalette.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"

#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace {

// A bijection that scatters neighbouring counts over all 64 bits.
std::uint64_t scattered(std::uint64_t x) {
    // Each step can be undone: a value xored with its own right shift is recovered from the top
    // bits down, and multiplying by an odd constant is invertible modulo 2^64. An even factor
    // would let two counts collide.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

} // namespace

// A random UUID as saved files hold them. The system's random source is read
// once per run for a key; each id is a count scattered under that key, so a
// run never repeats one and two runs share none but by a 122-bit chance, as
// with ids drawn afresh each time.
QString newStrokeId() {
    // A function-local static is initialised once even when several threads make the first call
    // together, so they all use the same key.
    static const std::array<quint64, 2> key = [] {
        std::array<quint64, 2> drawn{};
        QRandomGenerator::system()->fillRange(drawn.data(), drawn.size());
        return drawn;
    }();
    static std::atomic<std::uint64_t> count{0};
    // Threads need distinct counts only, not an order with other memory, so relaxed is enough.
    const std::uint64_t n = count.fetch_add(1, std::memory_order_relaxed);
    const std::uint64_t high = scattered(n + key[0]);
    const std::uint64_t low = scattered(n ^ key[1]);
    // Byte 0 is the top eight bits of low and byte 7 the lowest.
    const auto byte = [low](int i) { return uchar(low >> (56 - 8 * i)); };
    // The masks set the version (4, random) and the variant that the UUID format asks for. With
    // the low 16 bits of high at 0xabcd the third group becomes 0x4bcd, and a first byte of 0xff
    // becomes 0xbf. These six fixed bits leave 122 that vary.
    const QUuid id(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0fff) | 0x4000),
                   uchar((byte(0) & 0x3f) | 0x80), byte(1), byte(2), byte(3), byte(4), byte(5),
                   byte(6), byte(7));
    return id.toString(QUuid::WithoutBraces);
}

double DrawingStroke::effectiveThickness(double fallback) const {
    return hasThickness ? thickness : fallback;
}

double DrawingStroke::worldThickness(const Figure& figure, const Segment* segment,
                                     double factor) const {
    // For example, an own thickness of 4 with a segment factor of 0.5 and a factor of 2 gives 4.
    const double segmentFactor = segment ? segment->drawingThicknessFactor() : 1.0;
    return effectiveThickness(figure.thickness) * segmentFactor * factor;
}

StrokeBrushSettings
DrawingStroke::effectiveBrushSettings(const StrokeBrushSettings& figureBrush) const {
    return hasBrush ? brush : figureBrush;
}

int DrawingStroke::effectiveBrushIndex(const StrokeBrushSettings& figureBrush) const {
    return hasBrush ? brush->brushIndex : figureBrush.brushIndex;
}

QColor DrawingStroke::effectiveColor(const QColor& fallback) const {
    if (colorLink->linked)
        return resolveLinkedColor(colorLink, color);
    return hasColor ? color : fallback;
}

GradientData DrawingStroke::effectiveFillGradient(const GradientData& figureFill) const {
    // A linked or own fill wins. The figure's fill is taken here only for a filled stroke and only
    // when it is a gradient; a solid one is handled by effectiveFillPaint.
    if (fillLink->linked || hasFill)
        return resolveLinkedPaint(fillLink, fillGradient);
    if (filled && figureFill.isGradient())
        return figureFill;
    return GradientData::fromColor(QColor(0, 0, 0, 255));
}

FillPaintData DrawingStroke::effectiveFillPaint(const Figure& figure) const {
    FillPaintData fill;
    fill.paintMode = hasFillPaintMode ? fillPaintMode : figure.fillPaintMode;
    fill.texture = hasFillTexture ? fillTexture : figure.fillTexture;
    const GradientData& figureFill = figure.effectiveFillGradient();
    fill.paint = effectiveFillGradient(figureFill);
    // Replaces the black that effectiveFillGradient returns when the figure's fill is solid: a
    // filled stroke without its own fill in a red-filled figure comes out red.
    // setLinkedFillGradient sets hasFill as well, so a fill linked there is not overridden.
    if (filled && !hasFill && !figureFill.isGradient())
        fill.paint = GradientData::fromColor(figure.effectiveFillColor());
    fill.normalizeMode();
    return fill;
}

void DrawingStroke::setColor(const QColor& newColor) {
    colorLink.reset();
    color = newColor;
    hasColor = true;
}

void DrawingStroke::setColorFromPaint(const GradientData& paint) {
    setColor(paint.firstColor());
}

namespace {

// The fill takes the paint's stops, type, angle and direction, normalised.
void takeFillPaint(DrawingStroke& stroke, const GradientData& source) {
    // Only these four fields are copied; whatever else the fill holds stays as it was. The link is
    // not touched, so each caller decides whether to reset or set it.
    GradientData& fill = stroke.fillGradient.edit();
    fill.stops = source.stops;
    fill.type = source.type;
    fill.angle = source.angle;
    fill.direction = source.direction;
    fill.normalize();
    stroke.hasFill = true;
}

} // namespace

void DrawingStroke::setFillGradient(const GradientData& paint) {
    fillLink.reset();
    // Two branches: a conditional expression would copy the paint given.
    if (paint.stops.empty())
        takeFillPaint(*this, GradientData::fromColor(QColor(0, 0, 0)));
    else
        takeFillPaint(*this, paint);
}

void DrawingStroke::setLinkedColor(const QString& swatchId, const GradientData& paint) {
    // Writes colour and flag directly, because setColor would reset the link just made.
    colorLink.edit().link(swatchId);
    color = paint.firstColor();
    hasColor = true;
}

void DrawingStroke::setLinkedFillGradient(const QString& swatchId, const GradientData& paint) {
    fillLink.edit().link(swatchId);
    // The old first colour is read before takeFillPaint overwrites the fill.
    takeFillPaint(*this, paint.stops.empty() ? GradientData::fromColor(fillGradient->firstColor())
                                             : paint);
}

void DrawingStroke::setFillGradientUnlinked(const GradientData& paint) {
    setFillGradient(paint);
}

void DrawingStroke::setFillTexture(const FillTextureSettings& texture) {
    fillTexture = texture;
    hasFillTexture = true;
}

void DrawingStroke::setFillPaintMode(int mode) {
    fillPaintMode = mode;
    hasFillPaintMode = true;
}

void DrawingStroke::setBrushSettings(const StrokeBrushSettings& settings) {
    brush = settings;
    hasBrush = true;
}

void DrawingStroke::setThickness(double value) {
    // Negative values become 0, which applyMorphChange relies on when a change exceeds the
    // thickness: 3 plus -5 is stored as 0.
    thickness = std::max(value, 0.0);
    hasThickness = true;
}

void DrawingStroke::setFilled(bool on) {
    filled = on;
}

void DrawingStroke::setClosed(bool on) {
    closed = on;
}

void DrawingStroke::setJoinStyle(int style) {
    joinStyle = style;
}

void DrawingStroke::ensureStrokeId() {
    // An id already present is kept, so repeated calls do not change the stroke's identity.
    if (strokeId.isEmpty())
        strokeId = newStrokeId();
}
