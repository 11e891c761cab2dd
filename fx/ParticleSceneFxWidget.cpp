/*
 * Builds the card of a particle emitter and keeps its controls in step with a SceneFx. The
 * builders fill one collapsible section each and bind the controls to SceneFx members; a direct
 * m_fields.bind() takes two callbacks, one showing an effect in the control and one writing the
 * control back. Size and spawn area are read and written at the edit frame, because they can be
 * keyed. updateRows() shows or greys the rows that depend on the sprite, the frame mode and three
 * check boxes, so it must not run before the sections holding them are built. Sprite choices and
 * canvas picks set controls from code and then report changed() themselves.
 */
#include "fx/ParticleSceneFxWidget.h"

#include "core/CanvasView.h"
#include "model/EmitterKeys.h"
#include "particles/EmitterMotionRow.h"
#include "particles/ParticleCurveEdit.h"
#include "particles/ParticleLimits.h"
#include "particles/ParticleSpriteCombo.h"
#include "particles/ParticleSprites.h"
#include "widgets/XYPadWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

// Slot numbers for makePaintButton(). The three paint buttons of this card need different ones, so
// a new button must not reuse 6, 7 or 8.
constexpr int particleColorSlot = 6;
constexpr int particleEndColorSlot = 7;
constexpr int particleOutlineSlot = 8;

// Matches the two built-in streak sprites by their exact reference. updateRows() uses the answer
// twice: a streak gets the length row, and its random rotation and spin controls are greyed.
bool isStreak(const QString& ref) {
    return ref == QLatin1String("builtin:line") || ref == QLatin1String("builtin:rainstreak");
}

} // namespace

ParticleSceneFxWidget::ParticleSceneFxWidget(QWidget* parent)
    : EmitterSceneFxWidget(SceneFx::Particles, tr("Particles"), parent) {
    // rows() appends to the card itself, while addSection() returns a builder for the new
    // section's own grid. Each build call must therefore get the section's builder, not this one.
    // The doubled ampersands in the titles are Qt's escape for a literal "&".
    PanelRowBuilder card = rows();
    PanelRowBuilder look = addSection(card, tr("Look && Placement"), true);
    buildLook(look);
    PanelRowBuilder timing = addSection(card, tr("Timing && Rendering"), false);
    buildTiming(timing);
    PanelRowBuilder motion = addSection(card, tr("Motion && Forces"), false);
    buildMotion(motion);
    PanelRowBuilder rotation = addSection(card, tr("Rotation && Stretch"), false);
    buildRotation(rotation);
    PanelRowBuilder overLife = addSection(card, tr("Over Life"), false);
    buildOverLife(overLife);
    PanelRowBuilder ground = addSection(card, tr("Ground && Splashes"), false);
    buildGround(ground);
    PanelRowBuilder merge = addSection(card, tr("Cartoon Merge"), false);
    buildMerge(merge);
    // Runs updateRows() whenever an effect is shown in the card; the write side is empty because
    // row visibility is not part of a SceneFx. It is bound after the builders since updateRows()
    // dereferences the controls they create.
    m_fields.bind([this](const SceneFx&) { updateRows(); }, [](SceneFx&) {});
    // A new card takes an id above those of the emitter cards beside it, which are found through
    // its parents, so the parent has to be set by now.
    setEmitterId(nextEmitterId(this));
    updateRows();
}

// Binds each field that comes with a member pointer, then lays out the pair. A null pointer leaves
// that field unbound, for a caller that has bound it already, as the size row does.
PanelRow ParticleSceneFxWidget::fieldPairRow(PanelRowBuilder& at, const QString& label,
                                             const QString& glyph, NumericLineEdit* first,
                                             double SceneFx::*firstField, NumericLineEdit* second,
                                             double SceneFx::*secondField, const QString& firstTip,
                                             const QString& secondTip) {
    if (firstField)
        bindValue(first, firstField);
    if (secondField)
        bindValue(second, secondField);
    return addPairRow(at, label, first, glyph, second, firstTip, secondTip);
}

