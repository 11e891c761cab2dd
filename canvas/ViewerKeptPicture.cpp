// The kept picture: what a paint depends on, when the picture stands for it,
// and the blits in and out of it.
#include "canvas/Viewer.h"

#include "canvas/draw/ToolPreviews.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "model/Figure.h"
#include "model/HashCombine.h"
#include "motion/MotionService.h"
#include "physics/PhysicsService.h"
#include "render/FigureEffectBounds.h"
#include "render/FxResultKeyParts.h"
#include "render/SegmentHandles.h"
#include "rig/SkinBones.h"
#include "stopmotion/StopMotionViewportOverlay.h"
#include "tools/CameraTool.h"
#include "tools/PenTool.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Antialiasing reaches a little past a figure's bounds.
constexpr int boxMargin = 3;
// An edit whose box covers more than this share of the canvas paints it whole.
constexpr double largestEditShare = 0.5;

// Copies the rectangle from the read to the draw framebuffer, sample for
// sample; framebuffer rows count from the bottom.
void blitInPlace(QOpenGLExtraFunctions& gl, const QRect& r, int height) {
    // Rectangles here count rows from the top, so the bottom edge turns into the lower framebuffer
    // row. In a 600-row framebuffer, a rectangle at y 100 and 50 rows high gives y0 = 450 and
    // copies rows 450 to 500.
    const int y0 = height - r.y() - r.height();
    // Source and destination are the same rectangle because a blit between multisampled
    // framebuffers cannot scale. Their sample counts have to match too, which is why keepPicture
    // asks for a target with the scene's count.
    gl.glBlitFramebuffer(r.x(), y0, r.x() + r.width(), y0 + r.height(), r.x(), y0,
                         r.x() + r.width(), y0 + r.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void addPoint(std::uint64_t& h, QPointF p) {
    HashCombine::add(h, p.x());
    HashCombine::add(h, p.y());
}

} // namespace

// True for a figure whose look may change without its record in currentLayerBoxes showing it. One
// such figure on the current layer makes that method return nothing, and planKeptPaint then
// settles for a whole paint. An active effect is enough by itself.
bool Viewer::keyCannotSee(const Figure& figure) {
    if (figureHasActiveEffect(figure))
        return true;
    // One segment that clips, is clipped, draws over others, belongs to a group (any id but -1) or
    // bends with the skin decides for the whole figure. A figure without segments passes.
    return std::any_of(figure.segments.begin(), figure.segments.end(), [](const Segment& s) {
        return s.clipToParent || s.clipsChildren || s.clipMaskOnly || s.drawOver ||
               s.segGroupId != -1 || needsSkinDeform(s);
    });
}

// The gate before any key is computed: planKeptPaint leaves plan.key empty when this says no.
// State that changes the picture must be refused here, enter keptPictureKey or be reported through
// keptPictureHears; otherwise a stale picture could stand for the new one.
bool Viewer::keptPictureAllowed(bool sceneEffects) const {
    const Hub& d = *hub;
    if (!context() || !renderer.textureCompositeProgram || sceneEffects ||
        frameView.playingSnapshot || !viewSettled || frameView.previewFrameShown ||
        frameView.cameraPreviewShown || frameView.thumbnailMode || frameView.exportRendering)
        return false;
    if (d.playback().liveViewHeld || d.playback().onTweenFrame || d.motion().isMotionRecording() ||
        d.clips().clipEditActive || d.characterCommands().characterWorkspaceActive ||
        d.physics().livePhysicsOn || d.physics().liveDynamicsOn)
        return false;
    if (stopMotionOverlay && stopMotionOverlay->showsTestShot())
        return false;
    // One layer showing a live image is enough to refuse, whichever layer is current, since the
    // kept picture holds the whole scene and not one layer.
    for (int i = 0; i < int(d.layers.size()); ++i)
        if (showsLiveImageOnLayer(i, false))
            return false;
    // A gesture draws its previews into the layers' picture.
    const CanvasInputService& input = d.canvasInput();
    if (pointerDown || penStrokeActive || drawingActive || !drawing.points().empty() ||
        lookTargetDragging ||
        (cameraTool(d.tools()) && cameraTool(d.tools())->drag() != CameraTool::Drag::None) ||
        input.canvasDragActive || gesturePointSet(input.gestureStartPoint) ||
        !input.polyfills().fillPoints.empty() || input.multiStrokeSession.figureId != -1 ||
        input.tweenDrag.tweenGuideShown)
        return false;
    // The line, circle, shape and pen tools preview into the layer; the bone
    // tool draws the figure it rigs as it rigs it.
    const int tool = d.tools().activeTool;
    // These tools refuse the picture for as long as they are selected, with or without a gesture.
    // The pen below refuses it only while its path holds nodes.
    if (tool == ToolId::Line || tool == ToolId::Circle || tool == ToolId::Shape ||
        tool == ToolId::Bind)
        return false;
    return !(tool == ToolId::Pen && penTool(d.tools()) && !penTool(d.tools())->nodes.isEmpty());
}

// With no composite wanted for this frame and layer there is nothing to wait for. Otherwise the
// composite must be shown, valid and built for exactly this frame and layer; one made for the
// frame before does not count.
bool Viewer::onionCompositeComplete(int frame) const {
    const int current = hub->currentLayer;
    return !onionCompositeWanted(frame, current) ||
           (onionCompositeShown && onionCacheValid && onionCacheFrame == frame &&
            onionCacheLayer == current);
}

// Folds the view, display and selection state a paint reads into one number. Edits to the scene's
// content are not in it: they arrive through keptPictureHears, and planKeptPaint finds the changed
// figures by comparing their boxes.
std::uint64_t Viewer::keptPictureKey(int frame) const {
    const Hub& d = *hub;
    std::uint64_t h = HashCombine::kSeed;
    for (const int value :
         {frame, d.playback().playhead, d.playback().currentKey, d.currentLayer, width(), height(),
          frameView.sceneWidth, frameView.sceneHeight, hiddenFigureId, int(d.layers.size())})
        HashCombine::add(h, value);
    // The pixel ratio stands beside the widget's size because the size alone does not settle the
    // pixel count: 800 by 600 at ratio 2 has four times the pixels it has at ratio 1. The values
    // enter unrounded, so the slightest zoom or turn makes a new key.
    for (const double value :
         {renderer.renderDevicePixelRatio(), frameView.zoom, frameView.effectiveZoom,
          frameView.viewRotation, frameView.cameraZoom, frameView.cameraRotation})
        HashCombine::add(h, value);
    for (const QPointF point :
         {frameView.viewCenter, viewOffset, frameView.targetOrigin, frameView.cameraOffset})
        addPoint(h, point);
    const DisplayService& display = d.display();
    // The low-quality device enters as present or absent, not by its address, so replacing it with
    // another one does not by itself change the key.
    for (const bool flag :
         {renderer.canvasTargets.lowQualityCanvasDevice != nullptr, display.highQuality,
          display.showSceneFx, frameView.fxPreviewShown, frameRenderer.translucentFigures,
          dimOtherLayers, display.showPrevOnions, display.showNextOnions})
        HashCombine::add(h, flag);
    for (const int value : {display.prevOnionCount, display.nextOnionCount, display.onionSourceMode,
                            display.onionColorMode})
        HashCombine::add(h, value);
    for (int i = 0; i < int(d.layers.size()); ++i)
        HashCombine::add(h, d.layerCommands().getLayerVisible(i));
    // The edit tool outlines the selected segment in the figure's own picture.
    const std::vector<int>& selected = d.selection().selectedFigureIds;
    const bool outlined = d.tools().activeTool == ToolId::Edit && handlesShownFor(d) &&
                          !selected.empty() && d.selection().selectedSegment >= 0;
    // Without an outline both values are -1, so choosing another segment under a different tool
    // leaves the key alone. The outlined test also guarantees that the list is not empty before
    // front() is read.
    HashCombine::add(h, outlined ? selected.front() : -1);
    HashCombine::add(h, outlined ? d.selection().selectedSegment : -1);
    return h;
}

// Returns one record per figure of the current layer, in the order getFiguresAt gives them. An
// empty list is a real answer, for a hidden or invalid layer; nullopt means that some figure
// cannot be judged by its record. The view transform is applied to the painter and not taken back
// here.
std::optional<std::vector<KeptPicture::FigureBox>> Viewer::currentLayerBoxes(QPainter& target,
                                                                             int frame) {
    std::vector<KeptPicture::FigureBox> boxes;
    const int current = hub->currentLayer;
    if (!hub->isValidLayer(current) || !hub->layerCommands().getLayerVisible(current))
        return boxes;
    renderer.applyViewTransform(target, false);
    const double ratio = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    // The scale comes after the painter's transform, so it works on finished logical positions: at
    // ratio 2 a point that lands on (10, 20) becomes device pixel (20, 40). The boxes must be in
    // device pixels to be compared with the framebuffer's size.
    const QTransform toDevice = target.transform() * QTransform::fromScale(ratio, ratio);
    // The figures' content keys read the layer being drawn.
    const int savedLayer = frameView.drawnLayer;
    // Borrowed for the loop; both ways out, the early nullopt included, have to put the saved
    // layer back.
    frameView.drawnLayer = current;
    std::vector<Figure> figures = hub->frames().getFiguresAt(frame, current);
    for (Figure& figure : figures) {
        if (keyCannotSee(figure)) {
            frameView.drawnLayer = savedLayer;
            return std::nullopt;
        }
        const QRect box =
            toDevice.mapRect(frameRenderer.figureBounds(figure, false)).toAlignedRect();
        std::uint64_t drawn = HashCombine::kSeed;
        QString content;
        FxResultKeyParts::addFigure(
            drawn, content,
            frameRenderer.figurePass.figureCacheKey(figure, QRect(), false, false, 1.0, false),
            figure);
        // The record holds a single number per figure, so the text part of the key is folded in as
        // its hash.
        HashCombine::add(drawn, std::uint64_t(qHash(content)));
        // The margin grows the box on all sides: a box at (10, 20) of 30 by 40 is recorded at (7,
        // 17) as 36 by 46.
        boxes.push_back(
            {figure.id, box.adjusted(-boxMargin, -boxMargin, boxMargin, boxMargin), drawn});
    }
    frameView.drawnLayer = savedLayer;
    return boxes;
}

// Picks the cheapest paint that still gives the right picture. Each early return hands back the
// plan in its default mode, the whole paint, so a doubtful case costs time and not correctness.
// Tests that need only flags and the key run before the figures are gathered.
Viewer::KeptPaintPlan Viewer::planKeptPaint(QPainter& target, int frame, bool sceneEffects) {
    KeptPaintPlan plan;
    if (!keptPictureAllowed(sceneEffects))
        return plan;
    // Set before the usability test, so a plan that falls back to a whole paint still carries the
    // key under which keepPicture can store the result.
    plan.key = keptPictureKey(frame);
    // A composite still being filled is drawn by a whole paint.
    if (!keptPicture.usable(*plan.key) || !onionCompositeComplete(frame))
        return plan;
    std::optional<std::vector<KeptPicture::FigureBox>> boxes = currentLayerBoxes(target, frame);
    if (!boxes)
        return plan;
    const std::optional<QRect> box = editRedrawBox(keptPicture.boxes(), *boxes);
    QSize size;
    sceneFramebuffer(size);
    // Only the part of the box on the framebuffer counts towards the share. At 1000 by 800 the
    // limit is 400,000 pixels, so an area of 800 by 500 still passes and 800 by 501 does not.
    const QRect area = box ? box->intersected(QRect(QPoint(0, 0), size)) : QRect();
    // An edit no figure's record shows changed something else.
    if (!box || (box->isEmpty() && keptPicture.edited()) ||
        double(area.width()) * area.height() > largestEditShare * size.width() * size.height())
        return plan;
    plan.mode = box->isEmpty() ? KeptPaintMode::Overlays : KeptPaintMode::EditBox;
    plan.box = area;
    plan.boxes = std::move(*boxes);
    return plan;
}

// Sorts a scene change into two strengths: some make the picture worthless and drop it, others
// only mark it edited, so that planKeptPaint may still repaint just the box of the figures that
// differ.
void Viewer::keptPictureHears(const SceneChange& change) {
    constexpr int whole =
        SceneChange::SceneSize | SceneChange::RenderTargets | SceneChange::FxCards;
    constexpr int edited = SceneChange::InkMeshes | SceneChange::Stamps | SceneChange::FillMesh |
                           SceneChange::SegmentInk | SceneChange::InkMoved |
                           SceneChange::LayerFrames | SceneChange::KeyContent;
    if (change.parts & whole)
        keptPicture.drop();
    if (change.parts & edited)
        keptPicture.sceneEdited();
    // A negative layer drops the picture whatever its frame. Otherwise the range counts with both
    // ends: a picture of frame 12 is touched by a change to frames 10 to 12 and untouched by 13 to
    // 20. On the picture's own layer it is marked edited, since the figure boxes cover that layer;
    // on another it is dropped.
    if (change.parts & SceneChange::OnionSkins) {
        const int frame = keptPicture.frame();
        if (change.layer < 0)
            keptPicture.drop();
        else if (frame >= change.firstFrame && frame <= change.lastFrame)
            change.layer == keptPicture.layer() ? keptPicture.sceneEdited() : keptPicture.drop();
    }
}

// Returns the framebuffer the scene is drawn in and writes its size in real pixels to the
// argument. The low-quality target brings its own size; otherwise the widget's size is scaled and
// rounded, so 333 at ratio 1.5 gives 499.5 and becomes 500.
GLuint Viewer::sceneFramebuffer(QSize& size) const {
    if (renderer.canvasTargets.lowQualityCanvasDevice &&
        renderer.canvasTargets.lowQualityCanvasFbo) {
        size = renderer.canvasTargets.lowQualityCanvasFbo->size();
        return renderer.canvasTargets.lowQualityCanvasFbo->handle();
    }
    const double ratio = devicePixelRatioF();
    size = QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    return defaultFramebufferObject();
}

// Copies the finished scene into the kept target and then records what it shows. An empty
// rectangle in the last argument means the whole picture; otherwise only that part is refreshed
// and the rest of the target is relied on as it was.
void Viewer::keepPicture(QPainter& target, std::uint64_t key, int frame,
                         std::vector<KeptPicture::FigureBox> boxes, const QRect& only) {
    renderer.endNativePaintingIfActive(target);
    QSize size;
    const GLuint scene = sceneFramebuffer(size);
    // Flushes what the painter still holds back, so the blit below reads a scene with all of its
    // drawing in it.
    target.beginNativePainting();
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    // The scissor test would also cut a blit, so it is off for the copy and comes back afterwards
    // only if it was on.
    const GLboolean scissor = gl->glIsEnabled(GL_SCISSOR_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
    // Sample for sample: overlays drawn over the copy blend as over the scene.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, scene);
    // GL_SAMPLES answers for the framebuffer bound at the time, so the scene has to be bound
    // first.
    GLint samples = 0;
    gl->glGetIntegerv(GL_SAMPLES, &samples);
    // Taken before targetFor, which may return a different target; comparing the two tells whether
    // the old picture is still there to be patched.
    QOpenGLFramebufferObject* before = keptPicture.target();
    if (QOpenGLFramebufferObject* kept = keptPicture.targetFor(size, int(samples))) {
        // A new target takes all of the picture.
        const QRect r = kept == before && !only.isEmpty()
                            ? only.intersected(QRect(QPoint(0, 0), size))
                            : QRect(QPoint(0, 0), size);
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, scene);
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept->handle());
        blitInPlace(*gl, r, size.height());
    }
    // GL_FRAMEBUFFER sets both the read and the draw binding, which the blit had pointed at two
    // different framebuffers.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, scene);
    if (scissor)
        gl->glEnable(GL_SCISSOR_TEST);
    target.endNativePainting();
    keptPicture.keep(key, hub->currentLayer, frame, std::move(boxes));
}

