/*
 * Sets up and tears down the canvas widget and decides which of its caches a change makes stale.
 * Edits arrive as SceneChange notices whose part flags select what to drop, and one repaint is
 * requested at the end; resizes, preview switches and playhead moves drop their caches through the
 * same functions. Invalidating mostly means resetting flags and emptying stores, which later
 * paints fill again. The floating buttons are laid out here too, from the state of the hub's
 * services.
 */
#include "canvas/Viewer.h"

#include "brushes/DrawBrushOverlay.h"
#include "canvas/ViewerCanvasView.h"
#include "core/Director.h"
#include "core/SceneNotices.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "physics/PhysicsService.h"
#include "render/ClearedPictureJobs.h"
#include "render/FrameExport.h"
#include "render/ParticleGLState.h"
#include "stopmotion/StopMotionViewportOverlay.h"
#include "stopmotion/paths/MotionPathViewport.h"

#include <QOpenGLContext>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSurfaceFormat>

#include <algorithm>

namespace {

constexpr int settleMs = 150;

const char* const purpleButtonStyle =
    "QPushButton {  background-color: rgba(72, 44, 98, 235);  color: #ffffff;  border: 1px solid "
    "rgba(168, 108, 228, 255);  border-radius: 6px;  padding: 6px 16px;  font-weight: "
    "bold;}QPushButton:hover { background-color: rgba(108, 68, 148, 245); }QPushButton:pressed "
    "{ background-color: rgba(52, 32, 72, 245); }";
const char* const tealButtonStyle =
    "QPushButton {  background-color: rgba(0, 92, 108, 235);  color: #ffffff;  border: 1px solid "
    "rgba(0, 220, 220, 255);  border-radius: 6px;  padding: 6px 16px;  font-weight: "
    "bold;}QPushButton:hover { background-color: rgba(0, 124, 144, 245); }QPushButton:pressed { "
    "background-color: rgba(0, 64, 80, 245); }";

// The button belongs to its parent and starts hidden; updateFloatingButtons() shows and places it.
// It takes no focus, so a click leaves the keyboard with the canvas and shortcuts such as Esc keep
// working.
QPushButton* makeFloatingButton(QWidget* parent, const QString& caption, const QString& toolTip,
                                const QString& accessibleName, const char* style) {
    auto* button = new QPushButton(caption, parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    button->setAccessibleName(accessibleName);
    button->setStyleSheet(QString::fromLatin1(style));
    button->hide();
    return button;
}

} // namespace

Viewer::Viewer(QWidget* parent, Qt::WindowFlags flags)
    : QOpenGLWidget(parent, flags)
    , hub(Director::instance()) {
    // QOpenGLWidget takes its format when it first creates its context, so this has to happen
    // before the widget is shown.
    setFormat(CanvasTargets::surfaceFormat());
    setMinimumSize(600, 350);
    setAcceptDrops(true);

    grabGesture(Qt::PinchGesture);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Without the two tracking switches Qt reports pen and mouse moves only while a button is
    // held, and the canvas would not see hovering.
    setAttribute(Qt::WA_TabletTracking);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Animation canvas"));
    setAccessibleDescription(tr("Main drawing canvas. Use the toolbar, menus, and keyboard "
                                "shortcuts to edit the current frame."));
    // No member keeps this object: it lives as a direct child, and the destructor looks it up
    // there.
    new ViewerCanvasView(*this);

    // A picture whose background cleared on a worker shows from the next paint;
    // onion skins and clip caches drawn without it are redrawn.
    connect(&ClearedPictureJobs::shared(), &ClearedPictureJobs::cleared, this,
            [this](qint64 pixmapKey, const QImage& picture) {
                bool adopted = false;
                for (Image& image : hub->images) {
                    // An image whose pixmap changed since the job began has another cache key, so
                    // a late result passes it by. The loop goes on after a match because images
                    // sharing one pixmap share its key, and each needs the picture.
                    if (image.clearImage && image.clearedPixmap.isNull() &&
                        image.pixmap.cacheKey() == pixmapKey) {
                        image.adoptClearedPicture(picture);
                        adopted = true;
                    }
                }
                if (!adopted)
                    return;
                invalidateOnionSkins();
                hub->clearGroupCache();
                hub->redrawCanvasAndTimeline();
            });

    // Edits say what they changed; the canvas drops just those caches.
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                // Comes first: the onion branch below may skip invalidateOnionSkins(), and with it
                // the drop of the kept picture, on the ground that the kept picture already knows
                // of the change.
                keptPictureHears(change);
                if ((change.parts & SceneChange::SceneSize) && hub) {
                    // frameView holds its own copy of the scene size, brought up to date before
                    // the targets and caches made for the old size go.
                    frameView.sceneWidth = hub->sceneWidth;
                    frameView.sceneHeight = hub->sceneHeight;
                    resetSceneImage();
                }
                dropLayerRenders(change);
                // Three outcomes, cheapest first: the backdrop alone goes when no composite exists
                // or the change lies outside it; one side is drawn again when
                // redoOnionCompositeOf() can manage that; otherwise everything is invalidated.
                if (change.parts & SceneChange::OnionSkins) {
                    // Without a composite there is nothing to drop but the
                    // backdrop, and the kept picture has heard what it needs.
                    if (onionCacheFrame < 0 || onionCompositeOutside(change))
                        clipBackdropValid = false;
                    else if (!redoOnionCompositeOf(change))
                        invalidateOnionSkins();
                }
                if (change.parts & SceneChange::InkMeshes) {
                    invalidateInkMeshes(change.figureId);
                    // A negative figure id stands for all figures, so the whole store is emptied
                    // instead of one figure's entries. The stamp cache below follows the same
                    // rule.
                    if (change.figureId < 0)
                        renderer.figureFx.figureFxResults.clear();
                    else
                        renderer.figureFx.figureFxResults.dropFigure(change.figureId);
                }
                if (change.parts & SceneChange::Stamps) {
                    if (change.figureId < 0)
                        renderer.clearStampCache();
                    else
                        renderer.invalidateStampCache(change.figureId);
                }
                // A moved figure keeps its meshes, which are shifted by the offset instead of
                // being built again. The figure is looked up only in the current layer's current
                // key; when it is not there, nothing is shifted.
                if ((change.parts & SceneChange::InkMoved) && hub) {
                    const Frame* key =
                        keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
                    if (const Figure* figure = key ? key->findFigure(change.figureId) : nullptr)
                        renderer.offsetInkMeshes(change.figureId, change.offset, *figure);
                }
                if (change.parts & SceneChange::FillMesh)
                    renderer.invalidateFillMesh(change.figureId);
                if (change.parts & SceneChange::ToolPreviews)
                    dropToolPreviews();
                // Narrower than InkMeshes above: one segment's mesh goes and the figure's other
                // meshes stay.
                if (change.parts & SceneChange::SegmentInk)
                    renderer.invalidateInkMesh(change.figureId, change.segmentId);
                if (change.parts & SceneChange::BrushCursor)
                    updateBrushCursor();
                if (change.parts & SceneChange::FloatingButtons)
                    updateFloatingButtons();
                // The clip outlines kept for hit tests were read from the frames.
                if (change.parts & (SceneChange::LayerFrames | SceneChange::KeyContent))
                    clearFigurePathCache();
                if (change.parts & SceneChange::RenderTargets)
                    rebuildRenderTargets();
                // The composites follow the current layer on their own, from
                // the other layers' pictures; the backdrop is drawn again.
                if (change.parts & SceneChange::CurrentLayer) {
                    clipBackdropValid = false;
                    dropCurrentLayerRender();
                }
                // The timelines' notices are theirs alone.
                if (change.parts & (SceneChange::OnionSkins | SceneChange::InkMeshes |
                                    SceneChange::Picture | SceneChange::CurrentLayer))
                    update();
            });

    settleTimer.setSingleShot(true);
    settleTimer.setInterval(settleMs);
    connect(&settleTimer, &QTimer::timeout, this, &Viewer::onViewSettled);
    onionScratchIdleTimer.setSingleShot(true);
    onionScratchIdleTimer.setInterval(FrameExport::offscreenTargetIdleMs);
    connect(&onionScratchIdleTimer, &QTimer::timeout, this, &Viewer::releaseOnionScratchTargets);

    brushOverlay = new DrawBrushOverlay(this);
    brushOverlay->hide();
    stopMotionOverlay = new StopMotionViewportOverlay(this);
    motionPathViewport = new MotionPathViewport(this);

    addStrokesButton = makeFloatingButton(
        this, tr("Add Strokes"), tr("Add strokes to selected segment (Alt/Option+click a drawing)"),
        tr("Add strokes to segment"), purpleButtonStyle);
    finishButton =
        makeFloatingButton(this, tr("Finish"), tr("Stop adding strokes to this figure (Esc)"),
                           tr("Finish combining strokes"), purpleButtonStyle);
    endLiveDynamicsButton = makeFloatingButton(this, tr("End Live Dynamics"),
                                               tr("Turn off live dynamics preview (Esc)"),
                                               tr("End live dynamics preview"), tealButtonStyle);
    connect(addStrokesButton, &QPushButton::clicked, this,
            [this] { hub->canvasInput().beginMultiStrokeBuildSession(); });
    connect(finishButton, &QPushButton::clicked, this,
            [this] { hub->canvasInput().endMultiStrokeBuildSession(); });
    connect(endLiveDynamicsButton, &QPushButton::clicked, this,
            [this] { hub->physics().setLiveDynamics(false); });
    connect(&hub->asDirector(), &Director::multiStrokeBuildSessionChanged, this,
            &Viewer::updateFloatingButtons);
    updateFloatingButtons();
    // Registered under this canvas, the key by which the destructor removes it again. The frame is
    // asked for at each hit test, so the outlines tested are those of the frame shown at that
    // moment.
    Utilities::instance().setClipHitTest(
        this, [this](const Figure& figure, Segment& segment, QPointF point) {
            return frameRenderer.clipOutlines.clipSegmentContainsPoint(figure, segment, point,
                                                                       shownFrame());
        });
}