void ParticleSceneFxWidget::buildLook(PanelRowBuilder& at) {
    // The colors start as the same light blue at both ends, with alpha 220 at the start and 0 at
    // the end, so a new emitter's particles fade out through color as well as opacity.
    QPushButton* start = makePaintButton(particleColorSlot, QColor(150, 210, 255, 220),
                                         &SceneFx::particleColorGradient,
                                         &SceneFx::particleColorLink, &SceneFx::particleColor);
    QPushButton* end = makePaintButton(particleEndColorSlot, QColor(150, 210, 255, 0),
                                       &SceneFx::particleColorEndGradient,
                                       &SceneFx::particleColorEndLink, &SceneFx::particleColorEnd);
    addPairRow(at, tr("Color:"), start, QStringLiteral("→"), end, tr("Start color"),
               tr("End color"));

    m_sprites = new ParticleSpriteCombo(this);
    // The combo shows the effective reference, so the write side compares against that same value
    // and stores only a real difference. Writing unconditionally would turn an implied sprite into
    // an explicit one the first time the card is read back.
    m_fields.bind([this](const SceneFx& fx) { m_sprites->setRef(effectiveParticleSpriteRef(fx)); },
                  [this](SceneFx& fx) {
                      // An effect drawn with its shape's sprite keeps its empty reference.
                      if (m_sprites->ref() != effectiveParticleSpriteRef(fx))
                          fx.setParticleSprite(m_sprites->ref());
                  });
    addRow(at, tr("Sprite:"), m_sprites, tr("The image each particle draws"));
    connect(m_sprites, &ParticleSpriteCombo::refChanged, this,
            &ParticleSceneFxWidget::onSpriteRefChanged);

    // The order of the items is the stored value: valueRow() binds the combo to particleTintMode,
    // and onSpriteRefChanged() relies on 0 being the shape fill and 2 the original colors.
    // Reordering them would change the meaning of both.
    m_tint = makeCombo(this, {tr("Color (Shape)"), tr("Multiply"), tr("Original")}, 0);
    const QString tintTips[] = {tr("Fill the sprite's shape with the particle color"),
                                tr("Multiply the sprite's own colors by the particle color"),
                                tr("Keep the sprite's own colors; only opacity applies")};
    for (int i = 0; i < 3; ++i)
        m_tint->setItemData(i, tintTips[i], Qt::ToolTipRole);
    valueRow(at, tr("Tint:"), m_tint, &SceneFx::particleTintMode);
    valueRow(at, tr("Blend:"),
             makeCombo(this, {tr("Normal"), tr("Additive (Glow)"), tr("Screen")}, 0),
             &SceneFx::particleBlendMode,
             tr("Additive and Screen brighten what's behind: good for fire, sparks, and light"));
    // The index is used as a number elsewhere: updateRows() shows the FPS row for 2 and the frame
    // row for 3, and onSpriteRefChanged() moves between 0, 1 and 2. Keep the order when adding an
    // entry.
    m_frameMode = makeCombo(
        this,
        {tr("Random Frame"), tr("Animate Over Life"), tr("Animate at FPS"), tr("Fixed Frame")}, 0);
    m_frameModeRow = valueRow(at, tr("Frames:"), m_frameMode, &SceneFx::particleFrameMode,
                              tr("How particles use a sprite sheet's frames"));
    connect(m_frameMode, &QComboBox::currentIndexChanged, this, &ParticleSceneFxWidget::updateRows);
    m_fpsRow = valueRow(at, tr("Anim FPS:"), makeDecimalSlider(this, 0, 120, 12, 0.5),
                        &SceneFx::particleFlipbookFps);
    // The range of 0 to 255 is only a start; updateRows() narrows it to the frames of the chosen
    // sheet.
    m_frameRow =
        valueRow(at, tr("Frame #:"), makeIntSlider(this, 0, 255, 0), &SceneFx::particleFrame);
    m_streakRow = valueRow(at, tr("Streak Len:"), makeDecimalSlider(this, 0.1, 30, 1.8, 0.1),
                           &SceneFx::particleStreakLength,
                           tr("Streak length as a multiple of particle size"));

    // The start size stops at 0.1 while the end size may reach 0, so particles can shrink away
    // completely but are not born without a size.
    NumericLineEdit* sizeStart = makeDecimalField(this, 0.1, 500, 6, 0.1, 40, 1);
    NumericLineEdit* sizeEnd = makeDecimalField(this, 0, 500, 0, 0.1, 40, 1);
    // Both fields are shown and written together at the edit frame. The plain start and end sizes
    // go in along with the size track when reading, and setEmitterSizeAt() receives the pair, so
    // one field cannot be stored without the other.
    m_fields.bind(
        [this, sizeStart, sizeEnd](const SceneFx& fx) {
            const auto [a, b] = emitterPairKeysAt(fx.emitterSize, editFrame(),
                                                  {fx.particleSizeStart, fx.particleSizeEnd});
            sizeStart->setValue(a);
            sizeEnd->setValue(b);
        },
        [this, sizeStart, sizeEnd](SceneFx& fx) {
            setEmitterSizeAt(fx, editFrame(), sizeStart->value(), sizeEnd->value());
        });
    // The null member pointers keep fieldPairRow() from binding the fields a second time, straight
    // to particleSizeStart and particleSizeEnd, past the keyed binding above.
    fieldPairRow(at, tr("Size:"), QStringLiteral("→"), sizeStart, nullptr, sizeEnd, nullptr,
                 tr("Start size"), tr("End size"));
    auto* sizeKeys = new EmitterMotionRow(
        this, tr("Animate size"),
        tr("Animate particle start and end size over time. Editing size then sets a key at the "
           "current frame."));
    wireKeyRow(sizeKeys, SizeTrack);
    addWideRow(at, sizeKeys);

    valueRow(at, tr("Size Var:"), makeDecimalSlider(this, 0, 1, 0.25, 0.01),
             &SceneFx::particleSizeVariance);
    valueRow(at, tr("Color Var:"), makeDecimalSlider(this, 0, 1, 0, 0.01),
             &SceneFx::particleColorVariance);
    fieldPairRow(at, tr("Opacity:"), QStringLiteral("→"),
                 makeDecimalField(this, 0, 1, 1, 0.01, 32, 1), &SceneFx::particleOpacityStart,
                 makeDecimalField(this, 0, 1, 0, 0.01, 32, 1), &SceneFx::particleOpacityEnd,
                 tr("Start opacity"), tr("End opacity"));

    // The location starts at (0, -1). The pad has y up, so it shows this as (0, 1), centered at
    // the top.
    m_position = makeLocationPad(this, 0, -1);
    m_pick = makePickButton(this, tr("Pick spawn position on the canvas"));
    m_pick->setCheckable(true);
    // The button is a toggle: checking it starts a pick and unchecking it cancels one. Code that
    // unchecks it after a finished pick has to block this signal, as onLocationPicked() does.
    connect(m_pick, &QPushButton::toggled, this, &ParticleSceneFxWidget::startLocationPick);
    addPickRow(at, tr("Position:"), m_position, m_pick);
    bindLocation(m_position, nullptr);
    auto* positionKeys = new EmitterMotionRow(this);
    wireKeyRow(positionKeys, LocationTrack);
    addWideRow(at, positionKeys);

    NumericLineEdit* width = makeDecimalField(this, 0, 3, 0, 0.01, 32, 1);
    NumericLineEdit* height = makeDecimalField(this, 0, 3, 0, 0.01, 32, 1);
    // The area travels as a point, with the width in x and the height in y. Like the size, it is
    // read and written for the edit frame, so after moving to another frame the fields must be
    // loaded again to show that frame's values.
    m_fields.bind(
        [this, width, height](const SceneFx& fx) {
            const QPointF area = emitterAreaAt(fx, editFrame());
            width->setValue(area.x());
            height->setValue(area.y());
        },
        [this, width, height](SceneFx& fx) {
            setEmitterAreaAt(fx, editFrame(), width->value(), height->value());
        });
    addTwoFieldRow(at, tr("Spawn Area:"), tr("W"), width, tr("H"), height);
    auto* areaKeys = new EmitterMotionRow(
        this, tr("Animate area"),
        tr("Animate the emitter's spawn width and height over time. Editing the area then sets "
           "a key at the current frame."));
    wireKeyRow(areaKeys, AreaTrack);
    addWideRow(at, areaKeys);
}

