/*
 * Builds the settings card of a particle emitter, tying each control to a SceneFx member through
 * the shared field list, which loads the controls from an effect and writes them back. Most rows
 * are plain bindings; the sprite, the sizes and the life curves need their own load and store
 * steps. Sizes may be static or keyed over time, so their controls show the values at the edit
 * frame and decide on writing whether to change the static pair or set a key. The animate and key
 * buttons work on a copy of the whole effect, load it back into the card and then announce the
 * change. The constructor ends by taking an emitter id unused by neighbouring cards.
 */
#include "particles/ParticleSceneFxWidget.h"

#include "core/Director.h"
#include "model/EmitterKeys.h"
#include "particles/EmitterMotionRow.h"
#include "particles/ParticleCurveEdit.h"
#include "particles/ParticleSpriteCombo.h"
#include "particles/ParticleSprites.h"

#include <QComboBox>
#include <QLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr int particleColorSlot = 6;
constexpr int particleEndColorSlot = 7;

} // namespace

namespace {

// The static sizes go along as the value to use where the keys give none, so callers need not ask
// first whether the size is animated.
std::pair<double, double> sizeAt(const SceneFx& fx, int frame) {
    return emitterPairKeysAt(fx.emitterSize, frame, {fx.particleSizeStart, fx.particleSizeEnd});
}

} // namespace

// Climbs from the card through its parents and looks at the widgets placed directly in each one's
// layout. Ids 0 and 4 beside the card give 5: gaps are not filled. A card without a parent, or a
// null card, gets 0.
int nextEmitterId(const SceneFxWidget* card) {
    int highest = -1;
    for (QWidget* ancestor = card ? card->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        QLayout* layout = ancestor->layout();
        for (int i = 0; layout && i < layout->count(); ++i) {
            // Spacers and nested layouts have no widget, and the cast turns that null into null,
            // so they are skipped.
            auto* other = qobject_cast<SceneFxWidget*>(layout->itemAt(i)->widget());
            if (!other || other == card)
                continue;
            const SceneFx fx = other->toSceneFx();
            // Particle and light cards draw from one number range, so a light with id 3 pushes the
            // next particles card to 4.
            if (fx.kind == SceneFx::Particles || fx.kind == SceneFx::Light)
                highest = std::max(highest, fx.particleEmitterId);
        }
    }
    return highest + 1;
}

