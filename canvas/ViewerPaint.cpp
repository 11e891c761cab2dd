// One paint of the canvas: the passes in their fixed order, through the main
// framebuffer or straight onto the widget.
#include "canvas/Viewer.h"
#include "render/RenderTargets.h"
#include "render/SceneBackground.h"

#include "canvas/draw/HandleOverlays.h"
#include "canvas/draw/SceneFxGuides.h"
#include "canvas/draw/ToolPreviews.h"
#include "canvas/handles/EffectHandles.h"
#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "motion/MotionService.h"
#include "physics/PhysicsService.h"
#include "render/GenerativeSceneFx.h"

#include "core/Hub.h"
#include "core/ToolIds.h"
#include "core/frames/SceneState.h"
#include "model/Figure.h"
#include "render/SceneFxPass.h"
#include "stopmotion/StopMotionViewportOverlay.h"
#include "stopmotion/paths/MotionPathViewport.h"
#include "tools/CameraTool.h"
#include "tools/PenTool.h"

#include <QFont>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <cmath>

namespace {

// The pen tool holds points of a path not yet committed.
bool penPathUnfinished(const Hub& hub) {
    // Takes part in the test in paintLayers that decides whether a key without figures may be
    // skipped. While the pen holds nodes the layer is drawn although the key counts no figure.
    if (hub.tools().activeTool != ToolId::Pen)
        return false;
    const PenTool* pen = penTool(hub.tools());
    return pen && !pen->nodes.isEmpty();
}

// The tween tool's guide, sized in screen pixels: the path from the figure's
// place in the previous key through its place now to the next key, the pull
// toward the key the drag goes to, and dots.
void paintTweenGuide(Viewer& viewer, QPainter& target) {
    const Hub& hub = *viewer.hub;
    const TweenDrag& drag = hub.canvasInput().tweenDrag;
    if (hub.tools().activeTool != ToolId::Tween || !drag.tweenGuideShown)
        return;
    viewer.renderer.applyViewTransform(target, false);
    // Scene units to screen pixels. Dividing a width or radius by z keeps it the same size on
    // screen at each zoom: with zoom 2 and a previewed camera zoom of 1.5, z is 3, so a width of 2
    // becomes 0.67 scene units and shows as 2 pixels again. The floor keeps a zoom of zero from
    // dividing by zero.
    const double z =
        std::max(viewer.frameView.zoom *
                     (viewer.frameView.cameraPreviewShown ? viewer.frameView.cameraZoom : 1.0),
                 1e-6);
    const auto pen = [z](const QColor& colour, double width) {
        return QPen(colour, width / z, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    };
    const QPointF start = drag.startFigure.location;
    target.setPen(pen(QColor(255, 255, 255, 130), 2));
    target.drawLine(drag.prevKeyPosition, start);
    target.drawLine(start, drag.nextKeyPosition);
    const double amount = drag.tweenAmount;
    // The sign of the amount picks the colour, green from zero up and blue below. At exactly zero
    // no pull line is drawn, but the dot at the figure still takes the green.
    const QColor pull = amount >= 0 ? QColor(100, 220, 120, 230) : QColor(80, 160, 255, 230);
    if (amount != 0.0) {
        target.setPen(pen(pull, 3));
        target.drawLine(start, drag.tweenFigurePosition);
    }
    target.setPen(Qt::NoPen);
    target.setBrush(QColor(255, 255, 255, 210));
    target.drawEllipse(drag.prevKeyPosition, 4 / z, 4 / z);
    target.drawEllipse(drag.nextKeyPosition, 4 / z, 4 / z);
    target.setBrush(pull);
    // The dot grows with the strength of the pull, from 5 pixels at rest to 8 at full pull, and
    // stops there: an amount of 0.5 gives 6.5, an amount of -2 is clamped to 1 and gives 8.
    const double r = (5 + 3 * std::min(std::abs(amount), 1.0)) / z;
    target.drawEllipse(drag.tweenFigurePosition, r, r);
}

// The rubber band of a selection drag, the joints of the selected segments
// for the handles to draw, and the rule of thirds.
void paintToolOverlays(Viewer& viewer, QPainter& target) {
    // Must run before drawHandles in the same paint, because it adds joints to the handle lists.
    // paintEvent empties those lists at its start, so what is pushed here does not pile up from
    // one paint to the next.
    const Hub& hub = *viewer.hub;
    if (viewer.frameView.playingSnapshot)
        return;
    viewer.renderer.applyViewTransform(target, false);
    const int tool = hub.tools().activeTool;
    // In this edit mode both the rubber band and the extra joints below are left out, while the
    // rule of thirds is still drawn.
    const bool segmentsOnly = tool == ToolId::Edit && hub.tools().editSelectionMode == 2;
    const bool selectionTool = tool == ToolId::Move || (tool == ToolId::Edit && !segmentsOnly) ||
                               tool == ToolId::IK || tool == ToolId::Tween;
    const QPointF start = hub.canvasInput().gestureStartPoint;
    const QPointF end = hub.canvasInput().gestureEndPoint;
    // The band shows while no figure is selected and the gesture has an end point away from its
    // start, so a plain click draws nothing.
    if (selectionTool && hub.selection().selectedFigureIds.empty() && gesturePointSet(end) &&
        end != start) {
        // One screen pixel wide at every zoom.
        QPen pen(Qt::black, 1);
        pen.setCosmetic(true);
        target.setPen(pen);
        target.setBrush(Qt::NoBrush);
        // A drag up or to the left gives a negative width or height. From (50, 40) to (10, 20) the
        // raw rectangle is -40 by -20; normalized it starts at (10, 20) and measures 40 by 20.
        target.drawRect(QRectF(start, end).normalized());
    }
    if (!segmentsOnly) {
        CanvasHandleLists& lists = viewer.frameRenderer.handleLists;
        const int key = hub.playback().currentKey;
        const Frame* frame = keyAt(hub.layers, hub.currentLayer, key);
        for (const auto& [figureId, segmentId] : hub.selection().selectedSegmentPairs) {
            const QPointF joint = hub.frames().getSegmentEndPoint(key, figureId, segmentId);
            // The point (-1, -1) is the answer for a segment without a joint on this key, so such
            // a pair adds no handle.
            if (joint == QPointF(-1.0, -1.0))
                continue;
            const Figure* figure = frame ? frame->findFigure(figureId) : nullptr;
            const int index = figure ? figure->segmentIndex(segmentId) : -1;
            // A segment with a group id of zero or more goes to the clip list, the rest to the
            // figure list. When the key, the figure or the segment is not found, index stays -1,
            // which also means the figure list, and the segments array is not touched.
            const bool clip = index >= 0 && figure->segments[std::size_t(index)].segGroupId >= 0;
            (clip ? lists.selectedClipJointHandles : lists.selectedFigureJointHandles)
                .push_back(joint);
        }
        const Figure* first = frame && !hub.selection().selectedFigureIds.empty()
                                  ? frame->findFigure(hub.selection().selectedFigureIds.front())
                                  : nullptr;
        // The co-move group is looked up for the first selected figure alone, and needs a selected
        // segment as well. A group can exist only if first does, so the loop below uses first->id
        // without a test of its own.
        const std::vector<int>* group = first && hub.selection().selectedSegment >= 0
                                            ? first->coMoveGroupOf(hub.selection().selectedSegment)
                                            : nullptr;
        // Without a group the loop runs over an empty temporary vector and adds nothing.
        for (const int member : group ? *group : std::vector<int>()) {
            const QPointF joint = hub.frames().getSegmentEndPoint(key, first->id, member);
            if (joint != QPointF(-1.0, -1.0))
                lists.selectedFigureJointHandles.push_back(joint);
        }
    }
    if (hub.clips().clipEditActive || !hub.display().ruleOfThirds)
        return;
    const QRectF camera = viewer.frameView.cameraRect();
    target.save();
    // Moving the centre to the origin, rotating and moving back turns the grid about the middle of
    // the camera. Rotating alone would swing it around the scene origin.
    if (viewer.frameView.cameraRotation != 0.0) {
        target.translate(camera.center());
        target.rotate(viewer.frameView.cameraRotation);
        target.translate(-camera.center());
    }
    // Two passes, white first and then black moved by one scene unit, so the lines can be told
    // apart on both dark and light pictures.
    for (const auto& [colour, shift] :
         {std::pair{QColor(255, 255, 255, 100), 0.0}, {QColor(0, 0, 0, 100), 1.0}}) {
        target.setPen(QPen(colour, 1));
        for (int i = 1; i <= 2; ++i) {
            // For a camera with top 0 and height 1080 the white lines lie at 360 and 720 and the
            // black ones at 361 and 721. The height is a double, so the division by 3 does not
            // truncate.
            const double y = camera.top() + camera.height() * i / 3 + shift;
            const double x = camera.left() + camera.width() * i / 3 + shift;
            target.drawLine(QPointF(camera.left(), y), QPointF(camera.right(), y));
            target.drawLine(QPointF(x, camera.top()), QPointF(x, camera.bottom()));
        }
    }
    target.restore();
}

// The live-physics diagnostics over the whole canvas.
void paintDebugOverlay(Viewer& viewer, QPainter& target) {
    const Hub& hub = *viewer.hub;
    if (!hub.display().livePhysicsDebugOverlay)
        return;
    target.save();
    // The panel is laid out in widget coordinates, so the view transform and any clip left by
    // earlier passes have to go first; the save and restore around it bring them back.
    target.resetTransform();
    target.setClipping(false);
    // In an 800 by 600 viewport the box runs from (4, 4) with a size of 792 by 592, and the text
    // is inset by 4 again to start at (8, 8). The minimums of 100 and 80 keep the box from turning
    // inside out in a tiny viewport.
    const QRectF box = QRectF(8, 8, std::max(viewer.viewportWidth - 16, 100),
                              std::max(viewer.viewportHeight - 16, 80))
                           .adjusted(-4, -4, 4, 4);
    target.fillRect(box, QColor(0, 0, 0, 185));
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    target.setFont(font);
    target.setPen(QColor(210, 255, 210));
    target.drawText(box.adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    hub.display().livePhysicsDebugText(viewer.frameView.drawnFrame));
    target.restore();
}

} // namespace

// The device pointer doubles as the mark that this paint went through the framebuffer. paintEvent
// sets it to null on the direct path, where this call then does nothing. The painter on that
// device must have ended before the call, or drawing it still holds back would be missing from the
// texture.
void Viewer::finishMainTarget(QPainter& widgetPainter) {
    if (!renderer.canvasTargets.lowQualityCanvasDevice)
        return;
    renderer.canvasTargets.lowQualityCanvasDevice = nullptr;
    renderer.canvasTargets.lowQualityCanvasFbo->release();
    // Zeroed so that a source size stored by an earlier draw does not carry over into this one;
    // paintLayers does the same before it draws the onion composites.
    renderer.painterTargets().textureSourceWidth = 0;
    renderer.painterTargets().textureSourceHeight = 0;
    drawTexture(widgetPainter, renderer.canvasTargets.lowQualityCanvasFbo->texture(), 1.0f);
}

int Viewer::shownFrame() const {
    // While playing, in a held live view or on a tween frame, the picture follows the frame
    // playback reports as displayed; otherwise it follows the playhead.
    const bool held =
        frameView.playingSnapshot || hub->playback().liveViewHeld || hub->playback().onTweenFrame;
    return held ? hub->playback().displayedFrame : hub->playback().playhead;
}

void Viewer::paintEvent(QPaintEvent*) {
    // Everything below draws through the context: without one the canvas says
    // so instead.
    if (!isValid()) {
        showOpenGLMissing();
        return;
    }
    // 1. Bookkeeping. The renderer sees the pointer as the paint found it,
    // and nothing of it once the paint is over.
    struct PaintUnderWay {
        // Lowers the three flags when paintEvent is left, the early return for an unshown window
        // included. It is declared before the painters, so it is destroyed after them and the
        // flags hold for as long as they draw.
        FrameView& view;
        ~PaintUnderWay() { view.viewPainting = view.pointerHeld = view.penStrokeHeld = false; }
    } underWay{frameView};
    frameView.viewPainting = true;
    frameView.pointerHeld = pointerDown;
    frameView.penStrokeHeld = penStrokeActive;
    frameView.viewSize = size();
    // Copied into the view once, so the passes that read the snapshot agree on whether this paint
    // belongs to playback.
    frameView.playingSnapshot = hub->playback().playing;
    frameRenderer.handleLists.clear();

    // 2. The widget and its background, cleared rather than painted: on a
    // software renderer filling the multisampled target costs more than the
    // rest of an empty frame.
    const QColor background = hub->characterCommands().characterWorkspaceActive
                                  ? QColor(236, 236, 236)
                              : hub->clips().clipEditActive ? QColor(200, 200, 200)
                                                            : QColor(35, 35, 35);
    // Clears whichever framebuffer is bound, so callers must bind the right one and have the
    // context current. The scissor test is turned off because glClear obeys it, and a clip left
    // over from painting would leave part of the target uncleared. The extra bits add depth and
    // stencil when the main framebuffer is prepared.
    const auto clearToBackground = [this, &background](GLbitfield extra) {
        QOpenGLFunctions* gl = context()->functions();
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glClearColor(float(background.redF()), float(background.greenF()),
                         float(background.blueF()), 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | extra);
    };
    // Qt initialises and paints the canvas once before its window first shows;
    // that picture is never seen. The canvas stays dirty, so the shown window
    // paints it.
    if (context() && !windowOnScreen(this)) {
        // The view still fits the size, for what maps points before then.
        if (!viewFitted)
            fitToViewport();
        // The clear below is plain OpenGL with no painter open yet, so the context has to be made
        // current by hand.
        makeCurrent();
        clearToBackground(0);
        update();
        return;
    }
    // The canvas targets follow the quality in force, whatever rendered first.
    if (context() &&
        (!renderer.textureCompositeProgram || renderer.canvasTargets.canvasCoreSize.isEmpty() ||
         renderer.canvasTargets.canvasHighQuality != renderer.highQualityEnabled())) {
        // Runs when the composite program or the target size is not there yet, or when the targets
        // were built for the other quality setting, so a change of quality takes effect at the
        // next paint. It has to come before the widget painter opens, since it works on the
        // context directly.
        makeCurrent();
        initGL();
    }
    QPainter widgetPainter(this);
    // The painter keeps its own idea of the OpenGL state. Raw calls go between begin and end of
    // native painting, so that pending drawing is flushed first and the painter sets its state up
    // again afterwards.
    widgetPainter.beginNativePainting();
    clearToBackground(0);
    widgetPainter.endNativePainting();

    // 3. Target: with high quality off the frame goes through the main
    // framebuffer at ratio 1 and is scaled onto the widget.
    std::unique_ptr<QOpenGLPaintDevice> mainDevice;
    // Declared after the device so that it is destroyed first: a painter must not outlive what it
    // paints on. The plain target pointer owns nothing and names either this painter or the
    // widget's.
    std::unique_ptr<QPainter> targetOwner;
    QPainter* target = &widgetPainter;
    // If the framebuffer or the composite program is not usable, the paint goes straight onto the
    // widget even with high quality off.
    if (!hub->display().highQuality && renderer.canvasTargets.lowQualityCanvasFbo &&
        renderer.canvasTargets.lowQualityCanvasFbo->isValid() && renderer.textureCompositeProgram &&
        renderer.textureCompositeProgram->isLinked()) {
        widgetPainter.beginNativePainting();
        renderer.canvasTargets.lowQualityCanvasFbo->bind();
        context()->functions()->glViewport(0, 0,
                                           renderer.canvasTargets.lowQualityCanvasFbo->width(),
                                           renderer.canvasTargets.lowQualityCanvasFbo->height());
        clearToBackground(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        widgetPainter.endNativePainting();
        // A QOpenGLPaintDevice draws into whatever framebuffer is bound, so the main one is bound
        // again after the widget painter's native section has ended and before the new painter
        // starts.
        renderer.canvasTargets.lowQualityCanvasFbo->bind();
        mainDevice = std::make_unique<QOpenGLPaintDevice>(
            renderer.canvasTargets.lowQualityCanvasFbo->size());
        mainDevice->setDevicePixelRatio(renderer.renderDevicePixelRatio());
        // Lets paintScene and finishMainTarget see which path this paint took. The pointer is
        // borrowed from mainDevice, so finishMainTarget clears it before this method ends.
        renderer.canvasTargets.lowQualityCanvasDevice = mainDevice.get();
        targetOwner = std::make_unique<QPainter>(mainDevice.get());
        target = targetOwner.get();
        target->setRenderHint(QPainter::Antialiasing);
    } else {
        renderer.canvasTargets.lowQualityCanvasDevice = nullptr;
        widgetPainter.setRenderHint(QPainter::Antialiasing);
    }

    // 4. A view left unsettled with no timer running has come to rest.
    if (!viewSettled && !settleTimer.isActive()) {
        // While the view is unsettled paintLayers skips the onion composites. Once it rests they
        // are marked stale, so that they are made anew for the final view.
        viewSettled = true;
        invalidateOnionSkins();
    }
    // 5. First fit after construction or a resize.
    if (!viewFitted)
        fitToViewport();

    // 6. Frame and state.
    const bool frameOnly = hub->playback().liveViewHeld;
    const int frame = shownFrame();
    frameView.drawnFrame = frame;
    // The key that owns the shown frame on the current layer. Its offset decides further down
    // between full handles, at offset 0, and the tween marks.
    const KeyPosition owning = hub->frames().findKeyForFrame(frame, hub->currentLayer, true);
    drawnFramePlaying = frameView.playingSnapshot || frameOnly || hub->playback().onTweenFrame;
    const ResolvedSceneState scene = hub->sceneKeys().getResolvedSceneState(frame);

    // 7. The scene rectangle under the user view.
    renderer.applyViewTransform(*target, true);

    // 8. Camera framing of the shown frame.
    readCameraFraming(frame);
    const bool fxPreview = !hub->characterCommands().characterWorkspaceActive &&
                           hub->display().showSceneFx &&
                           (frameView.fxPreviewShown || frameView.previewFrameShown);
    // These lists hold plain pointers, not copies. With the effects preview off this one stays
    // empty, and that alone switches off the generative steps in paintScene.
    std::vector<const SceneFx*> generative;
    if (fxPreview)
        collectGenerativeSceneFx(scene, generative);
    std::vector<const SceneFx*> afterPostPass;

    // 9. The kept picture stands for the scene when this paint depends on
    // what it was kept for: with nothing edited since, only the overlays are
    // drawn again; after edits that named their figures, only their boxes.
    keptPictureRefused = false;
    const KeptPaintPlan kept = planKeptPaint(
        *target, frame, fxPreview && (!generative.empty() || hasVisibleSceneFx(scene)));
    keptPaintMode = kept.mode;
    if (kept.mode == KeptPaintMode::Overlays) {
        // The handles the figures' drawing collects, then the picture over
        // whatever that pass left.
        handlesOnlyPass = true;
        paintLayers(*target, frame);
        handlesOnlyPass = false;
        restoreKeptPicture(*target, QRect());
    } else {
        if (kept.mode == KeptPaintMode::EditBox) {
            // Limits the drawing in paintScene to the edited boxes. Both values are cleared right
            // after, so the limit does not reach the overlays or the next paint.
            editRedrawArea = kept.box;
            editRedrawBoxes = kept.boxes;
        }
        paintScene(*target, widgetPainter, frame, scene, generative, afterPostPass,
                   clearToBackground);
        editRedrawArea = QRect();
        editRedrawBoxes.clear();
        if (kept.mode == KeptPaintMode::EditBox)
            restoreKeptPicture(*target, kept.box);
        // An empty optional means this paint must not be kept; an optional with an empty list
        // means it may be kept although no figure has a box. The test below therefore looks at the
        // optional and not at the length of the list.
        std::optional<std::vector<KeptPicture::FigureBox>> boxes;
        if (kept.key && !keptPictureRefused && onionCompositeComplete(frame))
            boxes = kept.mode == KeptPaintMode::EditBox ? kept.boxes
                                                        : currentLayerBoxes(*target, frame);
        if (boxes)
            keepPicture(*target, *kept.key, frame, std::move(*boxes), kept.box);
        else
            keptPicture.drop();
    }

    // 16. Scene-effect post pass over the scene under the user view; on the
    // framebuffer path it waits until the frame is on the widget.
    const bool sceneFxDue =
        !hub->characterCommands().characterWorkspaceActive && hub->display().showSceneFx &&
        (frameView.fxPreviewShown || frameView.previewFrameShown) && hasVisibleSceneFx(scene) &&
        renderer.effectPrograms.program(RenderShaders::EffectShader::SceneFx);
    // The scene rectangle in widget units, without camera rotation. With the view centre at (400,
    // 300), a scene of 1920 by 1080 and an effective zoom of 0.25 it starts at (160, 165) and
    // measures 480 by 270; at a device ratio of 2 the lambda below turns that into (320, 330) and
    // 960 by 540.
    const QRectF sceneFxRect(
        frameView.viewCenter.x() - frameView.sceneWidth * frameView.effectiveZoom / 2,
        frameView.viewCenter.y() - frameView.sceneHeight * frameView.effectiveZoom / 2,
        frameView.sceneWidth * frameView.effectiveZoom,
        frameView.sceneHeight * frameView.effectiveZoom);
    const auto sceneFxDeviceRect = [&] {
        const double ratio = devicePixelRatioF();
        return QRectF(sceneFxRect.topLeft() * ratio, sceneFxRect.size() * ratio);
    };
    // The camera rectangle's corners in device pixels, clockwise from the top left.
    const auto sceneFxCorners = [&] {
        const double ratio = devicePixelRatioF();
        std::vector<QPointF> corners;
        // The points are given around an origin in the middle of the scene: for 1920 by 1080 the
        // first is (-960, -540) and the third (960, 540). Dividing by 2.0 keeps the half unit of
        // an odd size.
        for (const QPointF& scene :
             {QPointF(-frameView.sceneWidth / 2.0, -frameView.sceneHeight / 2.0),
              QPointF(frameView.sceneWidth / 2.0, -frameView.sceneHeight / 2.0),
              QPointF(frameView.sceneWidth / 2.0, frameView.sceneHeight / 2.0),
              QPointF(-frameView.sceneWidth / 2.0, frameView.sceneHeight / 2.0)})
            corners.push_back(screenToScenePoint(scene) * ratio);
        return corners;
    };
    // On the direct path the pass runs here, so the handles, overlays and borders that follow are
    // drawn on top of its result. Generative effects set aside by paintScene come right after it,
    // which keeps their place above the scene effects.
    if (sceneFxDue && target == &widgetPainter) {
        renderer.sceneFx.drawSceneFxPass(scene, widgetPainter, sceneFxDeviceRect(),
                                         sceneFxCorners(), frameView.drawnFrame);
        if (!afterPostPass.empty())
            frameRenderer.generativeFx.drawGenerativeSceneFx(widgetPainter, scene, frame, 2, -1,
                                                             &afterPostPass);
    }

    // 17. Emitter guides and handles, then the Energy handles.
    if (fxPreview && !hub->playback().playing) {
        target->save();
        renderer.applyViewTransform(*target, false);
        drawGenerativeSceneFxGuides(*this, *target, scene, frame,
                                    frameView.playingSnapshot || frameView.cameraPreviewShown ||
                                        frameView.previewFrameShown,
                                    &generative);
        target->restore();
        EffectHandles::of(*this).drawEmitterHandles(*target);
    }
    EffectHandles::of(*this).drawAuraHandles(*target);

    // 18 to 30. Around the camera, overlays and borders.
    paintOutsideCamera(*target);
    paintToolOverlays(*this, *target);
    // 20. Handles on a key (or bridging a tween); the bone tool's overlay
    // instead, nothing for the clip-handles tool; the tween marks between keys.
    const int tool = hub->tools().activeTool;
    // In tween bridge mode a frame between keys is treated like a key, so it gets the normal
    // handles in place of the marks.
    const bool onKey = owning.offset == 0 || hub->keys().tweenBridgeMode;
    const bool figureTool = tool == ToolId::Move || tool == ToolId::Edit || tool == ToolId::IK;
    if (!frameView.previewFrameShown && !frameOnly) {
        renderer.applyViewTransform(*target, false);
        if (onKey && tool == ToolId::Bind) {
            drawRigOverlay(*target);
        } else if (onKey && tool != ToolId::ClipHandles) {
            drawHandles(*target);
        } else if (!onKey && !frameView.playingSnapshot && figureTool &&
                   !frameRenderer.handleLists.tweenHandleMarks.empty()) {
            const double z = std::max(
                frameView.zoom * (frameView.cameraPreviewShown ? frameView.cameraZoom : 1.0), 1e-6);
            QPen pen(Qt::black, 1);
            pen.setCosmetic(true);
            for (const TweenHandleMark& mark : frameRenderer.handleLists.tweenHandleMarks) {
                const bool selected = mark.id == hub->selection().selectedSegment;
                target->setPen(pen);
                // Selection wins over shape: a selected mark is bright red whether it is a diamond
                // or a dot.
                target->setBrush(selected       ? QColor(255, 20, 20)
                                 : mark.diamond ? QColor(210, 0, 0)
                                                : QColor(45, 140, 255));
                // Seven screen pixels at any zoom: at z 2 the radius is 3.5 scene units. The
                // outline needs no such division because its pen is cosmetic.
                const double r = 7 / z;
                if (mark.diamond)
                    target->drawPath(diamondPath(mark.position, r));
                else
                    target->drawEllipse(mark.position, r, r);
            }
            drawFrameCounterLabels(*target);
        }
        if (onKey && hub->display().showDots && figureTool)
            drawCurvedChains(*target);
    }
    paintTweenGuide(*this, *target);
    paintOverlays(*target, frame);
    paintStateBorders(*target);
    // The viewport for motion paths is optional. When present it draws over the state borders,
    // with the clip removed so that paths may leave the camera.
    if (motionPathViewport) {
        renderer.applyViewTransform(*target, false);
        target->setClipping(false);
        motionPathViewport->draw(*target);
    }
    paintClipBreadcrumb(*target);

    // 31 and 32. Onto the widget, then the status circles.
    if (targetOwner) {
        // Ending the painter flushes its drawing into the framebuffer, which must happen before
        // finishMainTarget draws that texture onto the widget. On this path target no longer names
        // a living painter afterwards and is merely compared below, so later drawing has to use
        // widgetPainter.
        targetOwner->end();
        targetOwner.reset();
    }
    finishMainTarget(widgetPainter);
    if (sceneFxDue && target != &widgetPainter) {
        renderer.sceneFx.drawSceneFxPass(scene, widgetPainter, sceneFxDeviceRect(),
                                         sceneFxCorners(), frameView.drawnFrame);
        if (!afterPostPass.empty())
            frameRenderer.generativeFx.drawGenerativeSceneFx(widgetPainter, scene, frame, 2, -1,
                                                             &afterPostPass);
    }
    // Drawn through the widget painter after the scaling, so the circles lie above the frame and
    // keep the widget's own resolution.
    drawMotionCountdown(widgetPainter);
    drawMotionHoldIndicator(widgetPainter);
    widgetPainter.end();
}

// Steps 9 to 15 of a paint: everything under the overlays.
void Viewer::paintScene(QPainter& targetRef, QPainter& widgetPainter, int frame,
                        const ResolvedSceneState& scene,
                        const std::vector<const SceneFx*>& generative,
                        std::vector<const SceneFx*>& afterPostPass,
                        const std::function<void(GLbitfield)>& clearToBackground) {
    QPainter* target = &targetRef;
    const bool backdropDue =
        hub->clips().clipEditActive && hub->display().clipEditSceneContextShown;
    // 9. The onion composite, before anything is drawn on the widget: its
    // renders may borrow the widget's own target, cleared again after.
    if (prepareOnionComposite(*target, frame)) {
        widgetPainter.beginNativePainting();
        // The default framebuffer of a QOpenGLWidget is not number 0, so its id has to be asked
        // for. Once it is cleared, the main framebuffer is bound again if this paint uses it,
        // because the target painter goes on drawing there.
        context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        clearToBackground(0);
        widgetPainter.endNativePainting();
        if (renderer.canvasTargets.lowQualityCanvasDevice)
            renderer.canvasTargets.lowQualityCanvasFbo->bind();
    }
    renderer.applyViewTransform(*target, false);
    const QRectF camera = frameView.cameraRect();

    // 10. While playing or previewing, only the camera's view shows.
    const auto clipToCamera = [&](QPainter& painter) {
        // The caller must have applied the view transform already. For a turned camera the clip is
        // set while the painter is rotated; a clip stays where it was set, so putting the plain
        // view transform back afterwards leaves a tilted clip with upright drawing.
        if (frameView.cameraRotation == 0.0) {
            painter.setClipRect(camera);
            return;
        }
        painter.translate(camera.center());
        painter.rotate(frameView.cameraRotation);
        painter.translate(-camera.center());
        painter.setClipRect(camera);
        renderer.applyViewTransform(painter, false);
    };
    if (frameView.playingSnapshot || frameView.cameraPreviewShown || frameView.previewFrameShown)
        clipToCamera(*target);
    if (backdropDue)
        paintClipBackdrop(*target);

    // 11. The scene's background.
    if (!hub->clips().clipEditActive && !hub->characterCommands().characterWorkspaceActive) {
        renderer.applyViewTransform(*target, false);
        drawSceneBackground(*target, scene, hub->images, frameView.sceneWidth,
                            frameView.sceneHeight);
    }
    // Drops what the background pass left behind. That also removes the camera clip, so it is set
    // a second time below for the layers.
    target->resetTransform();
    target->setClipping(false);
    if (frameView.playingSnapshot || frameView.cameraPreviewShown || frameView.previewFrameShown) {
        renderer.applyViewTransform(*target, false);
        clipToCamera(*target);
    }

    // 12. Generative effects below the layers, while the effects preview is on.
    if (!generative.empty())
        frameRenderer.generativeFx.drawGenerativeSceneFx(*target, scene, frame, 0, -1, &generative);

    // 13 and 14. The layers; a stop-motion test shot takes their place.
    renderer.applyViewTransform(*target, false);
    // drawTestShot both draws and reports whether it did. Without an overlay the result is false
    // and the layers are painted as usual.
    const bool testShot =
        stopMotionOverlay && stopMotionOverlay->drawTestShot(*target, camera, size());
    if (!testShot)
        paintLayers(*target, frame);
    target->setClipping(false);
    // The live camera's surroundings darkened, with its live dot.
    bool cameraShown = false;
    // Stops at the first visible layer that shows the live image. One is enough, because the
    // surroundings are darkened once for the whole camera.
    for (int i = 0; i < int(hub->layers.size()) && !testShot && !cameraShown; ++i)
        cameraShown = hub->layerCommands().getLayerVisible(i) && showsLiveImageOnLayer(i, false);
    if (cameraShown) {
        renderer.applyViewTransform(*target, false);
        stopMotionOverlay->drawCameraDecor(*target, camera, size());
    }

    // 15. Between-layers effects, with the layers above redrawn over them;
    // then the above-layers effects that no visible scene effect precedes.
    if (!generative.empty()) {
        // The number after the frame picks the stage: 0 below the layers, 1 between them at the
        // given layer, 2 above them with -1 for the layer.
        const int layerCount = int(hub->layers.size());
        for (const int layer : generativeSceneFxLayers(generative, layerCount)) {
            if (!frameRenderer.generativeFx.drawGenerativeSceneFx(*target, scene, frame, 1, layer,
                                                                  &generative))
                continue;
            // An effect at layer 2 of 4 has just covered layers 2 and 3 as well, so both are drawn
            // again over it. The flag marks these repeats for the drawing code and must be lowered
            // before anything else is drawn.
            frameView.drawingSceneFxLayerPass = true;
            for (int above = layer; above < layerCount; ++above) {
                renderer.applyViewTransform(*target, false);
                drawFrame(frame, *target, false, above);
            }
            frameView.drawingSceneFxLayerPass = false;
        }
        std::vector<const SceneFx*> beforePostPass;
        // The first list is drawn now and so comes under the scene-effect pass. The second goes
        // back to paintEvent, which draws it after that pass.
        splitAboveLayersSceneFx(scene, generative, beforePostPass, afterPostPass);
        if (!beforePostPass.empty())
            frameRenderer.generativeFx.drawGenerativeSceneFx(*target, scene, frame, 2, -1,
                                                             &beforePostPass);
        target->setClipping(false);
    }
}

void Viewer::readCameraFraming(int frame) {
    const ResolvedSceneState scene = hub->sceneKeys().getResolvedSceneState(frame);
    // Playback and the held live view show the keyed camera, so a drag in progress is ignored
    // there.
    const bool keyed = frameView.playingSnapshot || hub->playback().liveViewHeld;
    // A camera drag shows its own framing until the release keys it.
    const CameraTool* camera = keyed ? nullptr : cameraTool(hub->tools());
    const CameraTool::Drag drag = camera ? camera->drag() : CameraTool::Drag::None;
    // Without a camera tool this binds to a default framing whose lifetime the reference extends.
    // Its values are not used, because the drag is then None and each choice below takes the
    // scene's value.
    const CameraFraming& dragged = camera ? camera->draggedFraming() : CameraFraming();
    // Scaling takes the dragged offset as well as the dragged scale, while a rotation drag keeps
    // the keyed offset and scale and replaces the angle alone.
    const bool holdsOffset = drag == CameraTool::Drag::Offset || drag == CameraTool::Drag::Scale;
    frameView.cameraOffset = holdsOffset ? dragged.offset : scene.cameraOffset;
    frameView.cameraRotation =
        drag == CameraTool::Drag::Rotation ? dragged.rotation : scene.cameraRotation;
    setCameraScaleValue(drag == CameraTool::Drag::Scale ? dragged.scale : scene.cameraScale);
}

void Viewer::paintLayers(QPainter& target, int frame) {
    const int current = hub->currentLayer;
    const bool frameOnly = hub->playback().liveViewHeld;
    const bool recording = hub->motion().isMotionRecording();
    // Frames count from 0, so in a layer of 10 frames playhead 9 is the last inside and 10 is
    // already past the end.
    const bool beforeLayerEnd =
        hub->playback().playhead < hub->frames().getTotalFramesInLayer(current);
    const bool pastEnd = hub->motion().isRecordingPastLayerEnd(current, hub->playback().playhead);
    if (frameView.playingSnapshot) {
        // A layer of -1 asks for the whole frame in one call, where an index further down limits
        // the call to that layer.
        drawFrame(frame, target, false, -1);
        return;
    }
    // The live camera stands after the stop-motion layer's last capture.
    const bool liveCamera = showsLiveImageOnLayer(current, false);
    if (!viewSettled || frameView.previewFrameShown || frameOnly || recording) {
        // The quick path for a moving view, a preview, a live view or a recording: one call for
        // the whole frame and no onion composites. If the playhead is past the end of the layer
        // and nothing live or recorded stands there, nothing is drawn.
        if (frameOnly || hub->playback().onTweenFrame || beforeLayerEnd || pastEnd || liveCamera)
            drawFrame(frame, target, false, -1);
        return;
    }
    // The handles pass draws nothing, the composites neither.
    const bool composite = onionCompositeShown && !handlesOnlyPass;
    if (composite) {
        renderer.painterTargets().textureSourceWidth = 0;
        renderer.painterTargets().textureSourceHeight = 0;
        // The composite already has the view built in, so it is drawn without a transform. It goes
        // under the current layer; the front part is drawn after it at the end of this method.
        target.resetTransform();
        drawTexture(target, renderer.canvasTargets.onionFbo->texture(), 1.0f);
    }
    frameView.drawnLayer = current;
    const bool character = hub->characterCommands().characterWorkspaceActive;
    if (character)
        drawCharacterParts(target, false);
    if (hub->layerCommands().getLayerVisible(current)) {
        // Past the end of the layer there is nothing to draw, unless a character is being edited
        // or a recording runs beyond it. A key without figures is skipped too, except while a
        // gesture, a brush or an unfinished pen path may have something to show. A live camera
        // overrides both.
        bool skip = false;
        if (!character &&
            hub->playback().playhead >= hub->frames().getTotalFramesInLayer(current) && !pastEnd)
            skip = true;
        if (liveCamera)
            skip = false;
        else if (!skip && !character && hub->frames().getFigureCountAt(frame, current) < 1 &&
                 !gesturePointSet(hub->canvasInput().gestureStartPoint) &&
                 !isBrushTool(hub->tools().activeTool) && !penPathUnfinished(*hub))
            skip = true;
        if (!skip) {
            renderer.applyViewTransform(target, false);
            drawFrame(frame, target, false, current);
        }
    }
    if (character) {
        drawCharacterParts(target, true);
        drawCharacterPartHandles(target);
    }
    if (composite && onionHasFront && renderer.canvasTargets.onionFrontFbo) {
        renderer.painterTargets().textureSourceWidth = 0;
        renderer.painterTargets().textureSourceHeight = 0;
        target.resetTransform();
        drawTexture(target, renderer.canvasTargets.onionFrontFbo->texture(), 1.0f);
    }
}

void Viewer::paintOutsideCamera(QPainter& target) {
    if (hub->characterCommands().characterWorkspaceActive || hub->clips().clipEditActive)
        return;
    // Turning the overlays off hides the dimming during editing, but playback and the frame
    // preview still cover what lies outside the camera.
    if (!hub->display().showOverlays && !frameView.playingSnapshot && !frameView.previewFrameShown)
        return;
    target.setClipping(false);
    renderer.applyViewTransform(target, false);
    const QRectF camera = frameView.cameraRect();
    target.save();
    if (frameView.cameraRotation != 0.0) {
        target.translate(camera.center());
        target.rotate(frameView.cameraRotation);
        target.translate(-camera.center());
    }
    // Opaque in playback and preview, so nothing outside the camera shows. While editing, figures
    // waiting outside remain visible through it.
    target.setOpacity(frameView.playingSnapshot || frameView.previewFrameShown ? 1.0 : 0.6);
    const QColor dark(20, 20, 20, 255);
    // Four bands leave the camera free. Those at the sides are just as high as the camera, so they
    // do not overlap the upper and lower ones; at 0.6 opacity an overlap would show as darker
    // corners. For a camera from -960 to 960, the left band covers -4960 to -960.
    target.fillRect(QRectF(-4000, camera.top() - 4000, 8000, 4000), dark);
    target.fillRect(QRectF(-4000, camera.bottom(), 8000, 4000), dark);
    target.fillRect(QRectF(camera.left() - 4000, camera.top(), 4000, camera.height()), dark);
    target.fillRect(QRectF(camera.right(), camera.top(), 4000, camera.height()), dark);
    target.restore();
    target.setOpacity(1.0);
}

void Viewer::paintOverlays(QPainter& target, int frame) {
    const int tool = hub->tools().activeTool;
    // 22. Camera frames.
    if (!hub->characterCommands().characterWorkspaceActive && !hub->clips().clipEditActive &&
        !frameView.cameraPreviewShown && !frameView.previewFrameShown) {
        renderer.applyViewTransform(target, false);
        target.setBrush(Qt::NoBrush);
        // The camera of the frame before, in grey, as a reference for the camera tool. Frame 0 has
        // no predecessor, hence the lower limit.
        if (tool == ToolId::Camera && frame >= 1 && hub->display().showPrevOnions) {
            const ResolvedSceneState before = hub->sceneKeys().getResolvedSceneState(frame - 1);
            const double z = FrameView::cameraZoomForScale(before.cameraScale);
            // A higher zoom means a smaller frame: at zoom 2 a scene 1920 wide gives a rectangle
            // 960 wide, centred on that frame's camera offset.
            const double w = frameView.sceneWidth / z;
            const double h = frameView.sceneHeight / z;
            const QRectF previous(before.cameraOffset.x() - w / 2, before.cameraOffset.y() - h / 2,
                                  w, h);
            target.save();
            target.translate(previous.center());
            target.rotate(before.cameraRotation);
            target.translate(-previous.center());
            target.setPen(QPen(Qt::gray, 2));
            target.drawRect(previous);
            target.restore();
        }
        const QRectF camera = frameView.cameraRect();
        target.save();
        // The frame stands out while the camera tool is active and is otherwise a faint hint.
        target.setOpacity(tool == ToolId::Camera ? 1.0 : 0.2);
        target.translate(camera.center());
        target.rotate(frameView.cameraRotation);
        target.translate(-camera.center());
        target.setPen(QPen(Qt::red, 2));
        target.drawRect(camera);
        target.restore();
        target.setOpacity(1.0);
    }
    // 23. Camera panel.
    if (!hub->clips().clipEditActive && !frameView.playingSnapshot && tool == ToolId::Camera)
        drawCameraPanel(target);
    // 24. Debug overlay.
    paintDebugOverlay(*this, target);
}

void Viewer::paintStateBorders(QPainter& target) {
    target.resetTransform();
    target.setClipping(false);
    target.setBrush(Qt::NoBrush);
    const QRectF widgetRect(0, 0, width(), height());
    const bool physics = hub->physics().livePhysicsOn;
    if (physics) {
        target.setPen(QPen(QColor(255, 140, 0), 3));
        target.drawRect(widgetRect.adjusted(1, 1, -2, -2));
    }
    if (hub->physics().liveDynamicsOn) {
        target.setPen(QPen(QColor(0, 220, 220), 3));
        // With both states on, the second border moves inward so that each stays visible. In a
        // widget 800 wide the outer one starts at 1 and the inner at 5, and with pens 3 wide that
        // leaves a gap of one pixel.
        target.drawRect(physics ? widgetRect.adjusted(5, 5, -6, -6)
                                : widgetRect.adjusted(1, 1, -2, -2));
    }
    // A figure id of -1 means no session is open. This border uses the same rectangle as the outer
    // one above and is drawn later, so it lies over it.
    if (hub->canvasInput().multiStrokeSession.figureId != -1) {
        target.setPen(QPen(QColor(168, 108, 228, 200), 2));
        target.drawRect(widgetRect.adjusted(1, 1, -2, -2));
    }
}

void Viewer::paintClipBreadcrumb(QPainter& target) {
    // One open clip shows no trail; it starts with a clip inside a clip. Two entries on the stack
    // read "timeline -> clip -> clip".
    if (!hub->clips().clipEditActive || hub->clips().clipEditStack.size() <= 1)
        return;
    QStringList parts{tr("timeline")};
    for (std::size_t i = 0; i < hub->clips().clipEditStack.size(); ++i)
        parts.append(tr("clip"));
    const QString text = parts.join(QStringLiteral(" -> "));
    target.resetTransform();
    target.setClipping(false);
    QFont font = target.font();
    font.setPixelSize(12);
    target.setFont(font);
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(text);
    // The box is 10 pixels wider than the text on each side and centred: text 100 wide in a
    // viewport of 800 gives a box 120 wide starting at 340. The measuring uses the same font that
    // was just set on the painter, or the text would not match its box.
    const QRectF box((viewportWidth - advance - 20) / 2.0, 8, advance + 20, metrics.height() + 8);
    target.setPen(Qt::NoPen);
    target.setBrush(QColor(35, 35, 35, 210));
    target.drawRoundedRect(box, 6, 6);
    target.setPen(QColor(240, 240, 240));
    target.drawText(box, Qt::AlignCenter, text);
}
