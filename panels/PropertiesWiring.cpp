/*
 * Connects the properties panel to the services in both directions. setProperties links the
 * panel's change signals to the service methods that carry out the edits, and creates a view
 * object that listens to scene notices. A notice for the properties runs refreshPanel, which works
 * out what is selected at the playhead and hands it to one of the push functions; these write the
 * values and pick the section to show. Drag edits pass through shared recorders, so a whole drag
 * becomes one undo step. Selection state is read from the Hub's services on each refresh, not kept
 * here.
 */
#include "panels/PropertiesWiring.h"

#include "color/ColorPickerPopup.h"
#include "core/Director.h"
#include "core/ImportExportService.h"
#include "core/LayerFxState.h"
#include "core/PropertiesView.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/SceneState.h"
#include "fx/FxService.h"
#include "morphs/MorphService.h"
#include "panels/ColorDragRecorder.h"
#include "panels/Properties.h"
#include "physics/PhysicsService.h"
#include "sound/SoundClipPreview.h"
#include "sound/SoundService.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtMath>

#include <cmath>
#include <memory>

namespace {

// A gradient link that is in force wins over the colour link, matching a swatch that can show
// either a gradient or a plain colour.
const SwatchLink& linkOf(const Segment& segment) {
    return segment.gradientLink().inForce() ? segment.gradientLink() : segment.colorLink();
}

// The clipping and draw order flags are kept apart from the other segment values because they are
// also needed for a drawing stroke and for a figure made of a single bare segment. The figure goes
// along with the clip target so that the target can be shown among the segments of that figure.
void pushSegmentFlags(Properties& panel, const Segment& s, const Figure& f) {
    panel.updateClipToParent(s.clipToParent, s.clipTargetId, &f, s.id);
    panel.updateClipsChildren(s.clipsChildren);
    panel.updateClipMaskOnly(s.clipMaskOnly);
    panel.updateClipMaskMode(s.clipMaskMode);
    panel.updateDrawOver(s.drawOver);
    panel.updateIgnoreFillOnly(s.ignoreFillOnly);
}

// Both callers run updateStatic before this. updateSmart then sets whether the static box is
// enabled, as updateStatic has already done for the smart box, so the pair ends up consistent.
void pushSegmentValues(Properties& panel, const Segment& s, const Figure& f) {
    pushSegmentFlags(panel, s, f);
    panel.updateAnchor(s.anchor);
    panel.updateFixedAngle(s.fixedAngle);
    panel.updateSmart(s.smart);
}

// The tuning values belong to the segment, but the live preview state is global and comes from the
// physics service.
void pushMotionValues(Hub& hub, Properties& panel, const Segment& s) {
    panel.updateDontRotateChildren(s.dontRotateChildren);
    panel.updateRubber(s.rubber);
    panel.updateRubberBend(s.rubberBend());
    panel.updateDynamics(s.dynamics, s.dynamicsTuning().weight, s.dynamicsTuning().tension,
                         s.dynamicsTuning().damping, hub.physics().liveDynamicsOn);
}

void pushTaperValues(Properties& panel, const Segment& s) {
    panel.updateTaperMiddle(s.taperMiddle());
    panel.updateTaperStart(s.taperStart());
    panel.updateTaperEnd(s.taperEnd());
}

// The same link goes to the figure's and the segment's swatch. Both have to be written, or the one
// left out would keep the link of the previous selection.
void pushColorValues(Properties& panel, const Segment& s) {
    panel.updateSegmentGradient(s.effectiveGradient());
    panel.updateColor(s.effectiveColor());
    const SwatchLink link = linkOf(s);
    panel.updateFigureColorLink(link);
    panel.updateSegmentLink(link);
}

// The section is chosen before the values go in. The fill colour is the effective one, which is
// what the canvas uses, while the link is read from the segment itself.
void pushFilledShape(Properties& panel, const Segment& s) {
    panel.showFilledShapeSection();
    panel.updateFillColor(s.effectiveFillColor());
    panel.updateFilled(s.filled);
    panel.updateStretch(s.stretch);
    panel.updateFillLink(s.fillLink());
}

// Drawing strokes take precedence over the bend: a bendy segment with strokes gets the drawing
// section. The flip boxes are filled for drawings alone, while cap, taper, stretch and bend are
// written for each kind of limb.
void limbRule(Properties& panel, const Segment& s) {
    if (!s.drawingStrokes.empty())
        panel.showDrawingSegmentSection();
    else if (s.bendy)
        panel.showBendyLimbSection();
    else
        panel.showLimbSection();
    if (!s.drawingStrokes.empty()) {
        panel.updateFlippedV(s.flippedV);
        panel.updateFlippedH(s.flippedH);
    }
    panel.updateCapStyle(s.capStyle);
    pushTaperValues(panel, s);
    panel.updateStretch(s.stretch);
    panel.updateSegmentBendMode(s.bendy);
}

// The selected segment of a plain figure, or one of a multi-segment selection.
void pushSegment(Hub& hub, Properties& panel, const Segment& s, const Figure& f) {
    // The false selects the factor mode of the thickness slider: a segment stores a multiplier,
    // where a figure stores an absolute thickness.
    panel.updateThickness(s.thickness, false);
    panel.updateUseSegmentColor(s.useSegmentColor);
    panel.updateStatic(s.isStatic);
    pushSegmentValues(panel, s, f);
    pushMotionValues(hub, panel, s);
    // The image test comes before the type tests, so a segment holding an image gets the image
    // section whatever its type says. Next come lines, then type 1 with its fill rows, and other
    // types get the plain shape section.
    if (s.imageGroupId >= 0) {
        panel.showImageSegmentSection();
        panel.updateFlippedV(s.flippedV);
        panel.updateFlippedH(s.flippedH);
        panel.updateStretch(s.stretch);
        panel.updateSegmentBendMode(s.bendy);
        pushTaperValues(panel, s);
        // -2 hides the clip frame rows, since an image segment has no clip frame to choose.
        panel.updateIndex(-2, 0);
    } else if (s.type == Segment::Line) {
        limbRule(panel, s);
    } else if (s.type == 1) {
        pushFilledShape(panel, s);
    } else {
        panel.showShapeSection();
    }
    pushColorValues(panel, s);
}

// Inside a clip edit, or on a character's part, a segment of the edited clip
// may follow its look point.
void pushLookTarget(Hub& hub, Properties& panel, const Segment& s) {
    ClipService& clips = hub.clips();
    if (!clips.clipEditActive &&
        !(hub.characterCommands().characterWorkspaceActive && hub.activeCharacterPart >= 0))
        return;
    const int index = clips.getGroupIndex(clips.editedClipId);
    if (index < 0)
        return;
    panel.updateLookTarget(true, hub.groups[std::size_t(index)].isLookTarget(s.id));
}

// A bone that another segment of its figure is skinned to: the skin, not the
// bone, has the thickness, colour, cap, bend and deform rows.
bool isSkinBone(const Figure& figure, int segmentId) {
    // The link is stored on the skin, not on the bone, so the other segments' bone lists have to
    // be searched. A bone entry that is not included does not count: segment 4 listed with
    // included off keeps its ordinary rows unless another skin includes it.
    return std::any_of(
        figure.segments.begin(), figure.segments.end(), [segmentId](const Segment& s) {
            return std::any_of(s.skinBones().begin(), s.skinBones().end(),
                               [segmentId](const SegmentSkinBone& bone) {
                                   return bone.included && bone.segmentId == segmentId;
                               });
        });
}

// The rows go away only if each selected pair is a skin bone; one ordinary segment among them
// keeps the rows, since they still apply to it. A pair whose figure is not in this key counts as
// ordinary. all_of is true for an empty list, so the caller has to pass at least one pair, as
// refreshPanel does.
void hideSkinBoneRows(Properties& panel, const Frame& key,
                      const std::vector<std::pair<int, int>>& pairs) {
    const bool allBones = std::all_of(pairs.begin(), pairs.end(), [&key](const auto& pair) {
        const Figure* figure = key.findFigure(pair.first);
        return figure && isSkinBone(*figure, pair.second);
    });
    if (allBones)
        panel.hideSkinBoneControls();
}

// Writes the values of a figure as a whole, for plain figures and clip figures alike. The
// thickness is absolute here, which switches the slider to its range of 1 to 1000. Choosing the
// section and writing the opacity are left to the callers.
void pushFigure(Properties& panel, const Figure& figure) {
    panel.updateColor(figure.effectiveColor());
    panel.updateFigureColorLink(figure.colorLink);
    panel.updateFillLink(figure.fillLink);
    panel.updateThickness(figure.thickness, true);
    panel.updateScale(figure.scale);
    // The fill is gathered into one value because the mode decides whether the gradient or the
    // texture counts; the panel needs them together to show the right one.
    FillPaintData fill;
    fill.paint = figure.effectiveFillGradient();
    fill.paintMode = figure.fillPaintMode;
    fill.texture = figure.fillTexture;
    panel.updateFigureFillPaint(fill);
    panel.updateFilled(figure.filled);
    panel.updateStrokeText(figure.strokeText());
    panel.updateStrokeWidth(figure.textStrokeWidth());
    panel.updateStrokeColor(figure.effectiveTextStrokeGradient().firstColor());
}

// The scene state with nothing selected: the background of the key at the
// playhead and the tween rows.
void pushScene(Hub& hub, Properties& panel, int key, bool tweenRows) {
    const int playhead = hub.playback().playhead;
    const ResolvedSceneState scene = hub.sceneKeys().getResolvedSceneState(playhead);
    panel.updateColor(scene.background.firstColor());
    if (tweenRows) {
        const bool isKey = key >= 0;
        panel.updateTweenFrames(isKey ? hub.frames().getTweenFrameCount(key, hub.currentLayer) : 0);
        panel.updateInterpolation(isKey ? hub.frames().getKeyTweenType(key, hub.currentLayer) : 0);
    }
    panel.updateBackgroundGradient(scene.background);
    // The link is taken from a background key exactly at the playhead. Between keys the colour
    // shown is a resolved one that belongs to no single key, so the link stays empty. The test
    // also protects at(), which needs an existing entry.
    SwatchLink backgroundLink;
    if (hub.propKeyframes.hasBackgroundKey(playhead))
        backgroundLink = hub.propKeyframes.backgroundKeys.at(playhead).link;
    panel.updateBackgroundLink(backgroundLink);
    // With nothing selected these swatches have no owner. Each gets an empty link, or it would
    // keep showing the link of the figure, segment or polyfill selected before.
    for (auto update : {&Properties::updateFigureColorLink, &Properties::updateSegmentLink,
                        &Properties::updateFillLink, &Properties::updatePolyfillLink,
                        &Properties::updatePolyfillStrokeLink})
        (panel.*update)(SwatchLink());
    panel.showSceneProperties(scene.backgroundId);
}

// Used for an empty selection while a clip is edited or a character is open. The scene's rows do
// not apply there, so a button for a new clip is what remains. It must be shown after the sections
// are hidden.
void showEmpty(Properties& panel) {
    panel.hideAllSections();
    panel.newClipButton->show();
}

// The selected drawing stroke; true when it was shown.
bool pushDrawingStroke(Hub& hub, Properties& panel, const Figure* keyFigure) {
    CanvasInputService& input = hub.canvasInput();
    const int segmentId = input.activeDrawingStrokeSegment;
    const int strokeIndex = input.activeDrawingStrokeIndex;
    if (strokeIndex < 0 || segmentId < 0)
        return false;
    // The playback service's current key is tried first. keyFigure, found through the key that
    // covers the playhead, is the fallback when that key is missing or does not hold the figure.
    const Frame* current = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const Figure* figure =
        current ? current->findFigure(hub.selection().selectedFigureIds.front()) : nullptr;
    if (!figure)
        figure = keyFigure;
    if (!figure)
        return false;
    const int index = figure->segmentIndex(segmentId);
    // The stored segment and stroke numbers can outlive what they point to, for instance after
    // strokes are removed. Both are checked against this figure before they are used as indexes:
    // with 3 strokes, index 3 is already out of range.
    if (index < 0)
        return false;
    const Segment& segment = figure->segments[std::size_t(index)];
    if (strokeIndex >= int(segment.drawingStrokes.size()))
        return false;
    const DrawingStroke& stroke = segment.drawingStrokes[std::size_t(strokeIndex)];
    // A thickness of 0 or less means the stroke has none of its own and takes the figure's: 0 in a
    // figure of thickness 22 shows 22. Colour, brush and fill get the figure passed in for the
    // same kind of fallback.
    panel.updateDrawingStrokeThickness(stroke.thickness > 0 ? stroke.thickness : figure->thickness);
    panel.updateDrawingStrokeColor(stroke.effectiveColor(figure->effectiveColor()));
    panel.updateDrawingStrokeBrush(stroke.effectiveBrushSettings(figure->brush));
    panel.updateDrawingStrokeFilled(stroke.filled);
    panel.updateDrawingStrokeClosed(stroke.closed);
    panel.updateDrawingStrokeJoinStyle(stroke.joinStyle);
    panel.updateDrawingStrokeFillPaint(stroke.effectiveFillPaint(*figure));
    // The stroke borrows the figure's colour and fill rows, so its links go to the same swatches
    // that a figure would use.
    panel.updateFigureColorLink(stroke.colorLink);
    panel.updateFillLink(stroke.fillLink);
    // Clipping and draw order belong to the segment that holds the stroke, so its flags are shown
    // along with the stroke's values.
    pushSegmentFlags(panel, segment, *figure);
    panel.showDrawingStrokeSection();
    return true;
}

// Handles three cases in order: a selected segment, a text figure, and a figure as a whole. shown
// is set when a section stands for the figure; refreshPanel then also fills the wobble rows and
// shows the figure's effects.
void pushPlainFigure(Hub& hub, Properties& panel, const Figure& figure, bool& shown) {
    const int segmentId = hub.selection().selectedSegment;
    // A selected segment id that this figure does not have gives index -1, and the figure is then
    // shown as a whole.
    const int index = segmentId >= 0 ? figure.segmentIndex(segmentId) : -1;
    if (index >= 0) {
        pushLookTarget(hub, panel, figure.segments[std::size_t(index)]);
        // This point is reached with an active stroke only after pushDrawingStroke failed to find
        // it. The segment's rows are not shown in its place, and shown stays false.
        if (hub.canvasInput().activeDrawingStrokeIndex >= 0)
            return;
        pushSegment(hub, panel, figure.segments[std::size_t(index)], figure);
        // Hiding has to follow pushSegment, which chooses the section and would bring the rows
        // back.
        if (isSkinBone(figure, segmentId))
            panel.hideSkinBoneControls();
        shown = true;
        return;
    }
    // Text figures are told apart by their text alone. Their paint is a gradient value even when
    // it is a single colour: isGradient() decides whether the gradient rows are on, and the last
    // colour and the direction are written in either case so that the rows have values ready.
    if (!figure.text().isEmpty()) {
        const GradientData& paint = figure.effectiveGradient();
        panel.updateFigureColorGradient(paint);
        panel.updateTextColorLink(figure.gradientLink);
        panel.updateTextStrokeLink(figure.textStrokeLink);
        panel.updateScale(figure.scale);
        panel.updateText(figure.text());
        panel.updateFont(figure.font());
        panel.updateFontStyle(figure.fontStyle());
        panel.updateStrokeText(figure.strokeText());
        panel.updateStrokeWidth(figure.textStrokeWidth());
        panel.updateStrokeGradient(figure.effectiveTextStrokeGradient());
        panel.updateUseGradient(paint.isGradient());
        panel.updateGradientColor(paint.lastColor());
        panel.updateGradientDirection(paint.direction);
        panel.showTextSection();
        shown = true;
        return;
    }
    pushFigure(panel, figure);
    // The cap shown is that of the first segment, and it is written only if the figure has a bare
    // segment to draw with it.
    if (!figure.segments.empty() && figure.hasBareSegment())
        panel.updateCapStyle(figure.segments.front().capStyle);
    panel.updateOpacity(figure.effectiveColor().alpha());
    // The emptiness test is needed because all_of is true for an empty list: a figure without
    // segments would otherwise count as an image figure.
    const bool allImages = !figure.segments.empty() &&
                           std::all_of(figure.segments.begin(), figure.segments.end(),
                                       [](const Segment& s) { return s.imageGroupId >= 0; });
    const bool hasStrokes = std::any_of(figure.segments.begin(), figure.segments.end(),
                                        [](const Segment& s) { return !s.drawingStrokes.empty(); });
    if (allImages) {
        panel.showImageFigureSection();
    } else {
        panel.showFigureSection();
        // A figure with drawing strokes and no bare segment has nothing that the figure-only rows
        // would act on. The call follows showFigureSection, which would show them again.
        if (hasStrokes && !figure.hasBareSegment())
            panel.hideFigureOnlyControls();
    }
    panel.updateFigureBrush(figure.brush);
    // Outline and fill are offered for a figure made purely of bare segments. These calls come
    // after the section has been chosen, so that they have the last word on both rows.
    panel.setTextOutlineVisible(figure.hasOnlyBareSegments());
    panel.setFilledVisible(figure.hasOnlyBareSegments());
    // With a single bare segment, the figure and the segment are the same thing to the user. Its
    // clipping flags are therefore offered without the segment having to be selected first; with
    // two or more it would be unclear which one they belong to.
    if (figure.hasOnlyBareSegments() && figure.segments.size() == 1) {
        pushSegmentFlags(panel, figure.segments.front(), figure);
        panel.showClippingGroup(true);
    }
    shown = true;
}

// A figure that shows a clip on one of its segments.
void pushClipFigure(Hub& hub, Properties& panel, const Figure& figure, bool& shown) {
    const int segmentId = hub.selection().selectedSegment;
    const int index = segmentId >= 0 ? figure.segmentIndex(segmentId) : -1;
    if (index < 0) {
        pushFigure(panel, figure);
        panel.updateOpacity(figure.effectiveColor().alpha());
        panel.showFigureSection();
        if (!figure.hasBareSegment())
            panel.hideFigureOnlyControls();
        panel.setTextOutlineVisible(figure.hasOnlyBareSegments());
        panel.setFilledVisible(figure.hasOnlyBareSegments());
        shown = true;
        return;
    }
    const Segment& s = figure.segments[std::size_t(index)];
    // A figure can mix clip segments with ordinary ones. A negative segGroupId marks an ordinary
    // one, which gets the same rows as in a plain figure, skin bone rule included.
    if (s.segGroupId < 0) {
        pushLookTarget(hub, panel, s);
        pushSegment(hub, panel, s, figure);
        if (isSkinBone(figure, s.id))
            panel.hideSkinBoneControls();
        return;
    }
    // A clip segment mixes values of two owners: the scale is the figure's, while opacity,
    // thickness factor and the rest come from the segment.
    panel.updateScale(figure.scale);
    panel.updateOpacity(s.effectiveColor().alpha());
    panel.updateThickness(s.thickness, false);
    panel.updateStatic(s.isStatic);
    pushSegmentValues(panel, s, figure);
    panel.updateStretch(s.stretch);
    pushMotionValues(hub, panel, s);
    panel.updateFlippedV(s.flippedV);
    panel.updateFlippedH(s.flippedH);
    pushTaperValues(panel, s);
    panel.showClipSegmentSection();
    panel.updateMorphSection();
    panel.updateSegmentBendMode(s.bendy);
    // The segment may name a clip that is no longer in the list. The values above still hold
    // without it, but frame choice, blending and the look pad need the clip itself, so they are
    // skipped.
    const int clipIndex = hub.clips().getGroupIndex(s.segGroupId);
    if (clipIndex < 0)
        return;
    const Group& clip = hub.groups[std::size_t(clipIndex)];
    // updateIndex hides the rows for fewer than two frames. From two on, the index is the frame in
    // effect for this segment, not simply the one stored on it. Blending follows the same limit,
    // since it needs two frames to blend between.
    const int frameCount = clip.frameCount();
    if (frameCount < 2)
        panel.updateIndex(-2, 0);
    else
        panel.updateIndex(
            hub.clipChanges().effectiveClipFrame(hub.currentLayer, figure.id, s.id, false),
            frameCount);
    panel.updateBlendFrames(frameCount > 1, s.blendGroupFrames);
    // The pad is offered when the clip has look targets, and its range is then taken from the
    // clip. Without targets the 120 by 120 range merely gives the call valid numbers. The offset
    // is read for the playhead, so the pad follows keyed movement.
    const bool looks = !clip.lookTargets.empty();
    const QSizeF range =
        looks ? hub.clips().composition().getGroupLookRange(clip.id) : QSizeF(120, 120);
    panel.updateLookPad(looks,
                        hub.clipChanges().getLookOffsetAt(hub.playback().playhead, hub.currentLayer,
                                                          figure.id, s.id),
                        range.width(), range.height());
}

// The values of the current sound clip, the defaults without one.
void pushSound(Hub& hub, Properties& panel) {
    SoundService& sound = hub.sound();
    const int clipId = sound.currentSoundClipId();
    const SoundClip* clip = sound.soundClipById(clipId);
    // A clip carries its settings in its SoundKey base, so that part is copied out. Without a clip
    // a default SoundKey supplies the numbers, and the same calls below reset each row.
    const SoundKey values = clip ? static_cast<const SoundKey&>(*clip) : SoundKey();
    panel.updateSound(values.soundFile, clip ? soundClipDisplayName(hub, clipId) : QString());
    panel.updateVolume(values.volume);
    panel.updateSoundPitch(values.pitch);
    panel.updateSoundSpeed(values.speed);
    panel.updateSoundTone(values.tone);
    panel.updateSoundDelay(values.delay, values.delayFeedback, values.delayMix);
    panel.updateSoundReverb(values.reverb, values.reverbDecay, values.reverbSize);
    panel.updateSoundPan(values.panStart, values.panEnd);
    // Duration and decoded track describe the clip rather than its settings, so without a clip
    // they are 0 and null. The track is passed only if it is already decoded; a refresh does not
    // wait for decoding.
    panel.updateSoundFades(values.fadeIn, values.fadeOut,
                           clip ? sound.soundClipDurationMs(clipId) : 0,
                           clip ? sound.processedSoundTrackIfDecoded(clipId) : nullptr,
                           values.fadeInRamp, values.fadeOutRamp);
}

// The FX page: the shown figure's effects, else the scene's and the current layer's.
void pushEffects(Hub& hub, Properties& panel, const Figure* figure, bool clipScope) {
    const int playhead = hub.playback().playhead;
    if (figure) {
        // The stack is a copy because resolving the layer's effect clips for the playhead changes
        // it. The cards show the effects in force at this frame, and the figure keeps the stack it
        // stores.
        std::vector<FigureFx> stack = figure->fxStack;
        if (hub.isValidLayer(hub.currentLayer))
            resolveFigureFxClips(stack, hub.layers[std::size_t(hub.currentLayer)].fxClips, playhead,
                                 figure->id);
        panel.updateFigureFxStack(stack, true);
        return;
    }
    if (clipScope) {
        panel.updateFigureFxStack({}, false);
        return;
    }
    panel.updateSceneFxStack(hub.effects().sceneFxStackAtPlayhead());
    // These defaults stand if the layer is not valid or no key covers the playhead: an empty stack
    // with tween type 0. They are still sent, so that cards from another layer do not stay on
    // view.
    LayerFxResolved layerFx;
    int tweenType = 0;
    if (hub.isValidLayer(hub.currentLayer) &&
        hub.frames().findKeyForFrame(playhead, hub.currentLayer, true).key >= 0) {
        layerFx = hub.layerCommands().getResolvedLayerFxState(playhead, hub.currentLayer);
        const Layer& layer = hub.layers[std::size_t(hub.currentLayer)];
        // The tween type comes from the last effect key at or before the playhead. With effect
        // keys at 10 and 30 and the playhead at 20, it is the type of key 10.
        if (const LayerFxKey* key = layer.fxKeyAtOrBefore(playhead))
            tweenType = key->stackTweenType;
    }
    panel.updateLayerFxStack(layerFx.stack, tweenType, layerFx.stackOpacity);
}

// Brings the panel in line with the selection. Conditional controls are hidden first, then the
// first matching case writes its values and shows its section. After that come the parts that do
// not depend on the case: effects, sound, physics and wind. The function also changes state:
// selected ids that the key no longer holds are dropped from the selection here.
void refreshPanel(Hub& hub, Properties& panel) {
    SelectionService& selection = hub.selection();
    const bool clipScope =
        hub.clips().clipEditActive || hub.characterCommands().characterWorkspaceActive;
    // These calls come before the cases so that each case has to show only what it needs, and
    // nothing of the previous selection is left over.
    panel.setEditingClip(hub.clips().clipEditActive);
    panel.hideMorphs();
    panel.hideClipControls();
    // The key that covers the playhead, which need not lie on it. A negative key means the layer
    // has none there.
    const KeyPosition owner =
        hub.frames().findKeyForFrame(hub.playback().playhead, hub.currentLayer, true);
    const Frame* key = owner.key >= 0 ? keyAt(hub.layers, hub.currentLayer, owner.key) : nullptr;
    bool shown = false;
    // A copy of the first selected figure, or an empty figure if there is none. It stays usable
    // after the selection is cleared below, and its empty segment list makes the clip test come
    // out false.
    Figure figure;
    if (!key) {
        // Without a key no figure can be on view, so the selection would refer to nothing. In clip
        // scope the panel goes empty; at scene level it shows the background without the tween
        // rows.
        selection.selectedFigureIds.clear();
        selection.selectedSegmentPairs.clear();
        if (clipScope)
            showEmpty(panel);
        else
            pushScene(hub, panel, -1, false);
    } else {
        const Figure* found = selection.selectedFigureIds.empty()
                                  ? nullptr
                                  : key->findFigure(selection.selectedFigureIds.front());
        if (found)
            figure = *found;
        // One missing figure drops the whole selection: with 4 and 9 selected and only 4 in this
        // key, both ids are cleared. The cases below then go on to the segment pairs or the scene.
        if (std::any_of(selection.selectedFigureIds.begin(), selection.selectedFigureIds.end(),
                        [key](int id) { return !key->findFigure(id); }))
            selection.selectedFigureIds.clear();
        const bool clipFigure = std::any_of(figure.segments.begin(), figure.segments.end(),
                                            [](const Segment& s) { return s.segGroupId >= 0; });
        // The order of the cases is their priority. An empty figure selection leads to segment
        // pairs, then the scene; otherwise a polyfill being built or selected comes before a
        // drawing stroke, and a clip figure before a plain one.
        if (selection.selectedFigureIds.empty()) {
            const Figure* pairFigure = nullptr;
            int pairIndex = -1;
            if (!selection.selectedSegmentPairs.empty()) {
                // The first pair supplies the values for the whole multi-segment selection. If its
                // figure or segment is gone, pairIndex stays -1 and the panel falls back to the
                // empty or scene state.
                const auto [figureId, segmentId] = selection.selectedSegmentPairs.front();
                pairFigure = key->findFigure(figureId);
                pairIndex = pairFigure ? pairFigure->segmentIndex(segmentId) : -1;
            }
            if (pairIndex >= 0) {
                const Segment& s = pairFigure->segments[std::size_t(pairIndex)];
                pushLookTarget(hub, panel, s);
                pushSegment(hub, panel, s, *pairFigure);
                hideSkinBoneRows(panel, *key, selection.selectedSegmentPairs);
            } else if (clipScope)
                showEmpty(panel);
            else
                pushScene(hub, panel, owner.key, true);
        } else if (hub.canvasInput().polyfills().buildingPolyfill) {
            // While a polyfill is being built there is no finished object whose values could be
            // shown.
            panel.hideAllSections();
        } else if (selection.selectedPolyfill >= 0 && found) {
            // figure is a copy of found, so the polyfill is looked up in the figure of this key.
            // If the selected id is not there, no values are written and shown stays false.
            const int index = figure.polyfillIndex(selection.selectedPolyfill);
            if (index >= 0) {
                const Polyfill& p = figure.polyfills[std::size_t(index)];
                panel.updatePolyfillColor(p.effectiveColor());
                panel.updatePolyfillGradient(p.effectiveGradient());
                panel.updatePolyfillStrokeGradient(p.effectiveStrokeGradient());
                panel.updatePolyfillStrokeWidth(p.strokeWidth);
                panel.updatePolyfillStroke(p.strokePath);
                panel.updatePolyfillOrder(p.drawOrder);
                panel.updatePolyfillLink(p.fillLink);
                panel.updatePolyfillStrokeLink(p.strokeLink);
                panel.showPolyfillSection();
                shown = true;
            }
        } else if (pushDrawingStroke(hub, panel, found)) {
            shown = true;
        } else if (!figure.segments.empty() && clipFigure) {
            pushClipFigure(hub, panel, figure, shown);
        } else if (found) {
            pushPlainFigure(hub, panel, figure, shown);
        }
    }
    // The wobble belongs to the figure and is the same whichever part of it is selected, so it is
    // written once here instead of in each case. Without a shown figure the copy may be empty, and
    // its values would mean nothing.
    if (shown) {
        panel.updateWobble(figure.wobble);
        panel.updateWobbleAmplitude(figure.wobbleAmplitude);
        panel.updateWobbleBoil(figure.wobbleBoil);
        panel.updateWobbleBoilHoldFrames(figure.wobbleBoilHoldFrames);
    }
    panel.setScenePagesOff(clipScope);
    // The stacks are resolved only while the effects page is open, which spares the work on other
    // refreshes. A figure that was not shown is passed as null, so the page turns to the scene or
    // the empty clip state.
    if (panel.isFxOpen())
        pushEffects(hub, panel, shown ? &figure : nullptr, clipScope);
    pushSound(hub, panel);
    // The physics tab: the first physics target when the key holds it.
    const std::vector<int> physicsTargets = hub.physics().physicsTargetFigureIds();
    const Frame* physicsKey =
        owner.key >= 0 ? keyAt(hub.layers, hub.currentLayer, owner.key) : nullptr;
    const Figure* physicsFigure = physicsKey && !physicsTargets.empty()
                                      ? physicsKey->findFigure(physicsTargets.front())
                                      : nullptr;
    panel.updatePhysics(physicsFigure != nullptr, physicsFigure ? *physicsFigure : Figure());
    panel.updateWindControls();
    const int row = selection.timelineSelection.sceneRow;
    // True only at scene level with nothing selected: no figure, segment pair, polyfill or drawing
    // stroke, and no polyfill under construction. The camera and effects rows are ruled out as
    // well, because choosing one of them points to something other than the frame.
    panel.setFrameSoundContext(
        !hub.clips().clipEditActive && !hub.canvasInput().polyfills().buildingPolyfill &&
        selection.selectedPolyfill < 0 && selection.selectedFigureIds.empty() &&
        selection.selectedSegmentPairs.empty() && hub.canvasInput().activeDrawingStrokeIndex < 0 &&
        row != TimelineRowSelection::CameraRow && row != TimelineRowSelection::FxRow);
    // Counted at the end, so a change in the number means that a complete refresh has taken place.
    ++panel.refreshCount;
}

// The selected segment joins or leaves the edited clip's look targets, as
// one undo step that restores the clip list.
void toggleLookTarget(Hub& hub, bool on) {
    const int segmentId = hub.selection().selectedSegment;
    if (segmentId < 0)
        return;
    const int index = hub.clips().getGroupIndex(hub.clips().editedClipId);
    if (index < 0 || index >= int(hub.groups.size()))
        return;
    // The copy has to be taken before the edit, since it is what undo restores. It covers the
    // whole list, so restoring does not depend on which clip was changed.
    std::vector<Group> before = hub.groups;
    hub.groups[std::size_t(index)].setLookTarget(segmentId, on);
    // Setting a state the segment already has changes nothing. Returning here keeps an undo step
    // without effect off the stack.
    if (hub.groups[std::size_t(index)].lookTargets == before[std::size_t(index)].lookTargets)
        return;
    Undo& undo = *Undo::instance();
    // An undo step is opened without any frame changes and the clip lists before and after are
    // attached to it, so addFrames has to come first. before is moved away in the next call and
    // must not be read after that.
    undo.addFrames({}, {}, {});
    undo.attachGroups(std::move(before), hub.groups);
    // The scene is marked as changed before panel, canvas and timeline are brought up to date, so
    // all of them work from the new look targets.
    hub.markModified(sceneFramesChange());
    hub.updateProperties();
    hub.redrawCanvasAndTimeline();
}

// The effect edits of the FX tab. A card's slider held down previews every
// move and folds the drag into one undo step; the refresh after a final edit
// reloads the cards in place.
void connectEffects(Hub& hub, Properties* panel) {
    FxService* effects = &hub.effects();
    auto recorder = std::make_shared<ColorDragRecorder>();
    const auto edit = [recorder, hub = &hub](auto apply) {
        return [recorder, hub, apply](auto... values) {
            // These signals carry no dragging flag, so the state of the left mouse button stands
            // in for it: button down means a preview, button up a final edit, which is also how a
            // change from the keyboard counts.
            const bool dragging = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
            // The recorder applies the edit and folds the steps of one drag. The second function
            // tells it how to fold an effect edit, because effect edits are not recorded like the
            // colour edits in setProperties.
            recorder->step(
                dragging, [&] { apply(values...); },
                [] { return Undo::instance()->foldTopEffectEdit(); });
            // Refreshing during a drag would reload the cards while the user still holds one of
            // their sliders.
            if (!dragging)
                hub->updateProperties();
        };
    };
    QObject::connect(panel, &Properties::figureFxStackChanged, effects,
                     edit([effects](std::vector<FigureFx> stack) {
                         effects->figureFxStackSet(std::move(stack));
                     }));
    QObject::connect(
        panel, &Properties::figureFxPropertyEdit, effects,
        edit([effects](int index, FigureFx fx) { effects->applyFigureFxPropertyEdit(index, fx); }));
    QObject::connect(panel, &Properties::layerFxStackChanged, effects,
                     edit([effects](std::vector<FigureFx> stack, int tween, double opacity) {
                         effects->layerFxStackSet(std::move(stack), tween, opacity);
                     }));
    QObject::connect(
        panel, &Properties::layerFxPropertyEdit, effects,
        edit([effects](int index, FigureFx fx) { effects->applyLayerFxPropertyEdit(index, fx); }));
    QObject::connect(panel, &Properties::sceneFxStackChanged, effects,
                     edit([effects](std::vector<SceneFx> stack) {
                         effects->sceneFxStackSet(std::move(stack));
                     }));
    QObject::connect(
        panel, &Properties::sceneFxPropertyEdit, effects,
        edit([effects](int index, SceneFx fx) { effects->applySceneFxPropertyEdit(index, fx); }));
    QObject::connect(panel, &Properties::sceneFxParticleEdit, effects,
                     edit([effects](SceneFx fx) { effects->applyParticleEmitterEdit(fx); }));
    // Adding or removing an entry and edits to entries without tween are single actions with no
    // drag to fold, so they go straight to the service.
    QObject::connect(panel, &Properties::sceneFxNonTweenEntryEdit, effects,
                     &FxService::applyNonTweenSceneFxEdit);
    QObject::connect(panel, &Properties::sceneFxEntryAdded, effects, &FxService::addSceneFxEntry);
    QObject::connect(panel, &Properties::sceneFxEntryRemoved, effects,
                     &FxService::removeSceneFxEntry);
    // This signal brings its own dragging flag, so no recorder is needed. currentLayer is read
    // when the signal arrives, not when it is connected, so the edit reaches the layer that is
    // current at that moment.
    QObject::connect(panel, &Properties::layerFxOpacityChanged, effects,
                     [hub = &hub, effects](double opacity, bool dragging) {
                         effects->layerFxOpacitySet(hub->currentLayer, opacity, dragging);
                     });
    // This runs the other way: an emitter or figure effect picked on the canvas is marked in the
    // panel. The panel is the context object, so the connection ends with it.
    QObject::connect(&hub.asDirector(), &Director::selectedEmitterChanged, panel,
                     [panel] { panel->markCanvasEditedSceneFx(true); });
    QObject::connect(&hub.asDirector(), &Director::selectedFigureFxChanged, panel,
                     [panel] { panel->markCanvasEditedFigureFx(true); });
}

// The panel's side of the services: it follows their notices and takes
// their orders. A child of the panel, gone with it.
class PropertiesPanelView final : public QObject, public PropertiesView {
public:
    // Being a child of the panel ties its lifetime to it, and with this as context the notice
    // handler is disconnected when it goes. The Hub is held by reference and has to outlive the
    // view.
    PropertiesPanelView(Hub& hub, Properties& panel)
        : QObject(&panel)
        , m_hub(hub)
        , m_panel(panel) {
        // One notice can carry several parts, so the tests are independent and more than one may
        // apply. A Properties change both updates the move box and refreshes the panel, while
        // FxCards or LiveDynamics alone touch just their own controls and avoid a full refresh.
        connect(&SceneNotices::instance(), &SceneNotices::changed, this,
                [this](const SceneChange& change) {
                    // A figure that moved, under a drag or an undo, shows where it went.
                    if (change.parts & (SceneChange::ToolOptions | SceneChange::InkMoved |
                                        SceneChange::Properties))
                        showMoveBox();
                    if (change.parts & SceneChange::FxCards)
                        m_panel.refreshFxWidgets();
                    if (change.parts & SceneChange::LiveDynamics)
                        m_panel.updateLiveDynamicsButton(m_hub.physics().liveDynamicsOn);
                    if (change.parts & SceneChange::Properties)
                        refreshPanel(m_hub, m_panel);
                });
    }

