/*
 * Keeps an emitter card and a SceneFx value in step. Loading stores the whole effect, the edit
 * frame and the emitter id before the bindings fill their controls; reading back starts from that
 * stored effect and lets the same bindings write over it. The keyed tracks are read at the edit
 * frame, so what a location pad shows depends on it. Key buttons and presets build a new effect,
 * load it silently and then emit one changed().
 */
#include "fx/EmitterSceneFxWidget.h"

#include "core/Hub.h"
#include "core/frames/EffectEdits.h"
#include "fx/FxPaintButton.h"
#include "fx/FxService.h"
#include "model/EmitterKeys.h"
#include "particles/EmitterMotionRow.h"
#include "particles/ParticlePreset.h"
#include "particles/ParticlePresetCombo.h"
#include "widgets/XYPadWidget.h"

#include <QPushButton>

#include <algorithm>

namespace {

constexpr int sceneOwner = 2;

// The values of a track at a frame as four numbers (a pair fills x and y).
EmitterLocation trackAt(const SceneFx& fx, EmitterSceneFxWidget::KeyTrack track, int frame) {
    switch (track) {
    case EmitterSceneFxWidget::AreaTrack: {
        const QPointF area = emitterAreaAt(fx, frame);
        return {area.x(), area.y()};
    }
    case EmitterSceneFxWidget::SizeTrack: {
        const auto [a, b] =
            emitterPairKeysAt(fx.emitterSize, frame, {fx.particleSizeStart, fx.particleSizeEnd});
        return {a, b};
    }
    default:
        return emitterLocationAt(fx, frame);
    }
}

std::vector<int> trackFrames(const SceneFx& fx, EmitterSceneFxWidget::KeyTrack track) {
    std::vector<int> frames;
    // A generic lambda, since the key lists only need to share a frame member. Frames come out in
    // stored order; gotoKey does not rely on them being sorted.
    const auto collect = [&frames](const auto& keys) {
        for (const auto& key : keys)
            frames.push_back(key.frame);
    };
    if (track == EmitterSceneFxWidget::AreaTrack)
        collect(fx.emitterArea);
    else if (track == EmitterSceneFxWidget::SizeTrack)
        collect(fx.emitterSize);
    else
        collect(fx.emitterMotion);
    return frames;
}

void setTrackKey(SceneFx& fx, EmitterSceneFxWidget::KeyTrack track, int frame,
                 const EmitterLocation& v) {
    if (track == EmitterSceneFxWidget::AreaTrack)
        setEmitterPairKey(fx.emitterArea, frame, v.x, v.y);
    else if (track == EmitterSceneFxWidget::SizeTrack)
        setEmitterPairKey(fx.emitterSize, frame, v.x, v.y);
    else
        setEmitterMotionKey(fx.emitterMotion, frame, v.x, v.y, v.x2, v.y2);
}

// The values the effect keeps without keys (a particle location only x, y).
void setTrackStatic(SceneFx& fx, EmitterSceneFxWidget::KeyTrack track, const EmitterLocation& v) {
    if (track == EmitterSceneFxWidget::AreaTrack) {
        fx.particleAreaWidth = v.x;
        fx.particleAreaHeight = v.y;
    } else if (track == EmitterSceneFxWidget::SizeTrack) {
        fx.particleSizeStart = v.x;
        fx.particleSizeEnd = v.y;
    } else {
        setEmitterStaticLocation(fx, v);
    }
}

// Drops every key, or only the one at the frame; false when there was none.
bool eraseTrackKeys(SceneFx& fx, EmitterSceneFxWidget::KeyTrack track, int frame, bool all) {
    const auto erase = [frame, all](auto& keys) {
        // Comparing sizes tells whether anything went. With keys at 0 and 10, erasing only frame 5
        // leaves both and returns false, which toggleKey takes as the cue to add a key there.
        const std::size_t before = keys.size();
        if (all)
            keys.clear();
        else
            std::erase_if(keys, [frame](const auto& key) { return key.frame == frame; });
        return keys.size() != before;
    };
    if (track == EmitterSceneFxWidget::AreaTrack)
        return erase(fx.emitterArea);
    if (track == EmitterSceneFxWidget::SizeTrack)
        return erase(fx.emitterSize);
    return erase(fx.emitterMotion);
}

} // namespace