Viewer::~Viewer() {
    // Nobody asks a half-destroyed canvas.
    delete findChild<ViewerCanvasView*>(QString(), Qt::FindDirectChildrenOnly);
    // The registered test captures this canvas, so it has to go before the members it reads are
    // destroyed.
    Utilities::instance().clearClipHitTest(this);
    // GL objects die with the context current; without a valid context the
    // wrappers are only deleted.
    if (context() && context()->isValid()) {
        // The base class destroys the context only after this body and the members are gone.
        // Cutting its signals first keeps a handler from running on what is left of the canvas.
        disconnect(context(), nullptr, this, nullptr);
        makeCurrent();
        releaseGLResources();
        doneCurrent();
    }
}

// Works in two passes, because the left edge of the centred row depends on the total width of the
// visible buttons. The arrays run in parallel: index i means the same button in all of them.
void Viewer::updateFloatingButtons() {
    // Only the real canvas lays out its buttons; a stand-in has none.
    if (!finishButton)
        return;
    const bool sessionActive = hub->canvasInput().multiStrokeSession.figureId != -1;
    const std::array<std::pair<QPushButton*, bool>, 3> buttons{{
        {addStrokesButton, hub->canvasInput().canBeginMultiStrokeBuildSession()},
        {finishButton, sessionActive},
        {endLiveDynamicsButton, hub->physics().liveDynamicsOn},
    }};
    const std::array<int, 3> minimumWidths{100, 80, 140};
    std::array<QSize, 3> sizes;
    int rowWidth = 0;
    int visible = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* button = buttons[i].first;
        button->setVisible(buttons[i].second);
        if (!buttons[i].second)
            continue;
        button->adjustSize();
        const QSize hint = button->sizeHint();
        // The style's size hint counts unless it falls below the minimum: a Finish button hinting
        // 70 by 24 becomes 80 by 30.
        sizes[i] = QSize(std::max(hint.width(), minimumWidths[i]), std::max(hint.height(), 30));
        rowWidth += sizes[i].width() + (visible > 0 ? 8 : 0);
        ++visible;
    }
    if (visible == 0)
        return;
    // With Add Strokes 120 wide and Finish 80 wide, the row takes 120 + 8 + 80 = 208; on a canvas
    // 800 wide it starts at 296, and Finish follows at 296 + 120 + 8 = 424. A row wider than the
    // canvas would start at a negative x and is put at 0 instead.
    int x = (width() - rowWidth) / 2;
    if (x < 1)
        x = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i].second)
            continue;
        buttons[i].first->setGeometry(x, 10, sizes[i].width(), sizes[i].height());
        // The brush overlay is a sibling covering the whole canvas; raising the button keeps it on
        // top.
        buttons[i].first->raise();
        x += sizes[i].width() + 8;
    }
}

