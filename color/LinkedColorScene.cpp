#include "color/LinkedColorScene.h"

#include "model/FigureFx.h"
#include "model/SceneFx.h"

namespace LinkedColorScene {

GradientData figureFxSlotPaint(const FigureFx& effect, int slot) {
    const GradientData* paint = nullptr;
    const SwatchLink* link = nullptr;
    QColor fallback;
    switch (slot) {
    case GlowSlot:
        paint = &effect.glowGradient;
        link = &effect.glowLink;
        fallback = QColor(255, 0, 0);
        break;
    case OutlineSlot:
        paint = &effect.outlineGradient;
        link = &effect.outlineLink;
        fallback = QColor(0, 0, 0);
        break;
    case ShadowSlot:
        paint = &effect.dropGradient;
        link = &effect.dropLink;
        fallback = QColor(Qt::darkGray);
        break;
    case ColorizeSlot:
        paint = &effect.colorizeGradient;
        link = &effect.colorizeLink;
        fallback = QColor(0, 0, 255);
        break;
    case LightSlot:
        paint = &effect.lightGradient;
        link = &effect.lightLink;
        fallback = QColor(255, 255, 255);
        break;
    case BloomSlot:
        paint = &effect.bloomGradient;
        link = &effect.bloomLink;
        fallback = QColor(255, 255, 255);
        break;
    default:
        return GradientData::fromColor(QColor(0, 0, 0));
    }
    GradientData resolved = link->resolve(*paint);
    if (resolved.stops.empty())
        return GradientData::fromColor(fallback);
    return resolved;
}

GradientData sceneFxSlotPaint(const SceneFx& effect, int slot) {
    const GradientData* paint = nullptr;
    const SwatchLink* link = nullptr;
    QColor fallback;
    switch (slot) {
    case ParticleColorSlot:
        paint = &effect.particleColorGradient;
        link = &effect.particleColorLink;
        fallback = QColor(150, 210, 255, 220);
        break;
    case ParticleEndColorSlot:
        paint = &effect.particleColorEndGradient;
        link = &effect.particleColorEndLink;
        fallback = QColor(150, 210, 255, 0);
        break;
    case ParticleOutlineSlot:
        paint = &effect.particleOutlineGradient;
        link = &effect.particleOutlineLink;
        fallback = QColor(20, 20, 24, 255);
        break;
    case LightCoreSlot:
        paint = &effect.lightCoreGradient;
        link = &effect.lightCoreLink;
        fallback = QColor(255, 255, 255);
        break;
    case LightGlowSlot:
        paint = &effect.lightGlowGradient;
        link = &effect.lightGlowLink;
        fallback = QColor(120, 170, 255, 255);
        break;
    default:
        return GradientData::fromColor(QColor(0, 0, 0));
    }
    // The slot default stands in for an empty paint before the link decides.
    return link->resolve(paint->stops.empty() ? GradientData::fromColor(fallback) : *paint);
}

} // namespace LinkedColorScene
