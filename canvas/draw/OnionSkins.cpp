// Onion skins: the other layers and the neighbouring drawings of the current
// layer, rendered a few layer frames per paint into two composites.
#include "canvas/Viewer.h"

#include "canvas/draw/CanvasLayerHooks.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/SceneNotices.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "model/Layer.h"
#include "motion/MotionService.h"
#include "render/RenderTargets.h"
#include "stopmotion/StopMotionViewportOverlay.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Draws layers and onion skins off screen and blends them into a back composite, onionFbo, and a
// front one for the layers above the current layer. prepareOnionComposite decides whether the
// cached composite still fits and, if not, gives renderOnionSkins a budget of renders. That method
// works through numbered stages held in onionProgress and onionCursor, so a later paint resumes
// where the last one stopped. Each picture passes through the scratch target and
// compositeScratchInto. Pictures of other layers are also kept in layerRenders until a scene
// change marks them stale.
constexpr double otherLayerAlpha = 0.99;
// Other layers fade behind the current one while "dim" is on.
constexpr double dimmedLayerAlpha = 0.35;
// Slots count outwards from 1, the nearest neighbour. Larger counts from the display settings are
// clamped to this limit.
constexpr int maximumOnionSlots = 5;
// Layers past this many are rendered again at each composite: their pictures
// would hold too much memory.
constexpr int keptLayerRenderLimit = 16;

// The composite of the layers above the current one, made (clear) when the
// first of them is drawn: a scene whose current layer is the top one never
// pays for it.
QOpenGLFramebufferObject* frontComposite(Viewer::FramebufferPtr& front, QSize size,
                                         QOpenGLFunctions* gl) {
    // An existing target is returned with its contents, because several layers accumulate in it.
    // Clearing it for a new round is left to renderOnionSkins.
    if (!front) {
        front = makeRenderTarget(size, 0, TargetDepth::ColourOnly);
        // glClear obeys the scissor box, so with the test left on, part of the new target would
        // keep undefined pixels.
        const GLboolean scissor = gl->glIsEnabled(GL_SCISSOR_TEST);
        gl->glDisable(GL_SCISSOR_TEST);
        front->bind();
        gl->glViewport(0, 0, size.width(), size.height());
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        front->release();
        if (scissor)
            gl->glEnable(GL_SCISSOR_TEST);
    }
    // A null result makes the caller leave the layer out of the composite.
    return front->isValid() ? front.get() : nullptr;
}

// The frame an onion slot shows, or -1 when the slot shows none.
int onionSlotFrame(const Hub& hub, bool previous, int slot, int frame, int layer,
                   bool drawingsMode) {
    const DisplayService& display = hub.display();
    if (slot > maximumOnionSlots || !display.isOnionSlotEnabled(previous, slot) ||
        display.getOnionOpacity(previous, slot) <= 0)
        return -1;
    if (drawingsMode)
        return display.getOnionKeyFrame(frame, slot, previous, layer);
    // Counts plain frames: at frame 10, slot 2 gives 8 before and 12 after. In a layer of 12
    // frames the valid indices end at 11, so the latter becomes -1.
    const int target = previous ? frame - slot : frame + slot;
    return target < 0 || target >= hub.frames().getTotalFramesInLayer(layer) ? -1 : target;
}

} // namespace