EmitterSceneFxWidget::EmitterSceneFxWidget(int kind, const QString& title, QWidget* parent)
    : SceneFxWidget(title, parent)
    , m_fields(this, [this](const QString& id) { return addSceneKeyBar(this, id); })
    , m_kind(kind) {
    // Gives toSceneFx() a base of the right kind before any effect has been loaded.
    m_storedFx.kind = kind;
    m_storedFx.tweenType = 0;
    setTweenType(0);
    setTweenControlsVisible(false);
    m_presets = new ParticlePresetCombo(
        kind, [this] { return toSceneFx(); }, this);
    m_fields.row(1, tr("Preset:"), m_presets, nullptr);
    connect(m_presets, &ParticlePresetCombo::presetChosen, this,
            &EmitterSceneFxWidget::applyPreset);
    // A hand edit leaves the chosen preset behind.
    connect(this, &FxCard::changed, this, [this] {
        // applyPreset emits changed() too, and that one must not mark its own choice as custom.
        if (!m_applyingPreset)
            m_presets->markCustom();
    });
}

SceneFx EmitterSceneFxWidget::toSceneFx() const {
    // Fields no binding touches, the keys among them, come through from the last load.
    SceneFx fx = m_storedFx;
    fx.kind = m_kind;
    fx.enabled = isEffectEnabled();
    fx.tweenType = 0;
    fx.particleEmitterId = m_emitterId;
    fx.clipId = -1;
    // Runs after the lines above, so each binding writes into a value that already holds the
    // stored keys and the card's own state.
    m_fields.write(fx);
    return fx;
}

void EmitterSceneFxWidget::setFromSceneFx(const SceneFx& fx) {
    // Silences the card's changed() while controls are filled, so a half loaded effect is never
    // announced. The earlier state is put back, so a caller that had already blocked the card
    // keeps it blocked.
    const bool wasBlocked = blockSignals(true);
    m_storedFx = fx;
    // Has to be set before the fields load: the location pads and key rows read m_editFrame while
    // they fill.
    m_editFrame = emitterEditFrame(*Hub::instance());
    m_emitterId = fx.particleEmitterId;
    setEffectEnabled(fx.enabled);
    m_fields.load(fx);
    blockSignals(wasBlocked);
}

QPushButton* EmitterSceneFxWidget::makePaintButton(int slot, const QColor& initial,
                                                   GradientData SceneFx::*gradient,
                                                   SwatchLink SceneFx::*link,
                                                   QColor SceneFx::*colour) {
    // The stack index is asked for when the callback runs, not when the button is made, so a card
    // that has moved names its current place.
    auto* paint = new FxPaintButton(this, initial, [this, slot] {
        Hub::instance()->effects().setActiveFxColorTarget({sceneOwner, stackIndex(), slot});
    });
    connect(paint, &FxPaintButton::changed, this, &FxCard::changed);
    m_fields.bind(
        [paint, colour, gradient, link](const SceneFx& fx) {
            // Without a colour member the button is given the gradient's first colour, or an
            // invalid colour when the gradient has no stops.
            const GradientData& shown = fx.*gradient;
            paint->load(shown, fx.*link,
                        colour ? fx.*colour
                               : (shown.stops.empty() ? QColor() : shown.firstColor()));
        },
        [paint, colour, gradient, link](SceneFx& fx) {
            // The paint hands back a colour in any case; it is dropped when the effect has no
            // member for it.
            QColor written;
            paint->write(fx.*gradient, fx.*link, written);
            if (colour)
                fx.*colour = written;
        });
    return paint->button();
}