// Copies the kept picture back over the scene, leaving out the given box so that its figures can
// be painted anew. An empty box brings back everything, and without a kept target nothing is
// touched.
void Viewer::restoreKeptPicture(QPainter& target, const QRect& except) {
    QOpenGLFramebufferObject* kept = keptPicture.target();
    if (!kept)
        return;
    renderer.endNativePaintingIfActive(target);
    QSize size;
    const GLuint scene = sceneFramebuffer(size);
    const QRect all(QPoint(0, 0), size);
    // The picture around the box, as four bands.
    std::vector<QRect> parts;
    if (except.isEmpty()) {
        parts.push_back(all);
    } else {
        // QRect's bottom() and right() are the last row and column inside, hence the + 1 and - 1.
        // On 100 by 80, a box at (20, 10) of 30 by 40 gives rows 0 to 9 above, 50 to 79 below, and
        // beside it columns 0 to 19 and 50 to 99. A box at an edge leaves an empty band, skipped
        // below.
        parts = {QRect(0, 0, size.width(), except.top()),
                 QRect(0, except.bottom() + 1, size.width(), size.height() - except.bottom() - 1),
                 QRect(0, except.top(), except.left(), except.height()),
                 QRect(except.right() + 1, except.top(), size.width() - except.right() - 1,
                       except.height())};
    }
    target.beginNativePainting();
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    const GLboolean scissor = gl->glIsEnabled(GL_SCISSOR_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, kept->handle());
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene);
    for (const QRect& part : parts) {
        const QRect r = part.intersected(all);
        if (r.isEmpty())
            continue;
        blitInPlace(*gl, r, size.height());
    }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, scene);
    if (scissor)
        gl->glEnable(GL_SCISSOR_TEST);
    target.endNativePainting();
}

// Answers true only when it is certain: a box redraw is under way, the record at this index
// belongs to this figure, and its box misses the area. A mismatched id or an index past the list
// gives false.
bool Viewer::outsideEditRedraw(const Figure& figure, std::size_t index) const {
    return !editRedrawArea.isEmpty() && index < editRedrawBoxes.size() &&
           editRedrawBoxes[index].id == figure.id &&
           !editRedrawBoxes[index].box.intersects(editRedrawArea);
}

// Runs the figure pass with handlesOnlyFigure set around the call; the flag is shared state and
// has to be cleared again before the next ordinary figure. Handles are collected only for the
// current layer, and not during playback or export.
void Viewer::drawFigureHandles(QPainter& painter, Figure& figure, int layerIndex) {
    const bool collect = hub && layerIndex == hub->currentLayer && !frameView.playingSnapshot &&
                         !frameView.exportRendering;
    frameRenderer.handlesOnlyFigure = true;
    frameRenderer.figurePass.drawFigure(painter, figure, false, collect, false, false, -1);
    frameRenderer.handlesOnlyFigure = false;
}