void Viewer::resizeEvent(QResizeEvent* event) {
    // Cleared before the base handler, which can call resizeGL() from inside, so that the old fit
    // is already void there.
    viewFitted = false;
    QOpenGLWidget::resizeEvent(event);
    if (brushOverlay)
        brushOverlay->setGeometry(0, 0, width(), height());
    updateFloatingButtons();
    clearRenderCaches();
    invalidateOnionSkins();
    clipBackdropValid = false;
}

// Ink meshes are not touched here; they have their own invalidation in invalidateInkMeshes().
void Viewer::clearRenderCaches() {
    keptPicture.drop();
    renderer.clearStampCache();
    frameRenderer.figurePass.renderCache.clear();
    renderer.figureFx.figureFxResults.clear();
}

// Asks for no repaint: callers that want the result on screen follow with update().
void Viewer::invalidateOnionSkins() {
    // Whatever asks for the onion skins again may have changed the frame itself.
    keptPicture.drop();
    frameRenderer.onionKeepsColours = false;
    // A composite may be built over several paints. Starting the counters again keeps a half-built
    // one from being continued with outdated pictures.
    onionProgress = 0;
    onionCursor = 0;
    onionCacheValid = false;
    onionHasFront = false;
    // A narrower redo left over from one layer's change would keep the composite on the other
    // side, which is now stale as well.
    onionRedo = OnionRedo::Both;
    // Only the frame number is voided. The framebuffers stay for the next render, so no GL context
    // has to be current here.
    for (LayerRender& kept : layerRenders)
        kept.frame = -1;
    // -1 is what the change handler reads as "no composite exists".
    onionCacheFrame = -1;
    onionCacheLayer = -1;
    onionCacheFrameOnly = false;
    // The backdrop shows the scene around the edited clip: it goes with every
    // change that could alter a frame.
    clipBackdropValid = false;
}

