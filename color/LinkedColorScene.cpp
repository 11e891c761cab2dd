/*
 * Maps effect colour slots to the fields that hold them and replaces links to a swatch with a
 * fixed paint. The slot functions find a slot's paint, link and optional plain colour through one
 * lookup per effect type, and a slot the lookup does not know comes back as null pointers. Writers
 * change the link first and then store a normalised paint. visitFigure walks a figure's colours
 * and bakes the paint in where a link matches, and figureUsesSwatch asks the same question without
 * changing anything.
 */
#include "color/LinkedColorScene.h"

#include "model/ColorPalette.h"
#include "model/Figure.h"
#include "model/FigureFx.h"
#include "model/SceneFx.h"

namespace LinkedColorScene {

namespace {

// Pointers into one effect record, valid only as long as that record stays where it is. paint and
// link are both set or both null, so callers test paint alone.
struct FigureSlotFields {
    GradientData* paint;
    SwatchLink* link;
    QColor* color;
};

FigureSlotFields figureSlotFields(FigureFx& fx, int slot) {
    switch (slot) {
    case GlowSlot:
        return {&fx.glowGradient, &fx.glowLink, &fx.glowColor};
    case OutlineSlot:
        return {&fx.outlineGradient, &fx.outlineLink, &fx.outlineColor};
    case ShadowSlot:
        return {&fx.dropGradient, &fx.dropLink, &fx.dropColor};
    case ColorizeSlot:
        return {&fx.colorizeGradient, &fx.colorizeLink, &fx.colorizeColor};
    case LightSlot:
        return {&fx.lightGradient, &fx.lightLink, &fx.lightColor};
    case BloomSlot:
        return {&fx.bloomGradient, &fx.bloomLink, &fx.bloomColor};
    default:
        return {nullptr, nullptr, nullptr};
    }
}

// Slots 6 and 7 mirror their first colour in the particle colour fields.
struct SceneSlotFields {
    GradientData* paint;
    SwatchLink* link;
    QColor* color;
};

SceneSlotFields sceneSlotFields(SceneFx& fx, int slot) {
    switch (slot) {
    case ParticleColorSlot:
        return {&fx.particleColorGradient, &fx.particleColorLink, &fx.particleColor};
    case ParticleEndColorSlot:
        return {&fx.particleColorEndGradient, &fx.particleColorEndLink, &fx.particleColorEnd};
    case ParticleOutlineSlot:
        return {&fx.particleOutlineGradient, &fx.particleOutlineLink, nullptr};
    case LightCoreSlot:
        return {&fx.lightCoreGradient, &fx.lightCoreLink, nullptr};
    case LightGlowSlot:
        return {&fx.lightGlowGradient, &fx.lightGlowLink, nullptr};
    default:
        return {nullptr, nullptr, nullptr};
    }
}

// The paint a slot stores: the default for an empty one, normalised.
GradientData storedSlotPaint(int slot, const GradientData& paint) {
    GradientData stored = paint.stops.empty() ? defaultFxSlotPaint(slot) : paint;
    stored.normalize();
    return stored;
}

// Works for both field structs, whose members share names. Callers have already checked that paint
// is not null. With an empty paint, ShadowSlot stores solid (128, 128, 128) and dropColor takes
// firstColor() of that stored paint, not of the empty one passed in.
template <typename Fields>
void storeSlot(const Fields& fields, int slot, const GradientData& paint) {
    *fields.paint = storedSlotPaint(slot, paint);
    if (fields.color)
        *fields.color = fields.paint->firstColor();
}

// The default is put in before the link is resolved, so resolveLinkedPaint gets it in place of an
// empty paint.
GradientData resolvedSlot(const GradientData& paint, const SwatchLink& link, int slot) {
    return resolveLinkedPaint(link, paint.stops.empty() ? defaultFxSlotPaint(slot) : paint);
}

// The id alone does not count: a link with linked off is no match even when its swatchId is equal.
bool linksTo(const SwatchLink& link, const QString& swatchId) {
    return link.linked && link.swatchId == swatchId;
}

} // namespace

GradientData defaultFxSlotPaint(int slot) {
    switch (slot) {
    case OutlineSlot:
        return GradientData::fromColor(QColor(0, 0, 0));
    case ShadowSlot:
        return GradientData::fromColor(QColor(128, 128, 128));
    case ColorizeSlot:
        return GradientData::fromColor(QColor(0, 0, 255));
    case LightSlot:
    case BloomSlot:
    case LightCoreSlot:
        return GradientData::fromColor(QColor(255, 255, 255));
    case ParticleColorSlot:
        return GradientData::fromColor(QColor(150, 210, 255, 220));
    case ParticleEndColorSlot:
        // Same RGB as the start colour, but alpha 0 instead of 220.
        return GradientData::fromColor(QColor(150, 210, 255, 0));
    case ParticleOutlineSlot:
        return GradientData::fromColor(QColor(20, 20, 24));
    case LightGlowSlot:
        return GradientData::fromColor(QColor(120, 170, 255));
    // GlowSlot has no case of its own and takes this red too.
    default:
        return GradientData::fromColor(QColor(255, 0, 0));
    }
}

int figureFxKindSlot(int kind) {
    switch (kind) {
    case FigureFx::Glow:
        return GlowSlot;
    case FigureFx::Outline:
        return OutlineSlot;
    case FigureFx::DropShadow:
        return ShadowSlot;
    case FigureFx::Colorize:
        return ColorizeSlot;
    case FigureFx::LightHighlight:
        return LightSlot;
    case FigureFx::Bloom:
        return BloomSlot;
    default:
        return -1;
    }
}

SwatchLink* figureFxSlotLink(FigureFx& effect, int slot) {
    return figureSlotFields(effect, slot).link;
}

SwatchLink* sceneFxSlotLink(SceneFx& effect, int slot) {
    return sceneSlotFields(effect, slot).link;
}

const SwatchLink* figureFxSlotLink(const FigureFx& effect, int slot) {
    return figureFxSlotLink(const_cast<FigureFx&>(effect), slot);
}

const SwatchLink* sceneFxSlotLink(const SceneFx& effect, int slot) {
    return sceneFxSlotLink(const_cast<SceneFx&>(effect), slot);
}

// The fields are only read here, so casting the const away changes nothing in the effect. A slot
// outside 0..5 gives defaultFxSlotPaint(slot): 6 yields the particle colour's default, 42 yields
// red.
GradientData resolvedFigureFxSlotPaint(const FigureFx& effect, int slot) {
    const FigureSlotFields fields = figureSlotFields(const_cast<FigureFx&>(effect), slot);
    if (!fields.paint)
        return defaultFxSlotPaint(slot);
    return resolvedSlot(*fields.paint, *fields.link, slot);
}

GradientData resolvedSceneFxSlotPaint(const SceneFx& effect, int slot) {
    const SceneSlotFields fields = sceneSlotFields(const_cast<SceneFx&>(effect), slot);
    if (!fields.paint)
        return defaultFxSlotPaint(slot);
    return resolvedSlot(*fields.paint, *fields.link, slot);
}

void linkFigureFxSlot(FigureFx& effect, int slot, const QString& swatchId,
                      const GradientData& paint) {
    const FigureSlotFields fields = figureSlotFields(effect, slot);
    if (!fields.paint)
        return;
    fields.link->link(swatchId);
    storeSlot(fields, slot, paint);
}

void linkSceneFxSlot(SceneFx& effect, int slot, const QString& swatchId,
                     const GradientData& paint) {
    const SceneSlotFields fields = sceneSlotFields(effect, slot);
    if (!fields.paint)
        return;
    fields.link->link(swatchId);
    storeSlot(fields, slot, paint);
}

void setFigureFxSlotPaint(FigureFx& effect, int slot, const GradientData& paint) {
    const FigureSlotFields fields = figureSlotFields(effect, slot);
    if (!fields.paint)
        return;
    // Unlinking comes with the store: if the link stayed on, resolvedFigureFxSlotPaint would go on
    // resolving the slot through the swatch rather than as a plain paint.
    fields.link->unlink();
    storeSlot(fields, slot, paint);
}

void setSceneFxSlotPaint(SceneFx& effect, int slot, const GradientData& paint) {
    const SceneSlotFields fields = sceneSlotFields(effect, slot);
    if (!fields.paint)
        return;
    fields.link->unlink();
    storeSlot(fields, slot, paint);
}

void materializeFigureFxSlot(FigureFx& effect, int slot, const QString& swatchId,
                             const GradientData& paint) {
    const SwatchLink* link = figureFxSlotLink(effect, slot);
    // Storing through the setter also drops the link, so the slot is not left bound to the swatch.
    // Slots linked to a different swatch, or not linked, stay as they are.
    if (link && linksTo(*link, swatchId))
        setFigureFxSlotPaint(effect, slot, paint);
}

void materializeSceneFxSlot(SceneFx& effect, int slot, const QString& swatchId,
                            const GradientData& paint) {
    const SwatchLink* link = sceneFxSlotLink(effect, slot);
    if (link && linksTo(*link, swatchId))
        setSceneFxSlotPaint(effect, slot, paint);
}

// Each link is tested by itself rather than in an else chain, because several colours of one
// figure can follow the same swatch. For the figure, segments, strokes and polyfills, clearing the
// link is left to the setters called; the effect slots are unlinked by setFigureFxSlotPaint.
void visitFigure(Figure& figure, const QString& swatchId, const GradientData& paint) {
    if (linksTo(figure.colorLink, swatchId))
        figure.setColorFromPaint(paint);
    if (linksTo(figure.fillLink, swatchId))
        figure.setFillGradientNormalized(paint);
    if (linksTo(figure.gradientLink, swatchId))
        figure.setGradientNormalized(paint);
    if (linksTo(figure.textStrokeLink, swatchId))
        figure.setTextStrokeGradientNormalized(paint);
    for (Segment& segment : figure.segments) {
        if (linksTo(segment.colorLink(), swatchId))
            segment.setColorFromPaint(paint);
        if (linksTo(segment.gradientLink(), swatchId))
            segment.setGradient(paint);
        if (linksTo(segment.fillLink(), swatchId))
            segment.setFillColorFromPaint(paint);
        for (DrawingStroke& stroke : segment.drawingStrokes) {
            if (linksTo(stroke.colorLink, swatchId))
                stroke.setColorFromPaint(paint);
            if (linksTo(stroke.fillLink, swatchId))
                stroke.setFillGradient(paint);
        }
    }
    for (Polyfill& polyfill : figure.polyfills) {
        if (linksTo(polyfill.fillLink, swatchId))
            polyfill.materializeFill(paint);
        if (linksTo(polyfill.strokeLink, swatchId))
            polyfill.materializeStroke(paint);
    }
    for (FigureFx& effect : figure.fxStack) {
        // An effect is checked for the one slot of its kind. A Glow effect whose dropLink names
        // the swatch keeps that link, because only glowLink is looked at. Kinds without a slot
        // give -1 and are passed over.
        const int slot = figureFxKindSlot(effect.kind);
        if (slot >= 0)
            materializeFigureFxSlot(effect, slot, swatchId, paint);
    }
    // Runs even when no link matched, so calling this on an unrelated figure still invalidates its
    // render cache.
    figure.invalidateRenderCache();
}

// Tests the same links as visitFigure and stops at the first match. A linkable colour added to one
// must be added to the other, or a figure would be reported as free of a swatch it follows, or
// keep a link after the walk.
bool figureUsesSwatch(const Figure& figure, const QString& swatchId) {
    if (linksTo(figure.colorLink, swatchId) || linksTo(figure.fillLink, swatchId) ||
        linksTo(figure.gradientLink, swatchId) || linksTo(figure.textStrokeLink, swatchId))
        return true;
    for (const Segment& segment : figure.segments) {
        if (linksTo(segment.colorLink(), swatchId) || linksTo(segment.gradientLink(), swatchId) ||
            linksTo(segment.fillLink(), swatchId))
            return true;
        for (const DrawingStroke& stroke : segment.drawingStrokes)
            if (linksTo(stroke.colorLink, swatchId) || linksTo(stroke.fillLink, swatchId))
                return true;
    }
    for (const Polyfill& polyfill : figure.polyfills)
        if (linksTo(polyfill.fillLink, swatchId) || linksTo(polyfill.strokeLink, swatchId))
            return true;
    for (const FigureFx& effect : figure.fxStack) {
        const int slot = figureFxKindSlot(effect.kind);
        const SwatchLink* link = slot >= 0 ? figureFxSlotLink(effect, slot) : nullptr;
        if (link && linksTo(*link, swatchId))
            return true;
    }
    return false;
}

} // namespace LinkedColorScene