// On true, the resolved picture is in onionScratchFbo and the widget's default framebuffer is
// bound. False means that nothing was drawn, so the caller must not composite the scratch, which
// may hold an older picture.
bool Viewer::renderLayerFrameToScratch(int frame, int layer, bool onionPass) {
    if (!context() || !context()->isValid() || !renderer.textureCompositeProgram ||
        !renderer.textureCompositeProgram->isLinked())
        return false;
    makeCurrent();
    renderer.canvasTargets.ensureOnionScratchTargets(
        renderer.painterTargets().onionIntoCanvasTarget);
    if (!renderer.canvasTargets.onionScratchFbo ||
        !renderer.canvasTargets.onionScratchFbo->isValid())
        return false;
    // Sizes are in device pixels: a widget 801 wide at ratio 1.5 gives 1201.5, rounded to 1202.
    // The scratch must match exactly, or the call gives up before drawing.
    const double ratio = renderer.renderDevicePixelRatio();
    const QSize size(std::max(1, int(std::lround(width() * ratio))),
                     std::max(1, int(std::lround(height() * ratio))));
    if (renderer.canvasTargets.onionScratchFbo->size() != size)
        return false;
    // The widget's own target (null here), an own multisampled one, or the
    // scratch itself.
    QOpenGLFramebufferObject* target = nullptr;
    // With onionIntoCanvasTarget set, target stays null and the widget's framebuffer is drawn
    // into. Otherwise a multisampled target of the right size is preferred, with the plain scratch
    // as the fallback.
    if (!renderer.painterTargets().onionIntoCanvasTarget)
        target = renderer.canvasTargets.onionScratchMsaaFbo &&
                         renderer.canvasTargets.onionScratchMsaaFbo->isValid() &&
                         renderer.canvasTargets.onionScratchMsaaFbo->size() == size
                     ? renderer.canvasTargets.onionScratchMsaaFbo.get()
                     : renderer.canvasTargets.onionScratchFbo.get();
    // Bound through Qt, which rebinds what it knows as bound after its own
    // binds (the glyph cache's); making the widget current binds its target.
    if (target)
        target->bind();
    else
        makeCurrent();
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    gl->glViewport(0, 0, size.width(), size.height());
    gl->glClearColor(0, 0, 0, 0);
    // The target is reused from picture to picture, so depth and stencil left by the last one must
    // go as well as its colour.
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    {
        // The device has the pixel size but also the ratio, so the painter still works in logical
        // widget coordinates.
        QOpenGLPaintDevice device(size);
        device.setDevicePixelRatio(ratio);
        // Both overrides point at the same target while the frame is drawn. They are saved and put
        // back, since a caller may have set them already, and painter.end() comes first so that
        // all the painter's work is issued while they stand.
        QOpenGLFramebufferObject* savedTarget = paintTargetFbo;
        QOpenGLFramebufferObject* savedOnionTarget = renderer.painterTargets().onionTargetFbo;
        paintTargetFbo = target;
        renderer.painterTargets().onionTargetFbo = target;
        QPainter painter(&device);
        painter.setRenderHint(QPainter::Antialiasing);
        // Source mode replaces pixels. A transparent fill under SourceOver would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawFrame(frame, painter, onionPass, layer);
        painter.end();
        paintTargetFbo = savedTarget;
        renderer.painterTargets().onionTargetFbo = savedOnionTarget;
    }
    // Resolves a multisampled picture into the scratch, whose texture can then be sampled. Source
    // and destination rectangles are equal, as a multisampled blit requires. If the scratch itself
    // was drawn into, there is nothing to copy.
    if (target != renderer.canvasTargets.onionScratchFbo.get()) {
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER,
                              target ? target->handle() : defaultFramebufferObject());
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER,
                              renderer.canvasTargets.onionScratchFbo->handle());
        gl->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (target)
        target->release();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    return true;
}

// Blends one whole picture over what the target already holds, so the order of calls is the
// stacking order. Without a picture it takes the scratch, which must still hold the last render.
void Viewer::compositeScratchInto(QOpenGLFramebufferObject* target, double alpha,
                                  QOpenGLFramebufferObject* picture) {
    QOpenGLFramebufferObject* savedOnionTarget = renderer.painterTargets().onionTargetFbo;
    // The clip mask is switched off for the blend so that a mask active in the surrounding paint
    // does not cut the picture, then restored.
    const bool savedMask = renderer.clipMasks.maskActive;
    renderer.painterTargets().onionTargetFbo = target;
    renderer.clipMasks.maskActive = false;
    renderer.painterTargets().textureSourceWidth = 0;
    renderer.painterTargets().textureSourceHeight = 0;
    // Any painter serves: the override decides where the texture lands.
    QOpenGLPaintDevice device(target->size());
    QPainter painter(&device);
    drawTexture(painter,
                (picture ? picture : renderer.canvasTargets.onionScratchFbo.get())->texture(),
                float(alpha));
    painter.end();
    renderer.painterTargets().onionTargetFbo = savedOnionTarget;
    renderer.clipMasks.maskActive = savedMask;
}