void ParticleSceneFxWidget::buildTiming(PanelRowBuilder& at) {
    frameSpanRow(at, tr("End frame (-1 means the emitter runs forever)"));
    valueRow(at, tr("Emit Rate:"), makeDecimalSlider(this, 0, kMaxParticleEmitRate, 12, 0.1),
             &SceneFx::particleEmitRate, tr("Particles per frame"));
    valueRow(at, tr("Burst Count:"), makeIntSlider(this, 0, kMaxParticleBurstCount, 0),
             &SceneFx::particleBurstCount, tr("Particles emitted in one initial burst"));
    // The limit matters at the starting values: 12 particles a frame, each living 18 to 42 frames,
    // add up to between 216 and 504 alive at once, against a limit of 300.
    valueRow(at, tr("Max Alive:"), makeIntSlider(this, 1, kMaxParticlesPerEmitter, 300),
             &SceneFx::particleMaxCount);
    drawOrderRows(at);
    valueRow(at, tr("Pre-Warm:"), makeIntSlider(this, 0, 10000, 0), &SceneFx::particlePreWarmFrames,
             tr("Frames simulated before the start so the effect begins already in progress"));
}

void ParticleSceneFxWidget::buildMotion(PanelRowBuilder& at) {
    // Speeds keep two decimals: slow presets (Dust Motes, 0.05) read back as stored.
    fieldPairRow(at, tr("Speed:"), QStringLiteral("–"),
                 makeDecimalField(this, 0, 200, 1, 0.01, 40, 1), &SceneFx::particleSpeedMin,
                 makeDecimalField(this, 0, 200, 4, 0.01, 40, 1), &SceneFx::particleSpeedMax,
                 tr("Minimum speed"), tr("Maximum speed"));
    valueRow(at, tr("Direction:"), makeDecimalSlider(this, -180, 180, 90, 0.5),
             &SceneFx::particleDirectionDeg);
    // The spread is a full angle, so 360 covers every direction and makes the direction setting
    // irrelevant.
    valueRow(at, tr("Spread:"), makeDecimalSlider(this, 0, 360, 45, 0.5),
             &SceneFx::particleSpreadDeg, tr("Angular spread cone around the direction"));
    fieldPairRow(at, tr("Life:"), QStringLiteral("–"),
                 makeDecimalField(this, 1, 2000, 18, 0.1, 46, 1), &SceneFx::particleLifeMin,
                 makeDecimalField(this, 1, 2000, 42, 0.1, 46, 1), &SceneFx::particleLifeMax,
                 tr("Minimum lifetime (frames)"), tr("Maximum lifetime (frames)"));
    // Pairs each label with its X and Y members so that one loop builds both rows. QT_TR_NOOP only
    // marks the text for translation; tr(label) in the loop looks it up at run time.
    const std::pair<const char*, std::pair<double SceneFx::*, double SceneFx::*>> forces[] = {
        {QT_TR_NOOP("Gravity:"), {&SceneFx::particleGravityX, &SceneFx::particleGravityY}},
        {QT_TR_NOOP("Wind:"), {&SceneFx::particleWindX, &SceneFx::particleWindY}},
    };
    for (const auto& [label, fields] : forces) {
        NumericLineEdit* x = makeDecimalField(this, -50, 50, 0, 0.01, 40, 2);
        NumericLineEdit* y = makeDecimalField(this, -50, 50, 0, 0.01, 40, 2);
        bindValue(x, fields.first);
        bindValue(y, fields.second);
        addTwoFieldRow(at, tr(label), tr("X"), x, tr("Y"), y);
    }
    valueRow(at, tr("Drag:"), makeDecimalSlider(this, 0, 0.95, 0, 0.01, 2), &SceneFx::particleDrag,
             tr("Air resistance: particles ease toward a steady falling speed"));
    valueRow(at, tr("Turbulence:"), makeDecimalSlider(this, 0, 100, 0, 0.01),
             &SceneFx::particleTurbulence);
    valueRow(at, tr("Turb Scale:"), makeDecimalSlider(this, 0.01, 10, 0.25, 0.01),
             &SceneFx::particleTurbulenceScale, tr("Turbulence noise scale"));
    valueRow(at, tr("Sway:"), makeDecimalSlider(this, 0, 200, 0, 0.5), &SceneFx::particleSwayAmount,
             tr("Side-to-side drift in pixels, like falling snow or leaves"));
    // The rate is in cycles per frame: the starting 0.02 is one full sway every 50 frames, and the
    // top value of 0.5 is one every 2. Steps of 0.001 need the three decimals given here.
    valueRow(at, tr("Sway Speed:"), makeDecimalSlider(this, 0, 0.5, 0.02, 0.001, 3),
             &SceneFx::particleSwayFrequency, tr("Sway cycles per frame"));
    valueRow(at, tr("Depth:"), makeDecimalSlider(this, 0, 1, 0, 0.01, 2),
             &SceneFx::particleDepthVariance,
             tr("Spreads particles between near and far: far ones are smaller, slower, and "
                "fainter"));
}