    // The overrides pass each order straight to the panel, so services can reach it through
    // PropertiesView without knowing the widget class.
    void closePopups() override { m_panel.closePopups(); }
    void cancelPositionEdits() override { m_panel.cancelPositionEdits(); }
    void showFxFrameOnly() override { m_panel.showFxFrameOnly(); }
    void showWindFrameOnly() override { m_panel.showWindFrameOnly(); }
    void showBackgroundOptions() override { m_panel.showBackgroundOptions(); }
    void setSceneLevel(bool sceneLevel) override { m_panel.setSceneLevel(sceneLevel); }
    void applyCanvasEditedFigureFx(int stackIndex, const FigureFx& fx) override {
        m_panel.applyCanvasEditedFigureFx(stackIndex, fx);
    }
    void updateLayerFxOpacity(double stackOpacity) override {
        m_panel.updateLayerFxOpacity(stackOpacity);
    }

private:
    // The first selected figure of the current key: its segment's length and
    // angle, or the figure's position.
    void showMoveBox() {
        const Frame* frame = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
        const Figure* figure = frame ? m_hub.firstSelectedFigureIn(*frame) : nullptr;
        if (!figure) {
            m_panel.hidePositionPanel();
            return;
        }
        const int segmentId = m_hub.selection().selectedSegment;
        const int index = segmentId >= 0 ? figure->segmentIndex(segmentId) : -1;
        if (index >= 0) {
            const Segment& segment = figure->segments[std::size_t(index)];
            m_panel.showLengthAngle();
            // atan2 gives radians over the full circle, converted to degrees for display: dx 1 and
            // dy 1 give 45, dx -1 and dy 0 give 180. The y component comes first, as atan2
            // requires.
            m_panel.setAngleValue(qRadiansToDegrees(std::atan2(segment.dy, segment.dx)));
            m_panel.setLengthValue(segment.length);
        } else {
            m_panel.showPosition();
            m_panel.setXValue(figure->location.x());
            // The sign is turned so that larger numbers mean higher up, where the scene's y grows
            // downwards: a location of y 40 is shown as -40. Whatever reads the field back has to
            // turn the sign again.
            m_panel.setYValue(-figure->location.y());
        }
    }