// Tells whether otherLayerRender can reuse a picture without spending budget. Negative or unknown
// layers count as not kept.
bool Viewer::layerRenderKept(int frame, int layer, bool frameOnly) const {
    if (layer < 0 || layer >= int(layerRenders.size()) || !renderer.canvasTargets.onionFbo)
        return false;
    const LayerRender& kept = layerRenders[std::size_t(layer)];
    // Every input the picture depended on must match. A readsCurrent of -1 means that it does not
    // depend on which layer is current; a picture stored with readsCurrent 2 is refused once layer
    // 3 is current.
    return kept.target && kept.frame == frame && kept.frameOnly == frameOnly &&
           kept.layerCount == int(hub->layers.size()) &&
           kept.target->size() == renderer.canvasTargets.onionFbo->size() &&
           (kept.readsCurrent < 0 || kept.readsCurrent == hub->currentLayer);
}

// Returns a picture of the layer, reused or fresh, or null if rendering failed. The result may be
// the shared scratch, so it must be composited before the next render overwrites it. The counter
// rises only for a fresh render, which is what the budget limits.
QOpenGLFramebufferObject* Viewer::otherLayerRender(int frame, int layer, bool frameOnly,
                                                   int& rendered) {
    if (layerRenderKept(frame, layer, frameOnly))
        return layerRenders[std::size_t(layer)].target.get();
    if (!renderLayerFrameToScratch(frame, layer, false))
        return nullptr;
    ++rendered;
    // Layers with index 16 and up are handed out straight from the scratch and leave no entry.
    if (layer >= keptLayerRenderLimit)
        return renderer.canvasTargets.onionScratchFbo.get();
    if (int(layerRenders.size()) <= layer)
        layerRenders.resize(std::size_t(layer) + 1);
    LayerRender& kept = layerRenders[std::size_t(layer)];
    const QSize size = renderer.canvasTargets.onionScratchFbo->size();
    if (!kept.target || kept.target->size() != size)
        kept.target = makeRenderTarget(size, 0, TargetDepth::ColourOnly);
    // If no target can be made, the picture is still good in the scratch. The entry stays without
    // a target, so the next request renders again.
    if (!kept.target->isValid()) {
        kept.target.reset();
        return renderer.canvasTargets.onionScratchFbo.get();
    }
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    // A blit is also cut by the scissor box, so the test is off during the copy and restored
    // afterwards.
    const GLboolean scissor = gl->glIsEnabled(GL_SCISSOR_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, renderer.canvasTargets.onionScratchFbo->handle());
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept.target->handle());
    gl->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    if (scissor)
        gl->glEnable(GL_SCISSOR_TEST);
    // The figures as its render drew them.
    const std::vector<Figure> figures = CanvasLayerHooks::shownFigures(*this, frame, layer);
    // A layer with effect keys, or with a figure for which keyCannotSee holds, is tied to the
    // current layer's index. Other pictures survive a change of current layer.
    const bool readsCurrent = !hub->layers[std::size_t(layer)].fxKeys.empty() ||
                              std::any_of(figures.begin(), figures.end(),
                                          [](const Figure& f) { return keyCannotSee(f); });
    // These fields make the entry count as valid, so they are written after the pixels have been
    // copied.
    kept.frame = frame;
    kept.frameOnly = frameOnly;
    kept.layerCount = int(hub->layers.size());
    kept.readsCurrent = readsCurrent ? hub->currentLayer : -1;
    return kept.target.get();
}

// Marks the current layer's picture stale but keeps its target for reuse. Run on each prepared
// paint, it ensures that a layer edited while current is rendered anew once another layer becomes
// current.
void Viewer::dropCurrentLayerRender() {
    const int current = hub->currentLayer;
    if (current >= 0 && current < int(layerRenders.size()))
        layerRenders[std::size_t(current)].frame = -1;
}

