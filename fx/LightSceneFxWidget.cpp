/*
 * Builds the light effect card and keeps its rows in step with the chosen kind. The build methods
 * create the sections in order, bind controls to SceneFx fields and record kind-specific rows with
 * a bit mask. updateRows then reads the type combo and the ring, spark and flash switches to
 * decide what is shown, relabelled or greyed out, so it can run only after the sections exist.
 * Picking a location is a separate round trip: a button arms the canvas, and the returned point
 * goes into the start or end pad.
 */
#include "fx/LightSceneFxWidget.h"

#include "core/CanvasView.h"
#include "particles/EmitterMotionRow.h"
#include "widgets/XYPadWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// Handed to makePaintButton to tell the core paint from the glow paint, so the two must differ.
constexpr int lightCoreSlot = 9;
constexpr int lightGlowSlot = 10;

// The kinds a row serves, one bit a kind.
constexpr int lightning = 1;
// A kind's bit is 1 shifted left by its index in the type combo: Pulse / Shockwave, at index 2, is
// 4. Reordering the combo means changing these too.
constexpr int arc = 2;
constexpr int pulse = 4;
constexpr int orb = 8;

} // namespace

LightSceneFxWidget::LightSceneFxWidget(QWidget* parent)
    : EmitterSceneFxWidget(SceneFx::Light, tr("Light Effects"), parent) {
    PanelRowBuilder card = rows();
    m_type = makeCombo(
        this, {tr("Lightning"), tr("Electric Arc"), tr("Pulse / Shockwave"), tr("Glow Orb")}, 0);
    valueRow(card, tr("Type:"), m_type, &SceneFx::lightMode);
    connect(m_type, &QComboBox::currentIndexChanged, this, &LightSceneFxWidget::updateRows);
    PanelRowBuilder shape = addSection(card, tr("Shape && Placement"), true);
    buildShape(shape);
    PanelRowBuilder look = addSection(card, tr("Look"), true);
    buildLook(look);
    PanelRowBuilder timing = addSection(card, tr("Timing && Rendering"), false);
    buildTiming(timing);
    PanelRowBuilder sparks = addSection(card, tr("Sparks"), false);
    buildSparks(sparks);
    PanelRowBuilder flash = addSection(card, tr("Scene Flash"), false);
    buildFlash(flash);
    // A binding that writes nothing back. The combo stays silent when the loaded effect has the
    // kind already shown, so a load refreshes the rows from here as well.
    m_fields.bind([this](const SceneFx&) { updateRows(); }, [](SceneFx&) {});
    // Has to follow the section builders, as updateRows uses pointers set by buildShape,
    // buildSparks and buildFlash.
    updateRows();
}