    Hub& m_hub;
    Properties& m_panel;
};

} // namespace

// To be called once for a panel: a second call would add a second view and double each connection
// made with a lambda, so one edit would be applied twice. A null panel is ignored.
void setProperties(Hub& hub, Properties* panel) {
    if (!panel)
        return;
    // The constructor makes the panel its parent, which owns and deletes it, so the pointer need
    // not be kept.
    new PropertiesPanelView(hub, *panel);
    panel->defaultBackground = hub.defaultCanvasBackground();
    StyleService* styles = &hub.styles();
    FigureEditService* figures = &hub.figures();
    // A recorder of its own for the colour edits, separate from the one in connectEffects, so that
    // a colour drag and an effect drag are not folded into each other. The handlers below keep it
    // alive through the shared_ptr.
    auto recorder = std::make_shared<ColorDragRecorder>();
    // A popup edit: previewed while dragging, one undo step for the drag.
    const auto colorEdit = [recorder](auto apply) {
        return [recorder, apply](auto value, bool dragging) {
            recorder->step(dragging, [&] { apply(value); });
        };
    };
    QObject::connect(panel, &Properties::colorChanged, styles,
                     colorEdit([styles](QColor c) { styles->setColor(c); }));
    QObject::connect(panel, &Properties::figureColorGradientChangedSignal, styles,
                     colorEdit([styles](GradientData g) { styles->setTextGradient(g); }));
    QObject::connect(panel, &Properties::fillColorChanged, styles,
                     colorEdit([styles](QColor c) { styles->setFillColor(c); }));
    QObject::connect(panel, &Properties::fillPaintChangedSignal, styles,
                     [styles](FillPaintData paint, bool dragging) {
                         styles->setFigureFillPaint(paint, dragging);
                     });
    // The polyfill editor is called through lambdas with the canvas input service, which provides
    // it, as the context object; the connections therefore end with that service.
    CanvasInputService* canvasInput = &hub.canvasInput();
    PolyfillEditor* polyfills = &canvasInput->polyfills();
    QObject::connect(panel, &Properties::polyfillGradientChangedSignal, styles,
                     colorEdit([styles](GradientData g) { styles->setPolyfillGradient(g); }));
    QObject::connect(
        panel, &Properties::polyfillStrokeColorChangedSignal, canvasInput,
        colorEdit([polyfills](QColor c) { polyfills->polyfillStrokeColorChanged(c); }));
    QObject::connect(
        panel, &Properties::polyfillStrokeGradientChangedSignal, canvasInput,
        colorEdit([polyfills](GradientData g) { polyfills->polyfillStrokeGradientChanged(g); }));
    QObject::connect(panel, &Properties::polyfillStrokeChangedSignal, canvasInput,
                     [polyfills](bool stroke) { polyfills->polyfillStrokeChanged(stroke); });
    QObject::connect(panel, &Properties::polyfillOrderChangedSignal, canvasInput,
                     [polyfills](int value) { polyfills->polyfillOrderChanged(value); });
    QObject::connect(panel, &Properties::polyfillStrokeWidthChangedSignal, canvasInput,
                     [polyfills](double value, bool dragging) {
                         // The slider sends a double while the editor takes a whole number, so the
                         // value is rounded: 2.6 becomes 3 and not 2.
                         polyfills->polyfillStrokeWidthChanged(int(std::lround(value)), dragging);
                     });
    // The segment edits map one signal to one service method with matching arguments. The service
    // finds the selected segments by itself, so the panel does not send along which ones are
    // meant.
    QObject::connect(panel, &Properties::taperMiddleChangedSignal, figures,
                     &FigureEditService::setSegmentTaperMiddle);
    QObject::connect(panel, &Properties::taperStartChangedSignal, figures,
                     &FigureEditService::setSegmentTaperStart);
    QObject::connect(panel, &Properties::taperEndChangedSignal, figures,
                     &FigureEditService::setSegmentTaperEnd);
    QObject::connect(panel, &Properties::staticChangedSignal, figures,
                     &FigureEditService::setSegmentStatic);
    QObject::connect(panel, &Properties::clipToParentChangedSignal, figures,
                     &FigureEditService::setSegmentClipToParent);
    QObject::connect(panel, &Properties::clipTargetChangedSignal, figures,
                     &FigureEditService::setSegmentClipTarget);
    QObject::connect(panel, &Properties::clipsChildrenChangedSignal, figures,
                     &FigureEditService::setSegmentClipsChildren);
    QObject::connect(panel, &Properties::clipMaskOnlyChangedSignal, figures,
                     &FigureEditService::setSegmentClipMaskOnly);
    QObject::connect(panel, &Properties::clipMaskModeChangedSignal, figures,
                     &FigureEditService::setSegmentClipMaskMode);
    QObject::connect(panel, &Properties::drawOverChangedSignal, figures,
                     &FigureEditService::setSegmentDrawOver);
    QObject::connect(panel, &Properties::ignoreFillOnlyChangedSignal, figures,
                     &FigureEditService::setSegmentIgnoreFillOnly);
    QObject::connect(panel, &Properties::anchorChangedSignal, figures,
                     &FigureEditService::setSegmentAnchor);
    QObject::connect(panel, &Properties::fixedAngleChangedSignal, figures,
                     &FigureEditService::setSegmentFixedAngle);
    QObject::connect(panel, &Properties::smartChangedSignal, figures,
                     &FigureEditService::setSegmentSmart);
    QObject::connect(panel, &Properties::stretchChangedSignal, figures,
                     &FigureEditService::setSegmentStretch);
    QObject::connect(panel, &Properties::dontRotateChildrenChangedSignal, figures,
                     &FigureEditService::setSegmentDontRotateChildren);
    QObject::connect(panel, &Properties::blendFramesChangedSignal, &hub.clipChanges(),
                     &ClipChangeService::setBlendFrames);
    // The index arrives in stored form: -1 for the next frame, otherwise counted from 0, as
    // buildClipControls converts it from the slider position.
    QObject::connect(panel, &Properties::clipIndexChanged, &hub.clipChanges(),
                     &ClipChangeService::setClipIndex);
    QObject::connect(panel, &Properties::segmentBendyChangedSignal, figures,
                     &FigureEditService::setSegmentBendy);
    QObject::connect(panel, &Properties::rubberChangedSignal, figures,
                     &FigureEditService::setSegmentRubber);
    QObject::connect(panel, &Properties::rubberBendChangedSignal, figures,
                     &FigureEditService::setSegmentRubberBend);
    QObject::connect(panel, &Properties::dynamicsChangedSignal, figures,
                     &FigureEditService::setSegmentDynamics);
    QObject::connect(panel, &Properties::dynamicsWeightChangedSignal, figures,
                     &FigureEditService::setSegmentDynamicsWeight);
    QObject::connect(panel, &Properties::dynamicsTensionChangedSignal, figures,
                     &FigureEditService::setSegmentDynamicsTension);
    QObject::connect(panel, &Properties::dynamicsDampingChangedSignal, figures,
                     &FigureEditService::setSegmentDynamicsDamping);
    // The button is already down when the service decides, so a refusal has to put it back up. The
    // blocker keeps that from going out as a new request to switch the preview off.
    QObject::connect(panel, &Properties::liveDynamicsRequested, &hub.physics(),
                     [hub = &hub, panel](bool on) {
                         // A refused preview leaves the button off.
                         if (!hub->physics().setLiveDynamics(on)) {
                             const QSignalBlocker blocker(panel->livePreviewButton);
                             panel->livePreviewButton->setChecked(false);
                         }
                     });
    QObject::connect(panel, &Properties::flippedHChangedSignal, figures,
                     &FigureEditService::setFlippedHImage);
    QObject::connect(panel, &Properties::flippedVChangedSignal, figures,
                     &FigureEditService::setFlippedVImage);
    QObject::connect(panel, &Properties::capStyleChangedSignal, styles, &StyleService::setCapStyle);
    QObject::connect(panel, &Properties::figureBrushSettingsChangedSignal, styles,
                     &StyleService::setFigureBrushSettings);
    // Drawing stroke edits mix the two patterns: the colour setter takes a value alone and needs
    // the recorder, while the fill paint setter takes the dragging flag itself.
    QObject::connect(panel, &Properties::drawingStrokeColorChangedSignal, styles,
                     colorEdit([styles](QColor c) { styles->setDrawingStrokeColor(c); }));
    QObject::connect(panel, &Properties::drawingStrokeThicknessChangedSignal, styles,
                     &StyleService::setDrawingStrokeThickness);
    // The signal has a second argument that the setter does not take, so a lambda drops it.
    QObject::connect(panel, &Properties::drawingStrokeBrushSettingsChangedSignal, styles,
                     [styles](StrokeBrushSettings brush, bool) {
                         styles->setDrawingStrokeBrushSettings(brush);
                     });
    QObject::connect(panel, &Properties::drawingStrokeFilledChangedSignal, styles,
                     &StyleService::setDrawingStrokeFilled);
    QObject::connect(panel, &Properties::drawingStrokeClosedChangedSignal, styles,
                     &StyleService::setDrawingStrokeClosed);
    QObject::connect(panel, &Properties::drawingStrokeJoinStyleChangedSignal, styles,
                     &StyleService::setDrawingStrokeJoinStyle);
    QObject::connect(panel, &Properties::drawingStrokeFillPaintChangedSignal, styles,
                     [styles](FillPaintData paint, bool dragging) {
                         styles->setDrawingStrokeFillPaint(paint, dragging);
                     });
    QObject::connect(panel, &Properties::scaleChanged, figures, &FigureEditService::setScale);
    QObject::connect(panel, &Properties::thicknessChanged, styles, &StyleService::changeThickness);
    QObject::connect(panel, &Properties::opacityChangedSignal, styles,
                     &StyleService::changeOpacity);
    QObject::connect(panel, &Properties::imageHandlesChangedSignal, styles,
                     &StyleService::applyImageHandles);
    QObject::connect(panel, &Properties::toggleFill, styles, &StyleService::toggleFill);
    QObject::connect(panel, &Properties::toggleUseSegmentColor, styles,
                     &StyleService::toggleUseSegmentColor);
    QObject::connect(panel, &Properties::segmentGradientChangedSignal, styles,
                     colorEdit([styles](GradientData g) { styles->setSegmentGradient(g); }));
    // Physics and wind edits go straight to the physics service, which serves as receiver too, so
    // these connections last as long as both it and the panel.
    PhysicsService* physics = &hub.physics();
    QObject::connect(panel, &Properties::physicsEnabledChanged, physics,
                     &PhysicsService::physicsEnabledChanged);
    QObject::connect(panel, &Properties::physicsRagdollAmountChanged, physics,
                     &PhysicsService::physicsRagdollAmountChanged);
    QObject::connect(panel, &Properties::physicsBodyTypeChanged, physics,
                     &PhysicsService::physicsBodyTypeChanged);
    QObject::connect(panel, &Properties::physicsDensityChanged, physics,
                     &PhysicsService::physicsDensityChanged);
    QObject::connect(panel, &Properties::physicsColliderPaddingChanged, physics,
                     &PhysicsService::physicsColliderPaddingChanged);
    QObject::connect(panel, &Properties::physicsFrictionChanged, physics,
                     &PhysicsService::physicsFrictionChanged);
    QObject::connect(panel, &Properties::physicsRestitutionChanged, physics,
                     &PhysicsService::physicsRestitutionChanged);
    QObject::connect(panel, &Properties::physicsLinearDampingChanged, physics,
                     &PhysicsService::physicsLinearDampingChanged);
    QObject::connect(panel, &Properties::physicsAngularDampingChanged, physics,
                     &PhysicsService::physicsAngularDampingChanged);
    QObject::connect(panel, &Properties::physicsGravityScaleChanged, physics,
                     &PhysicsService::physicsGravityScaleChanged);
    QObject::connect(panel, &Properties::physicsLockRotationChanged, physics,
                     &PhysicsService::physicsLockRotationChanged);
    QObject::connect(panel, &Properties::physicsPinnedChanged, physics,
                     &PhysicsService::physicsPinnedChanged);
    QObject::connect(panel, &Properties::physicsAllowSleepChanged, physics,
                     &PhysicsService::physicsAllowSleepChanged);
    QObject::connect(panel, &Properties::physicsMotorSpeedChanged, physics,
                     &PhysicsService::physicsMotorSpeedChanged);
    QObject::connect(panel, &Properties::physicsMotorTorqueChanged, physics,
                     &PhysicsService::physicsMotorTorqueChanged);
    QObject::connect(panel, &Properties::physicsLinearVelocityXChanged, physics,
                     &PhysicsService::physicsLinearVelocityXChanged);
    QObject::connect(panel, &Properties::physicsLinearVelocityYChanged, physics,
                     &PhysicsService::physicsLinearVelocityYChanged);
    QObject::connect(panel, &Properties::physicsAngularVelocityChanged, physics,
                     &PhysicsService::physicsAngularVelocityChanged);
    QObject::connect(panel, &Properties::physicsGravityAngleChanged, physics,
                     &PhysicsService::physicsGravityAngleChanged);
    QObject::connect(panel, &Properties::physicsGravityStrengthChanged, physics,
                     &PhysicsService::physicsGravityStrengthChanged);
    QObject::connect(panel, &Properties::physicsExplosionsChanged, physics,
                     &PhysicsService::physicsExplosionsChanged);
    QObject::connect(panel, &Properties::physicsPreviewRequestedSignal, physics,
                     &PhysicsService::previewPhysicsFramesFromPanel);
    QObject::connect(panel, &Properties::bakeLivePhysicsSignal, physics,
                     [physics] { physics->bakeLivePhysics(); });
    // These come from the controls built by buildWindGroup. updateWindControls writes to those
    // with signals blocked, so what arrives here is an edit by the user and not a refresh.
    QObject::connect(panel, &Properties::windAngleChanged, physics,
                     &PhysicsService::windAngleChanged);
    QObject::connect(panel, &Properties::windStrengthChanged, physics,
                     &PhysicsService::windStrengthChanged);
    QObject::connect(panel, &Properties::windTurbulenceChanged, physics,
                     &PhysicsService::windTurbulenceChanged);
    // The sound signals act on the current sound clip, the one pushSound reads back from the same
    // service.
    SoundService* sound = &hub.sound();
    QObject::connect(panel, &Properties::soundChangedSignal, sound, &SoundService::setSound);
    QObject::connect(panel, &Properties::volumeChangedSignal, sound, &SoundService::setVolume);
    QObject::connect(panel, &Properties::pitchChangedSignal, sound, &SoundService::setSoundPitch);
    QObject::connect(panel, &Properties::speedChangedSignal, sound, &SoundService::setSoundSpeed);
    QObject::connect(panel, &Properties::toneChangedSignal, sound, &SoundService::setSoundTone);
    QObject::connect(panel, &Properties::delayChangedSignal, sound, &SoundService::setSoundDelay);
    QObject::connect(panel, &Properties::reverbChangedSignal, sound, &SoundService::setSoundReverb);
    QObject::connect(panel, &Properties::panChangedSignal, sound, &SoundService::setSoundPan);
    QObject::connect(panel, &Properties::soundFadesChangedSignal, sound,
                     &SoundService::setSoundFades);
    // connectTextControls sends this when the slider is released, so the frames are added once for
    // a drag. The type in the connection below has already been brought into range there.
    QObject::connect(panel, &Properties::tweenFramesChangedSignal, &hub.keys(),
                     &KeyEditService::tweenFramesChanged);
    QObject::connect(panel, &Properties::interpolationChangedSignal, &hub.keys(),
                     &KeyEditService::setTweenType);
    // An emptied editor arrives here with the default wording filled in by connectTextControls, so
    // clearing the editor does not turn the figure into one without text.
    QObject::connect(panel, &Properties::textChangedSignal, styles, &StyleService::textChanged);
    QObject::connect(panel, &Properties::fontChangedSignal, styles, &StyleService::fontChanged);
    QObject::connect(panel, &Properties::fontStyleChangedSignal, styles,
                     &StyleService::fontStyleChanged);
    QObject::connect(panel, &Properties::strokeTextChangedSignal, styles,
                     &StyleService::strokeTextChanged);
    QObject::connect(panel, &Properties::strokeWidthChangedSignal, styles,
                     &StyleService::strokeWidthChanged);
    QObject::connect(panel, &Properties::textStrokeColorChangedSignal, styles,
                     colorEdit([styles](QColor c) { styles->strokeColorChanged(c); }));
    QObject::connect(panel, &Properties::textStrokeGradientChangedSignal, styles,
                     colorEdit([styles](GradientData g) { styles->strokeGradientChanged(g); }));
    QObject::connect(panel, &Properties::backgroundGradientChangedSignal, styles,
                     [styles](GradientData paint, bool dragging) {
                         styles->backgroundGradientChanged(paint, dragging);
                     });
    // A connection from a service to the panel: a background that has been saved is added to the
    // library the panel offers.
    QObject::connect(&hub.exports(), &ImportExportService::backgroundSaved, panel,
                     &Properties::addBackgroundToLibrary);
    // Clearing is followed by a refresh request, so that the scene section stops showing the image
    // that was just removed.
    QObject::connect(panel, &Properties::clearBackgroundRequested, &hub.sceneKeys(), [hub = &hub] {
        hub->sceneKeys().clearBackground();
        hub->updateProperties();
    });
    QObject::connect(panel, &Properties::useGradientChangedSignal, styles,
                     &StyleService::useGradientChanged);
    QObject::connect(panel, &Properties::gradientColorChangedSignal, styles,
                     &StyleService::gradientColorChanged);
    // A preset item gives the text its preset's colours; the first six items
    // are direction codes.
    QObject::connect(panel, &Properties::gradientDirectionChangedSignal, styles,
                     [styles](int value) {
                         if (const auto preset = Properties::presetPaint(value))
                             styles->setTextGradient(*preset);
                         else
                             styles->gradientDirectionChanged(value);
                     });
    QObject::connect(panel, &Properties::toggleWobble, styles, &StyleService::wobbleChanged);
    QObject::connect(panel, &Properties::wobbleAmplitudeChangedSignal, styles,
                     &StyleService::wobbleAmplitudeChanged);
    QObject::connect(panel, &Properties::toggleWobbleBoil, styles,
                     &StyleService::wobbleBoilChanged);
    QObject::connect(panel, &Properties::wobbleBoilHoldFramesChangedSignal, styles,
                     &StyleService::wobbleBoilHoldFramesChanged);
    // The handler is a function of this file rather than a service method, so the panel serves as
    // its own context object.
    QObject::connect(panel, &Properties::lookTargetChangedSignal, panel,
                     [hub = &hub](bool on) { toggleLookTarget(*hub, on); });
    // The pad previews while dragged and keys the offset on release.
    QObject::connect(panel, &Properties::lookOffsetChangedSignal, panel,
                     [hub = &hub](double x, double y, bool dragging) {
                         const SelectionService& selection = hub->selection();
                         if (selection.selectedFigureIds.empty() || selection.selectedSegment < 0)
                             return;
                         ClipChangeService& changes = hub->clipChanges();
                         const int figureId = selection.selectedFigureIds.front();
                         if (dragging)
                             changes.previewLookOffset(hub->currentLayer, figureId,
                                                       selection.selectedSegment, QPointF(x, y));
                         else
                             changes.setLookOffset(hub->currentLayer, figureId,
                                                   selection.selectedSegment, QPointF(x, y));
                     });
    connectEffects(hub, panel);
    // The panel can ask for a refresh itself. It takes the same way through the Hub as other
    // changes, so it ends in refreshPanel and not in a separate path.
    QObject::connect(panel, &Properties::refreshRequested, panel,
                     [hub = &hub] { hub->updateProperties(); });
    // The first fill comes last: the view made at the top is already listening, and
    // defaultBackground and the connections are in place when the values arrive.
    hub.updateProperties();
}