void EmitterSceneFxWidget::bindLocation(XYPadWidget* start, XYPadWidget* end) {
    connect(start, &XYPadWidget::valueChanged, this, &FxCard::changed);
    if (end)
        connect(end, &XYPadWidget::valueChanged, this, &FxCard::changed);
    m_fields.bind(
        [this, start, end](const SceneFx& fx) {
            // Pads count y upwards and the effect downwards, so y changes sign both ways: a stored
            // 0.25 shows as -0.25 and reads back as 0.25.
            const EmitterLocation at = emitterLocationAt(fx, m_editFrame);
            start->setValue(at.x, -at.y);
            if (end)
                end->setValue(at.x2, -at.y2);
        },
        [this, start, end](SceneFx& fx) {
            EmitterLocation location{start->x(), -start->y()};
            if (end) {
                location.x2 = end->x();
                location.y2 = -end->y();
            }
            // The value starts as the stored effect: its keys decide.
            setEmitterLocation(fx, m_editFrame, location);
        });
}

void EmitterSceneFxWidget::wireKeyRow(EmitterMotionRow* row, KeyTrack track) {
    // Only the loading half does anything: the keys live in the stored effect, so reading the card
    // back has nothing to add.
    m_fields.bind([this, row,
                   track](const SceneFx& fx) { row->setKeys(trackFrames(fx, track), m_editFrame); },
                  [](SceneFx&) {});
    // Loading is silent, so changed() is emitted by hand once the whole effect is in place.
    const auto reload = [this](const SceneFx& fx) {
        setFromSceneFx(fx);
        emit changed();
    };
    // Animation is on when the track has any key. Clearing a track that had none returns false, so
    // the first click sets one key and the next removes them all.
    row->toggleAnimated = [this, track, reload] {
        SceneFx fx = toSceneFx();
        // Taken before the erase, because afterwards the keys that gave this value are gone.
        const EmitterLocation shown = trackAt(fx, track, m_editFrame);
        // Switching off keeps what the edit frame showed.
        if (!eraseTrackKeys(fx, track, m_editFrame, true))
            setTrackKey(fx, track, m_editFrame, shown);
        else
            setTrackStatic(fx, track, shown);
        reload(fx);
    };
    row->toggleKey = [this, track, reload] {
        SceneFx fx = toSceneFx();
        const EmitterLocation shown = trackAt(fx, track, m_editFrame);
        // With keys at 0 and 10 and the edit frame at 10, a click removes 10 and keeps the track
        // animated by 0. Only when the last key goes is the shown value stored as the static one.
        if (!eraseTrackKeys(fx, track, m_editFrame, false))
            setTrackKey(fx, track, m_editFrame, shown);
        else if (trackFrames(fx, track).empty())
            setTrackStatic(fx, track, shown);
        reload(fx);
    };
    // Finds the nearest key on one side of the edit frame. With keys at 30, 4 and 12 and the edit
    // frame at 12, forward gives 30 and back gives 4. A target of -1 means none was found and the
    // playhead stays, which is why negative frames are skipped.
    const auto gotoKey = [this, track](bool forward) {
        int target = -1;
        for (const int frame : trackFrames(m_storedFx, track)) {
            if (frame < 0)
                continue;
            if (forward && frame > m_editFrame && (target < 0 || frame < target))
                target = frame;
            if (!forward && frame < m_editFrame && frame > target)
                target = frame;
        }
        if (target >= 0)
            Hub::instance()->setPlayheadFrame(target, true, false);
    };
    row->gotoPreviousKey = [gotoKey] { gotoKey(false); };
    row->gotoNextKey = [gotoKey] { gotoKey(true); };
}

QPointF EmitterSceneFxWidget::padValueOfCanvasPoint(QPointF canvasPos) const {
    const Hub& scene = *Hub::instance();
    const double w = scene.sceneWidth;
    const double h = scene.sceneHeight;
    // Half the scene is one pad unit: in a scene 800 by 600, the point (200, 150) gives (0.5,
    // -0.5). The lower limit of 0.5 keeps a scene of zero size from dividing by zero.
    return {canvasPos.x() / std::max(w / 2, 0.5), -(canvasPos.y() / std::max(h / 2, 0.5))};
}