// Rows made by kindRow carry a mask and are shown by kind. The start and end rows carry none,
// because they also depend on the ring switch, and updateRows handles them by name.
void LightSceneFxWidget::buildShape(PanelRowBuilder& at) {
    m_start = makeLocationPad(this, 0, -0.9);
    QPushButton* pickStart = makePickButton(this, tr("Click a point on the canvas"));
    connect(pickStart, &QPushButton::clicked, this, [this] { startLocationPick(0); });
    m_startRow = addPickRow(at, tr("Start:"), m_start, pickStart);
    m_end = makeLocationPad(this, 0.05, 0.5);
    QPushButton* pickEnd = makePickButton(this, tr("Click a point on the canvas"));
    connect(pickEnd, &QPushButton::clicked, this, [this] { startLocationPick(1); });
    m_endRow = addPickRow(at, tr("End:"), m_end, pickEnd);
    bindLocation(m_start, m_end);
    auto* keys = new EmitterMotionRow(this);
    wireKeyRow(keys, LocationTrack);
    addWideRow(at, keys);

    m_ring = switchRow(at, tr("Ring around the start point"), &SceneFx::lightArcCircle);
    // The switch does not come from kindRow, so it is registered by hand. With neither label nor
    // container, PanelRow::setVisible toggles the check box alone.
    m_kindRows.push_back({{nullptr, m_ring, nullptr}, arc});
    const QString sceneShare = tr("Fraction of the scene's shorter side");
    // Kept as a member, like the branch controls below, because the ring switch enables or
    // disables it on top of the mask.
    m_ringRadius =
        kindRow(at, arc, tr("Ring Radius:"), makeDecimalSlider(this, 0.01, 2, 0.25, 0.01, 2),
                &SceneFx::lightArcRadius, sceneShare)
            .control;
    kindRow(at, lightning | arc, tr("Detail:"), makeIntSlider(this, 2, 9, 6), &SceneFx::lightDetail,
            tr("How many times the bolt is subdivided"));
    kindRow(at, lightning | arc, tr("Jaggedness:"), makeDecimalSlider(this, 0, 1, 0.3, 0.01, 2),
            &SceneFx::lightJaggedness);
    m_branches = kindRow(at, lightning | arc, tr("Branches:"), makeIntSlider(this, 0, 12, 3),
                         &SceneFx::lightBranches)
                     .control;
    m_branchLength =
        kindRow(at, lightning | arc, tr("Branch Length:"),
                makeDecimalSlider(this, 0.02, 1, 0.35, 0.01, 2), &SceneFx::lightBranchLength)
            .control;
    kindRow(at, pulse, tr("Max Radius:"), makeDecimalSlider(this, 0.01, 3, 0.35, 0.01, 2),
            &SceneFx::lightPulseRadius, sceneShare);
    kindRow(at, pulse, tr("Ring Width:"), makeDecimalSlider(this, 1, 120, 14, 0.5),
            &SceneFx::lightRingWidth);
    kindRow(at, orb, tr("Orb Radius:"), makeDecimalSlider(this, 1, 600, 40, 0.5),
            &SceneFx::lightOrbRadius, tr("Pixels"));
    kindRow(at, orb, tr("Orb Pulse:"), makeDecimalSlider(this, 0, 1, 0.3, 0.01, 2),
            &SceneFx::lightOrbPulse, tr("How much the orb swells each period"));
    kindRow(at, pulse | orb, tr("Period:"), makeIntSlider(this, 2, 600, 30),
            &SceneFx::lightPulsePeriod, tr("Frames per pulse"));
}

void LightSceneFxWidget::buildLook(PanelRowBuilder& at) {
    addRow(at, tr("Core:"),
           makePaintButton(lightCoreSlot, QColor(255, 255, 255), &SceneFx::lightCoreGradient,
                           &SceneFx::lightCoreLink));
    addRow(at, tr("Glow:"),
           makePaintButton(lightGlowSlot, QColor(120, 170, 255), &SceneFx::lightGlowGradient,
                           &SceneFx::lightGlowLink));
    valueRow(at, tr("Core Width:"), makeDecimalSlider(this, 0.5, 40, 3, 0.1),
             &SceneFx::lightCoreWidth);
    // The orb is missing from this mask and the pulse from the flicker's, so those rows disappear
    // for them.
    kindRow(at, lightning | arc | pulse, tr("Glow Width:"),
            makeDecimalSlider(this, 1, 200, 22, 0.5), &SceneFx::lightGlowWidth);
    valueRow(at, tr("Intensity:"), makeDecimalSlider(this, 0, 3, 1, 0.01, 2),
             &SceneFx::lightIntensity);
    kindRow(at, lightning | arc | orb, tr("Flicker:"), makeDecimalSlider(this, 0, 1, 0.5, 0.01, 2),
            &SceneFx::lightFlicker);
}

void LightSceneFxWidget::buildTiming(PanelRowBuilder& at) {
    frameSpanRow(at, tr("End frame (-1 means it runs forever)"));
    kindRow(at, lightning, tr("Strike Frames:"), makeIntSlider(this, 1, 120, 6),
            &SceneFx::lightStrikeFrames, tr("How long each strike stays visible"));
    kindRow(at, lightning, tr("Gap Frames:"), makeIntSlider(this, 0, 1000, 0),
            &SceneFx::lightStrikeInterval,
            tr("Dark frames between strikes (0 strikes continuously)"));
    kindRow(at, lightning | arc, tr("Reshape Every:"), makeIntSlider(this, 1, 60, 2),
            &SceneFx::lightRegenFrames, tr("Frames between new random bolt shapes"));
    drawOrderRows(at);
}