// Marks the pictures touched by a change as stale by setting their frame to -1; the targets stay
// allocated. Entries beyond the last layer are removed with the context current, because
// destroying a framebuffer needs it.
void Viewer::dropLayerRenders(const SceneChange& change) {
    constexpr int figureParts = SceneChange::InkMeshes | SceneChange::Stamps |
                                SceneChange::FillMesh | SceneChange::SegmentInk |
                                SceneChange::InkMoved;
    const bool frames = change.parts & SceneChange::OnionSkins;
    const bool figure = change.parts & figureParts;
    // Layers that went take their pictures along.
    if (frames && change.layer < 0 && layerRenders.size() > hub->layers.size())
        withContextCurrent([this] { layerRenders.resize(hub->layers.size()); });
    for (int layer = 0; layer < int(layerRenders.size()); ++layer) {
        LayerRender& kept = layerRenders[std::size_t(layer)];
        // Stale entries need no second look, and an index past the layer list must not reach
        // hub->layers below.
        if (kept.frame < 0 || layer >= int(hub->layers.size()))
            continue;
        // A negative layer stands for all layers. For a change to layer 2, frames 5 to 9, a
        // picture of layer 2 at frame 7 is dropped, while one at frame 10 or of layer 3 stays.
        bool drop = frames && (change.layer < 0 ||
                               (change.layer == layer && kept.frame >= change.firstFrame &&
                                kept.frame <= change.lastFrame));
        // A figure's own notice names no layer: any layer whose key holds it.
        if (figure && !drop) {
            // The picture shows the key in force at its frame, which may begin earlier, so the
            // figure is looked up there. A negative figure id drops the picture without a search.
            const Frame* key = hub->layers[std::size_t(layer)].frameAtOrBefore(kept.frame);
            drop = change.figureId < 0 ||
                   (key && std::any_of(key->figures.begin(), key->figures.end(),
                                       [&](const Figure& f) { return f.id == change.figureId; }));
        }
        if (drop)
            kept.frame = -1;
    }
}

// Renders one neighbour and blends it into the back composite. True means that the slot had
// something to show, even if the render itself failed, so it still counts against the budget.
// Empty slots return false and cost nothing.
bool Viewer::renderOnionFrame(bool previous, int slot, int frame, int layer, bool drawingsMode,
                              bool keepColours, double layerOpacity) {
    const int target = onionSlotFrame(*hub, previous, slot, frame, layer, drawingsMode);
    if (target < 0)
        return false;
    const double opacity = hub->display().getOnionOpacity(previous, slot);
    if (hub->frames().getFigureCountAt(target, layer) <= 0)
        return false;
    // The tint and colour mode are read while the frame is drawn, so they must be set before the
    // render. The colour flag is cleared afterwards so that ordinary drawing is not affected.
    frameRenderer.onionTint =
        previous ? hub->display().prevOnionColor : hub->display().nextOnionColor;
    frameRenderer.onionKeepsColours = keepColours;
    frameView.drawnFrameOffset = 0;
    // Drawing another frame must not change which frame the view regards as drawn, so the number
    // is restored and the offset returned to zero.
    const int savedFrame = frameView.drawnFrame;
    const bool rendered = renderLayerFrameToScratch(target, layer, true);
    frameView.drawnFrame = savedFrame;
    frameView.drawnFrameOffset = 0;
    frameRenderer.onionKeepsColours = false;
    // The slot's opacity is scaled by that of the layer: 0.5 on a layer at 0.4 gives 0.2.
    if (rendered)
        compositeScratchInto(renderer.canvasTargets.onionFbo.get(), opacity * layerOpacity);
    return true;
}