void ParticleSceneFxWidget::buildRotation(PanelRowBuilder& at) {
    // Kept as a member because updateRows() reads it: particles that follow their travel direction
    // take no random rotation or spin.
    m_align =
        switchRow(at, tr("Point along direction of travel"), &SceneFx::particleAlignToVelocity);
    valueRow(at, tr("Rotation:"), makeDecimalSlider(this, -180, 180, 0, 0.5),
             &SceneFx::particleRotationDeg);
    SliderEdit* variance = makeDecimalSlider(this, 0, 180, 0, 0.5);
    valueRow(at, tr("Rotation Var:"), variance, &SceneFx::particleRotationVariance,
             tr("Random starting rotation, in degrees either way"));
    NumericLineEdit* spinMin = makeDecimalField(this, -60, 60, 0, 0.1, 40, 1);
    NumericLineEdit* spinMax = makeDecimalField(this, -60, 60, 0, 0.1, 40, 1);
    fieldPairRow(at, tr("Spin:"), QStringLiteral("–"), spinMin, &SceneFx::particleSpinMin, spinMax,
                 &SceneFx::particleSpinMax, tr("Minimum spin (degrees per frame)"),
                 tr("Maximum spin (degrees per frame)"));
    // The controls that updateRows() greys for aligned particles and streaks. The fixed Rotation
    // slider and Speed Stretch are left out on purpose of the list and stay usable in both cases.
    m_rotationControls = {variance, spinMin, spinMax};
    valueRow(at, tr("Speed Stretch:"), makeDecimalSlider(this, 0, 5, 0, 0.01, 2),
             &SceneFx::particleStretchByVelocity,
             tr("Lengthens fast-moving particles (motion blur look)"));
}

