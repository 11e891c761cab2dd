// An effect clip takes an effect's values, as its static values or as keys
// at a frame; here beside the property catalogue, which the model beneath
// cannot reach.
#include "model/FxClip.h"

#include "color/LinkedColorScene.h"
#include "core/FxPropertyCatalog.h"
#include "model/FigureFx.h"
#include "model/SceneFx.h"

namespace {

// Clearing first lets a link that is no longer in force on the effect disappear from the clip as
// well. A null link leaves the clip without one.
void takeColorLinks(FxClip& clip, const FigureFx& fx) {
    clip.colorLinks.clear();
    const int slot = LinkedColorScene::figureFxKindSlot(fx.kind);
    const SwatchLink* link = LinkedColorScene::figureFxSlotLink(fx, slot);
    if (link && link->inForce())
        clip.colorLinks.insert(slot, *link);
}

void takeColorLinks(FxClip& clip, const SceneFx& fx) {
    clip.colorLinks.clear();
    // A scene effect can hold several linked colours, so the whole slot range is tried, both ends
    // included.
    for (int slot = LinkedColorScene::ParticleColorSlot; slot <= LinkedColorScene::LightGlowSlot;
         ++slot) {
        const SwatchLink* link = LinkedColorScene::sceneFxSlotLink(fx, slot);
        if (link && link->inForce())
            clip.colorLinks.insert(slot, *link);
    }
}

} // namespace

// Leaves the clip's enabled flag alone, unlike writeFigureFxAt, which copies it from the effect.
void FxClip::syncStaticFromFigureFx(const FigureFx& fx) {
    for (const QString& id : figureFxPropertyIds(fx.kind))
        setStaticValue(id, readFigureFxProperty(fx, id));
    takeColorLinks(*this, fx);
}

void FxClip::syncStaticFromSceneFx(const SceneFx& fx) {
    for (const QString& id : sceneFxPropertyIds(fx.kind))
        setStaticValue(id, readSceneFxProperty(fx, id));
    takeColorLinks(*this, fx);
}

// Only the property values belong to the frame. The enabled flag and the colour links are stored
// once for the clip, so a write at frame 10 also replaces what an earlier write at frame 0 left
// there.
void FxClip::writeFigureFxAt(const FigureFx& fx, int frame) {
    enabled = fx.enabled;
    for (const QString& id : figureFxPropertyIds(fx.kind))
        setValueAt(id, readFigureFxProperty(fx, id), frame);
    takeColorLinks(*this, fx);
}

void FxClip::writeSceneFxAt(const SceneFx& fx, int frame) {
    enabled = fx.enabled;
    // The effect's kind selects which properties are written; values the clip holds under other
    // ids are not touched here.
    for (const QString& id : sceneFxPropertyIds(fx.kind))
        setValueAt(id, readSceneFxProperty(fx, id), frame);
    takeColorLinks(*this, fx);
}