// Brings the composite forward by one paint's worth of work. The result is not a success flag:
// true says that renders went through the widget's own framebuffer, overwriting its contents.
// Whether there is a composite to show is in onionCompositeShown.
bool Viewer::prepareOnionComposite(QPainter& target, int frame) {
    onionCompositeShown = false;
    // As paintLayers draws the layers without the composite; a test shot
    // draws no layer at all.
    const bool frameOnly = hub->playback().liveViewHeld;
    // In these states the flag stays false and no onion work is done.
    if (frameView.playingSnapshot || !viewSettled || frameView.previewFrameShown || frameOnly ||
        hub->motion().isMotionRecording() ||
        (stopMotionOverlay && stopMotionOverlay->showsTestShot()))
        return false;
    const int current = hub->currentLayer;
    dropCurrentLayerRender();
    if (onionCompositeWanted(frame, current))
        renderer.makeTargetUnder(target, renderer.canvasTargets.onionFbo, [this] {
            if (renderer.canvasTargets.ensureOnionTargets())
                invalidateOnionSkins();
        });
    const double ratio = renderer.renderDevicePixelRatio();
    const QSize size(std::max(1, int(std::lround(viewportWidth * ratio))),
                     std::max(1, int(std::lround(viewportHeight * ratio))));
    // The composite is shown even while incomplete, provided that it has the viewport's pixel
    // size. After a resize, an old target fails this test.
    onionCompositeShown =
        renderer.canvasTargets.onionFbo && renderer.canvasTargets.onionFbo->size() == size &&
        renderer.textureCompositeProgram && renderer.textureCompositeProgram->isLinked();
    if (!onionCompositeShown)
        return false;
    // Another frame or current layer makes even a half-finished composite useless, so the stages
    // restart and both sides are redone.
    if (frame != onionCacheFrame || current != onionCacheLayer ||
        frameOnly != onionCacheFrameOnly) {
        onionProgress = 0;
        onionCursor = 0;
        onionCacheValid = false;
        onionRedo = OnionRedo::Both;
    }
    // A complete composite needs no rendering. onionCompositeShown is already true, so it is still
    // shown.
    if (onionCacheValid)
        return false;
    // Nothing of this paint is on the widget yet: its own multisampled target
    // serves the renders, and no target of their own is made for them.
    if (QOpenGLContext::currentContext() != context())
        makeCurrent();
    renderer.painterTargets().onionIntoCanvasTarget = renderer.canvasTargets.servesOnion(
        defaultFramebufferObject(), coreTargetSize(this->size(), devicePixelRatioF()),
        renderer.renderDevicePixelRatio());
    renderer.makeTargetUnder(target, renderer.canvasTargets.onionScratchFbo, [this] {
        renderer.canvasTargets.ensureOnionScratchTargets(
            renderer.painterTargets().onionIntoCanvasTarget);
    });
    onionScratchIdleTimer.start();
    // The list is taken once, when a round starts, so that onionCompositeOutside can later compare
    // it with a fresh one.
    if (onionProgress == 0)
        onionCacheTargets = onionTargetFrames(frame, current);
    // The first paint of a round, or one after a paint that took 8 ms or more, does a single
    // render; otherwise three are allowed. After 5 ms the next paint gets 3, after 12 ms it gets
    // 1.
    const int budget = onionProgress == 0 || onionRenderMs >= 8.0 ? 1 : 3;
    QElapsedTimer clock;
    clock.start();
    const bool complete = renderOnionSkins(target, frame, current, frameOnly, budget);
    onionRenderMs = double(clock.elapsed());
    const bool intoCanvas = renderer.painterTargets().onionIntoCanvasTarget;
    // Cleared after the round, so that a later scratch render outside this method does not draw
    // into the widget's framebuffer.
    renderer.painterTargets().onionIntoCanvasTarget = false;
    onionCacheFrame = frame;
    onionCacheLayer = current;
    onionCacheFrameOnly = frameOnly;
    onionCacheValid = complete;
    // The rest is continued from the event loop, after this paint has returned. The flag keeps
    // repeated paints from queuing more than one follow-up.
    if (!complete && !onionFollowUpQueued) {
        onionFollowUpQueued = true;
        QMetaObject::invokeMethod(this, &Viewer::continueOnionRender, Qt::QueuedConnection);
    }
    return intoCanvas;
}

bool Viewer::onionCompositeWanted(int frame, int layer) const {
    // With one layer and no neighbour to show the composites would stay empty.
    if (hub->layers.size() > 1)
        return true;
    const DisplayService& display = hub->display();
    const bool before = frame > 0 && display.showPrevOnions && display.prevOnionCount > 0;
    // The last frame has nothing after it: with 10 frames, frame 9 fails 9 < 9.
    const bool after = display.showNextOnions && display.nextOnionCount > 0 &&
                       frame < hub->frames().getTotalFramesInLayer(layer) - 1;
    return before || after;
}