void ParticleSceneFxWidget::buildOverLife(PanelRowBuilder& at) {
    const QString tip =
        tr("How the value moves from its start to its end over each particle's life");
    // Adds one curve row bound to the given member. The lambda itself may hold the builder and tip
    // by reference because it is used only inside this function, but the bound callbacks outlive
    // it and so copy the curve pointer and the member pointer.
    const auto curveRow = [this, &at, &tip](const QString& label, ParticleCurve SceneFx::*field) {
        ParticleCurveEdit* curve = makeCurveEdit(this);
        m_fields.bind([curve, field](const SceneFx& fx) { curve->setPoints(fx.*field); },
                      [curve, field](SceneFx& fx) { fx.*field = curve->points(); });
        addRow(at, label, curve, tip);
    };
    curveRow(tr("Size:"), &SceneFx::particleSizeCurve);
    curveRow(tr("Opacity:"), &SceneFx::particleOpacityCurve);
    curveRow(tr("Color:"), &SceneFx::particleColorCurve);
    // The multipliers start at 1, which leaves the width as it is, and stop at 0.05, so a
    // particle's width cannot be scaled to zero or mirrored here.
    fieldPairRow(at, tr("Stretch:"), QStringLiteral("→"),
                 makeDecimalField(this, 0.05, 10, 1, 0.05, 40, 2), &SceneFx::particleStretchStart,
                 makeDecimalField(this, 0.05, 10, 1, 0.05, 40, 2), &SceneFx::particleStretchEnd,
                 tr("Start width multiplier"), tr("End width multiplier"));
    curveRow(tr("Stretch Curve:"), &SceneFx::particleStretchCurve);
}