ParticleSceneFxWidget::ParticleSceneFxWidget(QWidget* parent)
    : EmitterSceneFxWidget(SceneFx::Particles, tr("Particles"), parent) {
    addPaintRow(2, tr("Start Color:"), particleColorSlot, QColor(150, 210, 255, 220),
                &SceneFx::particleColorGradient, &SceneFx::particleColorLink,
                &SceneFx::particleColor);
    addPaintRow(3, tr("End Color:"), particleEndColorSlot, QColor(150, 210, 255, 0),
                &SceneFx::particleColorEndGradient, &SceneFx::particleColorEndLink,
                &SceneFx::particleColorEnd);
    auto* sprites = new ParticleSpriteCombo(this);
    sprites->setToolTip(tr("The image each particle draws"));
    // Loading shows the sprite actually drawn, even when the effect names none. The store step
    // therefore compares with that same effective reference before it writes.
    m_fields.bind([sprites](const SceneFx& fx) { sprites->setRef(effectiveParticleSpriteRef(fx)); },
                  [sprites](SceneFx& fx) {
                      // An effect drawn with its shape's sprite keeps its empty reference.
                      if (sprites->ref() != effectiveParticleSpriteRef(fx))
                          fx.setParticleSprite(sprites->ref());
                  });
    m_fields.row(4, tr("Sprite:"), sprites, nullptr);
    // The sprite handler below selects tint and frame entries by index, so the order of these
    // items must stay in step with the numbers it uses.
    QComboBox* tint = m_fields.combo(
        5, tr("Tint:"), {{tr("Color (Shape)"), 0}, {tr("Multiply"), 1}, {tr("Original"), 2}},
        &SceneFx::particleTintMode);
    m_fields.combo(6, tr("Blend:"),
                   {{tr("Normal"), 0}, {tr("Additive (Glow)"), 1}, {tr("Screen"), 2}},
                   &SceneFx::particleBlendMode);
    QComboBox* frames = m_fields.combo(7, tr("Frames:"),
                                       {{tr("Random Frame"), 0},
                                        {tr("Animate Over Life"), 1},
                                        {tr("Animate at FPS"), 2},
                                        {tr("Fixed Frame"), 3}},
                                       &SceneFx::particleFrameMode);
    // A sprite with colours of its own shows them; a flipbook plays.
    connect(sprites, &ParticleSpriteCombo::refChanged, this,
            [this, tint, frames](const QString& ref) {
                const ParticleSprite& sprite = resolveParticleSprite(ref);
                {
                    // Both combos are silenced while they are adjusted, so picking a sprite is
                    // reported once, by the signal after this block, when sprite, tint and frame
                    // mode already agree.
                    const QSignalBlocker tintBlocker(tint);
                    const QSignalBlocker framesBlocker(frames);
                    // A coloured sprite forces Original. A plain one only leaves Original for
                    // Color (Shape); a chosen Multiply stays.
                    if (sprite.coloured)
                        tint->setCurrentIndex(2);
                    else if (tint->currentIndex() == 2)
                        tint->setCurrentIndex(0);
                    // Only modes that do not suit the sprite are replaced: Random Frame for a
                    // flipbook, the two animated modes for a still sprite. Fixed Frame survives
                    // either way.
                    if (sprite.animated && frames->currentIndex() == 0)
                        frames->setCurrentIndex(1);
                    else if (!sprite.animated &&
                             (frames->currentIndex() == 1 || frames->currentIndex() == 2))
                        frames->setCurrentIndex(0);
                }
                emit changed();
            });
    // Takes rows 8, 9 and 10, which is why the next row is 11.
    addSizeRows(8);
    m_fields.slider(11, tr("Size Var:"), {0, 1, 0.01, 0.25}, &SceneFx::particleSizeVariance,
                    nullptr);
    m_fields.slider(12, tr("Opacity Start:"), {0, 1, 0.01, 1}, &SceneFx::particleOpacityStart,
                    nullptr, tr("Start opacity"));
    m_fields.slider(13, tr("Opacity End:"), {0, 1, 0.01, 0}, &SceneFx::particleOpacityEnd, nullptr,
                    tr("End opacity"));
    m_fields.slider(14, tr("Emit Rate:"), {0, 200, 0.1, 12}, &SceneFx::particleEmitRate, nullptr,
                    tr("Particles per frame"));
    m_fields.slider(15, tr("Max Alive:"), {1, 20000, 1, 300, true}, &SceneFx::particleMaxCount,
                    nullptr);
    // Speeds step by 0.01: slow presets (Dust Motes, 0.05) must read back as stored.
    m_fields.slider(16, tr("Speed Min:"), {0, 200, 0.01, 1}, &SceneFx::particleSpeedMin, nullptr,
                    tr("Minimum speed"));
    m_fields.slider(17, tr("Speed Max:"), {0, 200, 0.01, 4}, &SceneFx::particleSpeedMax, nullptr,
                    tr("Maximum speed"));
    m_fields.slider(18, tr("Direction:"), {-180, 180, 0.5, 90}, &SceneFx::particleDirectionDeg,
                    nullptr);
    m_fields.slider(19, tr("Spread:"), {0, 360, 0.5, 45}, &SceneFx::particleSpreadDeg, nullptr,
                    tr("Angular spread cone around the direction"));
    m_fields.slider(20, tr("Life Min:"), {1, 2000, 0.1, 18}, &SceneFx::particleLifeMin, nullptr,
                    tr("Minimum lifetime (frames)"));
    m_fields.slider(21, tr("Life Max:"), {1, 2000, 0.1, 42}, &SceneFx::particleLifeMax, nullptr,
                    tr("Maximum lifetime (frames)"));
    m_fields.slider(22, tr("Gravity X:"), {-50, 50, 0.01, 0}, &SceneFx::particleGravityX, nullptr);
    m_fields.slider(23, tr("Gravity Y:"), {-50, 50, 0.01, 0.12}, &SceneFx::particleGravityY,
                    nullptr);
    m_fields.slider(24, tr("Turbulence:"), {0, 100, 0.01, 0}, &SceneFx::particleTurbulence,
                    nullptr);

    // How size, opacity, colour and stretch move from start to end over a life.
    const std::pair<const char*, ParticleCurve SceneFx::*> curves[] = {
        {QT_TR_NOOP("Size Curve:"), &SceneFx::particleSizeCurve},
        {QT_TR_NOOP("Opacity Curve:"), &SceneFx::particleOpacityCurve},
        {QT_TR_NOOP("Color Curve:"), &SceneFx::particleColorCurve},
        {QT_TR_NOOP("Stretch Curve:"), &SceneFx::particleStretchCurve},
    };
    int row = 25;
    for (const auto& [label, field] : curves) {
        auto* curve = new ParticleCurveEdit(this);
        curve->setToolTip(tr("How the value moves from its start to its end over each "
                             "particle's life"));
        connect(curve, &ParticleCurveEdit::curveChanged, this, &FxCard::changed);
        // The editor pointer and the member are captured by value because the bindings outlive
        // this pass of the loop.
        m_fields.bind([curve, field](const SceneFx& fx) { curve->setPoints(fx.*field); },
                      [curve, field](SceneFx& fx) { fx.*field = curve->points(); });
        m_fields.row(row++, tr(label), curve, nullptr);
    }
    // The parent must already be set at this point, as the search for neighbours starts from it. A
    // card created without a parent and placed in a layout later keeps 0 unless it is given
    // another id.
    setEmitterId(nextEmitterId(this));
}