// Lists the frames in the order in which renderOnionSkins draws them, previous ones first. An
// invalid or hidden layer has none. The two methods must apply the same conditions, or changes
// would be judged against the wrong frames.
std::vector<int> Viewer::onionTargetFrames(int frame, int layer) const {
    std::vector<int> targets;
    if (!hub->isValidLayer(layer) || !hub->layerCommands().getLayerVisible(layer))
        return targets;
    const DisplayService& display = hub->display();
    const bool drawingsMode = display.onionSourceMode == 0;
    const auto add = [&](bool previous, int count) {
        // Runs from the outermost slot inwards, so the nearest drawing is blended last and lies on
        // top. Counting frames at frame 10 with a count of 3, this gives 7, 8, 9.
        for (int slot = std::clamp(count, 0, maximumOnionSlots); slot > 0; --slot) {
            const int target = onionSlotFrame(*hub, previous, slot, frame, layer, drawingsMode);
            if (target >= 0)
                targets.push_back(target);
        }
    };
    if (frame > 0 && display.showPrevOnions)
        add(true, display.prevOnionCount);
    if (display.showNextOnions && frame < hub->frames().getTotalFramesInLayer(layer) - 1)
        add(false, display.nextOnionCount);
    return targets;
}

// True when the change cannot affect the composite, so it may stay. A change without a layer, or
// no composite yet, gives false, the cautious answer.
bool Viewer::onionCompositeOutside(const SceneChange& change) const {
    if (change.layer < 0 || onionCacheFrame < 0 || !hub)
        return false;
    const auto changed = [&change](int frame) {
        return frame >= change.firstFrame && frame <= change.lastFrame;
    };
    // The composite holds the other layers at its frame and the current
    // layer's onion frames; keys that came or went change which those are.
    if (change.layer != onionCacheLayer)
        return !changed(onionCacheFrame);
    // Two tests are needed: an added key may shift a slot to another frame although no frame shown
    // before was edited. The vectors must agree in order as well as content.
    return onionTargetFrames(onionCacheFrame, onionCacheLayer) == onionCacheTargets &&
           std::none_of(onionCacheTargets.begin(), onionCacheTargets.end(), changed);
}

bool Viewer::redoOnionCompositeOf(const SceneChange& change) {
    // A render under way may have drawn the layer already.
    if (!onionCacheValid || change.layer < 0 || change.layer == onionCacheLayer ||
        change.firstFrame > onionCacheFrame || change.lastFrame < onionCacheFrame)
        return false;
    // Reached when a change hits another layer at the composite's frame. With layer 3 current, a
    // change to layer 1 redoes the back and one to layer 5 the front. Clearing the valid flag
    // makes the next prepareOnionComposite start the round.
    keptPicture.drop();
    onionRedo = change.layer < onionCacheLayer ? OnionRedo::Below : OnionRedo::Above;
    onionProgress = 0;
    onionCursor = 0;
    onionCacheValid = false;
    clipBackdropValid = false;
    return true;
}