void LightSceneFxWidget::buildSparks(PanelRowBuilder& at) {
    m_sparks = switchRow(at, tr("Throw off sparks"), &SceneFx::lightSparksEnabled);
    // Collected so updateRows can grey them out together while the switch is off; the rows
    // themselves stay visible.
    m_sparkControls = {
        valueRow(at, tr("Count:"), makeIntSlider(this, 1, 200, 14), &SceneFx::lightSparkCount)
            .control,
        valueRow(at, tr("Speed:"), makeDecimalSlider(this, 0.1, 60, 5, 0.1),
                 &SceneFx::lightSparkSpeed)
            .control,
        valueRow(at, tr("Life:"), makeDecimalSlider(this, 1, 120, 14, 0.5),
                 &SceneFx::lightSparkLife, tr("Frames"))
            .control,
        valueRow(at, tr("Size:"), makeDecimalSlider(this, 0.5, 30, 3, 0.1),
                 &SceneFx::lightSparkSize)
            .control,
    };
}

void LightSceneFxWidget::buildFlash(PanelRowBuilder& at) {
    m_flash =
        switchRow(at, tr("Light up the whole scene on each strike"), &SceneFx::lightFlashEnabled);
    // These follow both the switch and the kind, unlike the spark controls, which follow their
    // switch alone.
    m_flashControls = {
        valueRow(at, tr("Strength:"), makeDecimalSlider(this, 0, 1, 0.35, 0.01, 2),
                 &SceneFx::lightFlashStrength)
            .control,
        valueRow(at, tr("Frames:"), makeIntSlider(this, 1, 30, 4), &SceneFx::lightFlashFrames)
            .control,
    };
}

void LightSceneFxWidget::updateRows() {
    // A combo with no selection reports -1; clamping treats that as Lightning and keeps the shift
    // below valid.
    const int kind = std::clamp(m_type->currentIndex(), 0, 3);
    // For kind 2 the tested bit is 4: the Period row, with mask 4 | 8 = 12, is shown, and the
    // Detail row, with 1 | 2 = 3, is hidden.
    for (const KindRow& entry : m_kindRows)
        entry.row.setVisible((entry.kinds & (1 << kind)) != 0);
    // The box keeps its check when another kind is chosen, so the kind is tested too.
    const bool ring = kind == 1 && m_ring->isChecked();
    // Lightning and an open arc run between two points. A ring, a pulse and an orb have one, so
    // the end row goes and the start is called the centre.
    m_endRow.setVisible(!ring && kind <= 1);
    m_startRow.label->setText(!ring && kind <= 1 ? tr("Start:") : tr("Center:"));
    m_ringRadius->setEnabled(ring);
    m_branches->setEnabled(!ring);
    m_branchLength->setEnabled(!ring);
    enableAll(m_sparkControls, m_sparks->isChecked());
    m_flash->setEnabled(kind == 0);
    m_flash->setToolTip(kind == 0 ? QString() : tr("Scene flash is available for Lightning"));
    // The flash switch is disabled but not cleared for other kinds, so going back to Lightning
    // brings its settings back.
    enableAll(m_flashControls, kind == 0 && m_flash->isChecked());
}

// Without a current canvas this returns before touching the pending target.
void LightSceneFxWidget::startLocationPick(int target) {
    CanvasView* canvas = CanvasView::current();
    if (!canvas)
        return;
    // The canvas hands back just a point, so the pad it is meant for is remembered here until
    // then.
    m_pickTarget = target;
    canvas->beginLocationPick(this, [this](QPointF p) { onLocationPicked(p); });
}

// Converts the point to pad units and writes it to the end pad for target 1, otherwise to the
// start pad, then clears the target and announces the edit.
void LightSceneFxWidget::onLocationPicked(QPointF canvasPos) {
    const QPointF pad = padValueOfCanvasPoint(canvasPos);
    (m_pickTarget == 1 ? m_end : m_start)->setValue(pad.x(), pad.y());
    m_pickTarget = -1;
    emit changed();
}
