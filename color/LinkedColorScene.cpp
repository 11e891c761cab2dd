#include "color/LinkedColorScene.h"

#include "model/FigureFx.h"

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

} // namespace LinkedColorScene