// Fills three rows from the given one: both sizes and the animate controls. The start size cannot
// go below 0.1, while the end size may reach 0 so that particles can shrink away.
void ParticleSceneFxWidget::addSizeRows(int row) {
    SliderEdit* start = m_fields.makeSlider({0.1, 500, 0.1, 6}, tr("Start size"));
    SliderEdit* end = m_fields.makeSlider({0, 500, 0.1, 0}, tr("End size"));
    m_fields.row(row, tr("Size Start:"), start, nullptr);
    m_fields.row(row + 1, tr("Size End:"), end, nullptr);
    auto* motion = new EmitterMotionRow(
        this, tr("Animate size"),
        tr("Animate particle start and end size over time. Editing size then sets a key at the "
           "current frame."));
    m_fields.row(row + 2, QString(), motion, nullptr);
    m_fields.bind(
        [this, start, end, motion](const SceneFx& fx) {
            const auto [a, b] = sizeAt(fx, editFrame());
            start->setValue(a);
            end->setValue(b);
            motion->setKeys(fx.emitterSize, editFrame());
        },
        [this, start, end](SceneFx& fx) {
            const double a = start->editValue();
            const double b = end->editValue();
            // The stored effect decides between static and keyed, because the slider values have
            // to be judged against what the card was showing.
            if (storedFx().emitterSize.empty()) {
                fx.particleSizeStart = a;
                fx.particleSizeEnd = b;
                return;
            }
            // Keyed: the static sizes stay; a changed size keys the edit frame.
            const auto [shownA, shownB] = sizeAt(storedFx(), editFrame());
            // Writing the card back happens without any size edit too, so an unchanged pair must
            // not leave a key. With 6 and 0 shown, reading 6 and 0 adds nothing, while a start of
            // 8 keys the pair 8 and 0. The small tolerance absorbs rounding.
            if (std::abs(a - shownA) >= 1e-9 || std::abs(b - shownB) >= 1e-9)
                setEmitterPairKey(fx.emitterSize, editFrame(), a, b);
        });
    // The card is loaded before the signal goes out, so a listener that reads it back gets the new
    // keys and sizes.
    const auto reload = [this](const SceneFx& fx) {
        setFromSceneFx(fx);
        emit changed();
    };
    motion->toggleAnimated = [this, reload] {
        SceneFx fx = toSceneFx();
        // Switching on sets one key holding the static sizes, so the look at the edit frame does
        // not jump.
        if (fx.emitterSize.empty()) {
            setEmitterPairKey(fx.emitterSize, editFrame(), fx.particleSizeStart,
                              fx.particleSizeEnd);
        } else {
            // Switching off keeps what the edit frame showed.
            std::tie(fx.particleSizeStart, fx.particleSizeEnd) = sizeAt(fx, editFrame());
            // Must come after the sizes were taken, since they are worked out from these keys.
            fx.emitterSize.clear();
        }
        reload(fx);
    };
    motion->toggleKey = [this, reload] {
        SceneFx fx = toSceneFx();
        // Taken before the keys are touched: once the last key is erased, its sizes could no
        // longer be read. If that key showed 9 and 2, the static sizes become 9 and 2.
        const auto shown = sizeAt(fx, editFrame());
        const int index = emitterPairKeyIndex(fx.emitterSize, editFrame());
        if (index >= 0) {
            fx.emitterSize.erase(fx.emitterSize.begin() + index);
            if (fx.emitterSize.empty())
                std::tie(fx.particleSizeStart, fx.particleSizeEnd) = shown;
        } else {
            // On a frame without a key the shown sizes are pinned as they are; with no keys at
            // all, this starts the animation.
            setEmitterPairKey(fx.emitterSize, editFrame(), shown.first, shown.second);
        }
        reload(fx);
    };
    const auto gotoKey = [this](bool forward) {
        // Negative means no key found, in which case the playhead stays put. Keys at negative
        // frames are ignored.
        int target = -1;
        for (const EmitterSizeKey& key : storedFx().emitterSize) {
            if (key.frame < 0)
                continue;
            // Finds the nearest key on the wanted side without relying on key order. With keys at
            // 0, 10 and 25 and the edit frame at 10, forward gives 25 and back gives 0, because
            // the comparisons are strict.
            if (forward && key.frame > editFrame() && (target < 0 || key.frame < target))
                target = key.frame;
            if (!forward && key.frame < editFrame() && key.frame > target)
                target = key.frame;
        }
        if (target >= 0)
            Director::instance()->setPlayheadFrame(target, true, false);
    };
    motion->gotoPreviousKey = [gotoKey] { gotoKey(false); };
    motion->gotoNextKey = [gotoKey] { gotoKey(true); };
}