void ParticleSceneFxWidget::buildGround(PanelRowBuilder& at) {
    m_ground =
        switchRow(at, tr("Stop particles at a ground line"), &SceneFx::particleGroundEnabled);
    // With -1 at the top and 1 at the bottom, the starting 0.9 lies just above the lower edge. The
    // range runs to 1.5 either way, so the line can also be placed outside the scene.
    SliderEdit* groundY = makeDecimalSlider(this, -1.5, 1.5, 0.9, 0.01, 2);
    valueRow(at, tr("Ground Y:"), groundY, &SceneFx::particleGroundY,
             tr("-1 is the top of the scene, 1 the bottom"));
    SliderEdit* splashes = makeIntSlider(this, 0, 12, 0);
    valueRow(at, tr("Splashes:"), splashes, &SceneFx::particleSplashCount,
             tr("Droplets thrown up where each particle lands"));
    SliderEdit* splashSize = makeDecimalSlider(this, 0.5, 30, 3, 0.1);
    valueRow(at, tr("Splash Size:"), splashSize, &SceneFx::particleSplashSize);
    // Greyed by updateRows() while the ground switch is off. A control added to this section has
    // to join the list to follow the switch.
    m_groundControls = {groundY, splashes, splashSize};
}

void ParticleSceneFxWidget::buildMerge(PanelRowBuilder& at) {
    m_merge =
        switchRow(at, tr("Merge into one shape with outline"), &SceneFx::particleMergeEnabled);
    m_merge->setToolTip(
        tr("Overlapping particles fuse into a solid, outlined blob: cartoon smoke and clouds"));
    // The range stops short of 0 and 1, so neither extreme of the threshold can be chosen.
    SliderEdit* threshold = makeDecimalSlider(this, 0.02, 0.98, 0.45, 0.01, 2);
    valueRow(at, tr("Threshold:"), threshold, &SceneFx::particleMergeThreshold,
             tr("Lower values make fatter, more joined shapes"));
    SliderEdit* softness = makeDecimalSlider(this, 0, 0.5, 0.06, 0.01, 2);
    valueRow(at, tr("Edge Softness:"), softness, &SceneFx::particleMergeSoftness);
    SliderEdit* outline = makeDecimalSlider(this, 0, 20, 0, 0.1);
    valueRow(at, tr("Outline:"), outline, &SceneFx::particleOutlineWidth,
             tr("Outline width in pixels"));
    // Unlike the two particle colors, the outline passes no plain color member, only a gradient
    // and a link.
    QPushButton* outlineColor =
        makePaintButton(particleOutlineSlot, QColor(20, 20, 24), &SceneFx::particleOutlineGradient,
                        &SceneFx::particleOutlineLink);
    addRow(at, tr("Outline Color:"), outlineColor);
    // The fixed policy keeps the button at its size hint instead of letting the grid stretch it
    // across the column.
    outlineColor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    SliderEdit* shade = makeDecimalSlider(this, 0, 1, 0, 0.01, 2);
    valueRow(at, tr("Shade:"), shade, &SceneFx::particleShadeAmount,
             tr("Darkens the side away from the light for a cel-shaded look"));
    NumericLineEdit* shadeX = makeDecimalField(this, -40, 40, 3, 0.5, 40, 1);
    NumericLineEdit* shadeY = makeDecimalField(this, -40, 40, 5, 0.5, 40, 1);
    bindValue(shadeX, &SceneFx::particleShadeOffsetX);
    bindValue(shadeY, &SceneFx::particleShadeOffsetY);
    addTwoFieldRow(at, tr("Shade Offset:"), tr("X"), shadeX, tr("Y"), shadeY);
    // Mixes sliders, number fields and the paint button, which is why the list holds plain QWidget
    // pointers. updateRows() enables them together with the merge switch.
    m_mergeControls = {threshold, softness, outline, outlineColor, shade, shadeX, shadeY};
}