void Viewer::markViewUnsettled() {
    viewSettled = false;
    // Starting a running timer begins its wait again, so a run of moves settles once: moves at 0,
    // 100 and 200 ms let onViewSettled() run at about 350 ms.
    settleTimer.start(settleMs);
    invalidateOnionSkins();
}

void Viewer::markViewSettled() {
    viewSettled = true;
    // A wait begun by markViewUnsettled() would otherwise still end in onViewSettled() after the
    // view has been declared at rest.
    settleTimer.stop();
    invalidateOnionSkins();
}

void Viewer::clearFigurePathCache() {
    frameRenderer.clipOutlines.cache.clear();
}

bool Viewer::showsEffects() const {
    return frameView.fxPreviewShown || frameView.previewFrameShown;
}

// While frameView.viewPainting is set the targets stay, since a paint may be drawing into them;
// the caches and the fit are reset in either case.
void Viewer::resetSceneImage() {
    // The canvas targets the new scene needs come back when it first draws
    // with them.
    if (!frameView.viewPainting)
        withContextCurrent([this] { releaseCanvasTargets(); });
    clearRenderCaches();
    viewFitted = false;
    update();
}

// This switch and the two after it change how frames look, so a composite drawn under the old
// setting cannot be shown any more.
void Viewer::showPreviewFrame(bool show) {
    frameView.previewFrameShown = show;
    invalidateOnionSkins();
    update();
}

void Viewer::showFxPreview(bool show) {
    frameView.fxPreviewShown = show;
    invalidateOnionSkins();
    update();
}

void Viewer::showCameraPreview(bool show) {
    frameView.cameraPreviewShown = show;
    invalidateOnionSkins();
    update();
}

void Viewer::invalidateInkMeshes(int figureId) {
    // The kept picture is told of the edit, not dropped as in invalidateOnionSkins(), because a
    // paint may still reuse it around the edited figures' box. A negative id can arrive here from
    // the change handler and is passed on as it is.
    keptPicture.sceneEdited();
    renderer.invalidateInkMeshes(figureId);
}