void EmitterSceneFxWidget::bindValue(QCheckBox* box, bool SceneFx::*field) {
    m_fields.bind(
        [box, field](const SceneFx& fx) {
            // Keeps a load from running whatever is connected to the box's toggled signal.
            const QSignalBlocker blocker(box);
            box->setChecked(fx.*field);
        },
        [box, field](SceneFx& fx) { fx.*field = box->isChecked(); });
}

// The box needs at least one item before the first load, as the clamp's upper bound is count() -
// 1. With three items a stored 7 shows index 2. A box with nothing chosen has index -1 and is
// stored as 0.
void EmitterSceneFxWidget::bindValue(QComboBox* box, int SceneFx::*field) {
    m_fields.bind(
        [box, field](const SceneFx& fx) {
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(std::clamp(fx.*field, 0, box->count() - 1));
        },
        [box, field](SceneFx& fx) { fx.*field = std::max(0, box->currentIndex()); });
}

DrawOrderRows EmitterSceneFxWidget::drawOrderRows(PanelRowBuilder& at) {
    DrawOrderRows rows = addDrawOrderRows(at);
    bindValue(rows.placement, &SceneFx::particleRenderPlacement);
    SliderEdit* layer = rows.layerEdit;
    // A stored layer of 3 shows as 4 and reads back as 3. A stored value below 0 shows as 1 and
    // reads back as 0.
    m_fields.bind(
        [layer](const SceneFx& fx) { layer->setValue(std::max(fx.particleRenderLayer + 1, 1)); },
        [layer](SceneFx& fx) {
            fx.particleRenderLayer = std::max(int(std::lround(layer->editValue())) - 1, 0);
        });
    const auto showLayer = [rows] { rows.layer.setVisible(rows.placement->currentIndex() == 1); };
    // The placement box is loaded with its signals blocked, so the connection below does not fire
    // then; this binding sets the layer row's visibility on a load.
    m_fields.bind([showLayer](const SceneFx&) { showLayer(); }, [](SceneFx&) {});
    connect(rows.placement, &QComboBox::currentIndexChanged, this, showLayer);
    return rows;
}

void EmitterSceneFxWidget::frameSpanRow(PanelRowBuilder& at, const QString& lastTip) {
    NumericLineEdit* first = makeFrameField(this, 0, 20000, 0, 40);
    NumericLineEdit* last = makeFrameField(this, -1, 20000, -1, 40);
    bindValue(first, &SceneFx::particleStartFrame);
    bindValue(last, &SceneFx::particleEndFrame);
    addPairRow(at, tr("Frames:"), first, QStringLiteral("→"), last, tr("Start frame"), lastTip);
}

QCheckBox* EmitterSceneFxWidget::switchRow(PanelRowBuilder& at, const QString& text,
                                           bool SceneFx::*field) {
    QCheckBox* box = makeCheckBox(this, text, false);
    bindValue(box, field);
    // Serves clicks only: bindValue blocks the box during a load, so updateRows() is not reached
    // this way then.
    connect(box, &QCheckBox::toggled, this, &EmitterSceneFxWidget::updateRows);
    addWideRow(at, box);
    return box;
}

void EmitterSceneFxWidget::enableAll(const std::vector<QWidget*>& controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

void EmitterSceneFxWidget::applyPreset(const SceneFx& preset) {
    // The preset is applied to the card's current value, not to a fresh effect.
    setFromSceneFx(applyParticlePreset(preset, toSceneFx()));
    // The flag need only cover the emit, since the load above sends nothing. Listeners connected
    // directly run inside it, and the flag is down again before the next hand edit.
    m_applyingPreset = true;
    emit changed();
    m_applyingPreset = false;
}