// Stage 1 draws the other layers, stage 2 the previous drawings, stage 3 the next ones. False
// means that the budget ran out and that onionProgress and onionCursor mark where to resume. True
// means finished, or that there are no targets to draw into.
bool Viewer::renderOnionSkins(QPainter& painter, int frame, int layer, bool renderEmptyLayers,
                              int budget) {
    Q_UNUSED(painter);
    if (!renderer.canvasTargets.onionFbo || !renderer.canvasTargets.onionScratchFbo)
        return true;
    if (QOpenGLContext::currentContext() != context())
        makeCurrent();
    const bool below = onionRedo != OnionRedo::Above;
    const bool above = onionRedo != OnionRedo::Below;
    // Stage 0 clears just the sides being redone; the other composite keeps its pixels. The front
    // target may not exist yet, in which case frontComposite creates it clear.
    if (onionProgress == 0) {
        if (above)
            onionHasFront = false;
        QOpenGLFunctions* gl = context()->functions();
        for (QOpenGLFramebufferObject* target :
             {below ? renderer.canvasTargets.onionFbo.get() : nullptr,
              above ? renderer.canvasTargets.onionFrontFbo.get() : nullptr}) {
            if (!target)
                continue;
            target->bind();
            gl->glViewport(0, 0, target->width(), target->height());
            gl->glClearColor(0, 0, 0, 0);
            gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        onionProgress = 1;
        onionCursor = 0;
    }

    const bool drawingsMode = hub->display().onionSourceMode == 0;
    const bool keepColours = hub->display().onionColorMode == 1;
    const int layerLength = hub->frames().getTotalFramesInLayer(layer);
    // Onion skins fade with their layer's resolved opacity, except during clip editing and in the
    // character workspace, where they stay at 1.
    double layerOpacity = 1.0;
    if (!hub->clips().clipEditActive && !hub->characterCommands().characterWorkspaceActive &&
        hub->isValidLayer(layer))
        layerOpacity =
            std::clamp(hub->layerCommands()
                           .getResolvedLayerFxState(hub->layers[std::size_t(layer)], layer, frame)
                           .stackOpacity,
                       0.0, 1.0);
    budget = std::max(budget, 1);
    int rendered = 0;
    const int layerCount = int(hub->layers.size());

    const double otherAlpha = dimOtherLayers ? dimmedLayerAlpha : otherLayerAlpha;
    if (onionProgress == 1) {
        while (onionCursor < layerCount) {
            const int other = onionCursor;
            // A layer is drawn if it lies on a side being redone, is visible, reaches this frame
            // or is being recorded past its end, and has a figure there unless empty layers are
            // wanted.
            const bool due =
                other != layer && (other < layer ? below : above) &&
                hub->layerCommands().getLayerVisible(other) &&
                (frame < hub->frames().getTotalFramesInLayer(other) ||
                 hub->motion().isRecordingPastLayerEnd(other, frame)) &&
                (renderEmptyLayers || hub->frames().getFigureCountAt(frame, other) >= 1);
            // The budget ends a paint only before a layer still to draw: the
            // paint that draws the last one completes the composite, with no
            // second paint of the whole canvas after it.
            if (due && rendered >= budget && !layerRenderKept(frame, other, renderEmptyLayers))
                return false;
            // The cursor moves on before the render, so a layer that fails is skipped in this
            // round rather than tried again without end.
            ++onionCursor;
            QOpenGLFramebufferObject* picture =
                due ? otherLayerRender(frame, other, renderEmptyLayers, rendered) : nullptr;
            if (!picture)
                continue;
            // Layers come in ascending order, so higher ones cover lower ones within each
            // composite.
            if (other < layer) {
                compositeScratchInto(renderer.canvasTargets.onionFbo.get(), otherAlpha, picture);
            } else if (QOpenGLFramebufferObject* front = frontComposite(
                           renderer.canvasTargets.onionFrontFbo,
                           renderer.canvasTargets.onionFbo->size(), context()->functions())) {
                compositeScratchInto(front, otherAlpha, picture);
                // Set only once something has been drawn in front, so an empty front composite is
                // not reported as holding a picture.
                onionHasFront = true;
            }
        }
        onionProgress = 2;
        // From here on the cursor counts slots down instead of layers up.
        onionCursor = std::clamp(hub->display().prevOnionCount, 0, maximumOnionSlots);
        // The onion skins are drawn into the composite below.
        if (!below) {
            // A redo of the front alone ends here. The back composite was not cleared, so drawing
            // the skins again would double them.
            onionProgress = 0;
            onionRedo = OnionRedo::Both;
            return true;
        }
    }
    const bool layerVisible = hub->layerCommands().getLayerVisible(layer);
    if (onionProgress == 2) {
        if (frame > 0 && layerVisible && hub->display().showPrevOnions) {
            // The budget is shared with the stage before. If it is used up, the cursor still names
            // the slot to draw, and the next paint starts there.
            while (onionCursor > 0) {
                if (rendered >= budget)
                    return false;
                const int slot = onionCursor--;
                if (renderOnionFrame(true, slot, frame, layer, drawingsMode, keepColours,
                                     layerOpacity))
                    ++rendered;
            }
        }
        // Also reached when previous skins are off or the layer is hidden, so stage 3 always
        // starts with its own count.
        onionProgress = 3;
        onionCursor = std::clamp(hub->display().nextOnionCount, 0, maximumOnionSlots);
    }
    if (onionProgress == 3 && layerVisible && hub->display().showNextOnions &&
        frame < layerLength - 1) {
        while (onionCursor > 0) {
            if (rendered >= budget)
                return false;
            const int slot = onionCursor--;
            if (renderOnionFrame(false, slot, frame, layer, drawingsMode, keepColours,
                                 layerOpacity))
                ++rendered;
        }
    }
    // Back to the idle stage, so that the next round starts by clearing, with both sides as the
    // default.
    onionProgress = 0;
    onionRedo = OnionRedo::Both;
    return true;
}