// Fits the tint and frame mode to a newly picked sprite, then updates the rows and reports the
// whole change once.
void ParticleSceneFxWidget::onSpriteRefChanged(const QString& ref) {
    const ParticleSprite& sprite = resolveParticleSprite(ref);
    {
        // Without the blockers each index set below would send its own signal, and a new frame
        // mode would run updateRows() halfway through.
        const QSignalBlocker tintBlocker(m_tint);
        const QSignalBlocker framesBlocker(m_frameMode);
        // A sprite with colours of its own shows them; a flipbook plays.
        if (sprite.coloured)
            m_tint->setCurrentIndex(2);
        else if (m_tint->currentIndex() == 2)
            m_tint->setCurrentIndex(0);
        // Only modes that don't suit the sprite are replaced. An animated sprite moves Random
        // Frame (0) to Animate Over Life (1) but keeps 2 and 3; a still one sends 1 and 2 back to
        // 0 and keeps Fixed Frame (3). The tint above works alike for uncolored sprites: Original
        // falls back to the shape fill, while Multiply stays.
        if (sprite.animated && m_frameMode->currentIndex() == 0)
            m_frameMode->setCurrentIndex(1);
        else if (!sprite.animated &&
                 (m_frameMode->currentIndex() == 1 || m_frameMode->currentIndex() == 2))
            m_frameMode->setCurrentIndex(0);
    }
    // Needed by hand, since the blocked frame mode signal did not trigger it.
    updateRows();
    emit changed();
}

// Derives visibility and enabled state from the current controls alone, so it can run at any time
// after construction and repeating it does no harm. It emits no changed() of its own.
void ParticleSceneFxWidget::updateRows() {
    const QString ref = m_sprites->ref();
    const int frames = resolveParticleSprite(ref).frameCount;
    // A single image has no frames to choose from, so the three frame rows appear only from two
    // frames up.
    const bool sheet = frames >= 2;
    const int mode = m_frameMode->currentIndex();
    m_frameModeRow.setVisible(sheet);
    m_fpsRow.setVisible(sheet && mode == 2);
    m_frameRow.setVisible(sheet && mode == 3);
    // Frames count from 0: a sheet of 16 gives a range of 0 to 15. The cast relies on buildLook()
    // having put an integer SliderEdit in this row; another kind of control there would make it
    // invalid.
    if (sheet)
        static_cast<SliderEdit*>(m_frameRow.control)->setRange(0, frames - 1);
    m_streakRow.setVisible(isStreak(ref));
    enableAll(m_rotationControls, !m_align->isChecked() && !isStreak(ref));
    enableAll(m_groundControls, m_ground->isChecked());
    enableAll(m_mergeControls, m_merge->isChecked());
}

// Follows the pick button. Checking it hands the canvas a callback that ends in
// onLocationPicked(); unchecking it withdraws the request.
void ParticleSceneFxWidget::startLocationPick(bool on) {
    CanvasView* canvas = CanvasView::current();
    if (!canvas)
        return;
    if (on)
        canvas->beginLocationPick(this, [this](QPointF p) { onLocationPicked(p); });
    else
        canvas->cancelLocationPick();
}

void ParticleSceneFxWidget::onLocationPicked(QPointF canvasPos) {
    {
        // Unchecking the button would otherwise reach startLocationPick(false) and cancel a pick
        // that has just been delivered.
        const QSignalBlocker blocker(m_pick);
        m_pick->setChecked(false);
    }
    // Canvas coordinates have to be converted before they go to the pad, which works in its own
    // y-up values. The changed() that follows reports the new position to the card's listeners.
    const QPointF pad = padValueOfCanvasPoint(canvasPos);
    m_position->setValue(pad.x(), pad.y());
    emit changed();
}
