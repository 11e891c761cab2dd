#pragma once

#include "brushes/StampDabs.h"
#include "render/CanvasDrawing.h"
#include "render/CanvasHandleLists.h"
#include "render/CanvasRenderer.h"
#include "render/ClipMaskState.h"
#include "render/EffectPrograms.h"
#include "render/EffectTargets.h"
#include "render/FigureFxResultCache.h"
#include "render/FrameRenderer.h"
#include "render/FrameSurface.h"
#include "render/GroupWarp.h"
#include "render/InkBufferCache.h"
#include "render/InkMeshCache.h"
#include "render/KeptPicture.h"
#include "render/PainterTargets.h"
#include "render/PixmapTextureCache.h"
#include "render/RenderTargets.h"
#include "render/StampLayoutCache.h"
#include "strokes/Drawing.h"
#include "tools/ToolCanvas.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QMap>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QTimer>
#include <QTransform>
#include <QVector2D>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Hub;
class DrawBrushOverlay;
class Figure;
class Frame;
class Group;
class Image;
class ImageGroup;
class MotionPathViewport;
class QGestureEvent;
class QPointingDevice;
class QLabel;
class QPainter;
class QPushButton;
struct PenSample;
class TemporaryToolHost;
class Tool;
struct ToolPointerEvent;
class StopMotionViewportOverlay;
struct DrawingStroke;
struct LayerFxResolved;
class QOpenGLTexture;
struct ResolvedSceneState;
struct SceneChange;
struct SceneFx;
struct Segment;
struct SegmentStrokePlacement;
struct StrokeBrushSettings;
struct WobbleKey;

// The canvas. The Director drives it through the virtual services below,
// which a headless test can replace. Its OpenGL side (targets, programs, the
// painter bridge and the GPU renderers) is defined under render/.
class Viewer : public QOpenGLWidget, public CanvasDrawing, public ToolCanvas {
    Q_OBJECT

public:
    using GroupWarpData = ::GroupWarpData;
    using FramebufferPtr = std::unique_ptr<QOpenGLFramebufferObject>;
    using ProgramPtr = std::unique_ptr<QOpenGLShaderProgram>;

    explicit Viewer(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Viewer() override;

    // ---- Services the Director calls ---------------------------------------------------

    // Lays out the floating Add Strokes, Finish and End Live Dynamics buttons.
    virtual void updateFloatingButtons();
    // Drops the cached onion-skin composite and the clip-edit backdrop.
    virtual void invalidateOnionSkins();
    // A run of playhead moves: the layers are drawn directly until the view
    // has been still for 150 ms. No repaint.
    virtual void markViewUnsettled();
    // The playhead came to rest: the onion skins are rendered on the next paint.
    virtual void markViewSettled();
    // Empties the cache of clip outlines used for hit testing.
    virtual void clearFigurePathCache();
    // True while the effects preview or the preview frame is shown.
    virtual bool showsEffects() const;
    // The high-quality switch changed: releases the clip, coverage and offscreen
    // targets and rebuilds the canvas targets at the new ratio; nothing without
    // a context.
    virtual void rebuildRenderTargets();
    // A blank scene-size export image, the render caches emptied, a new fit on
    // the next paint.
    virtual void resetSceneImage();
    // Drops the cached ink meshes of a figure (whole-figure and per-segment).
    virtual void invalidateInkMeshes(int figureId);
    // Empties the cached figure renders and stamp layouts.
    void clearRenderCaches();
    void invalidateClipBackdrop() { clipBackdropValid = false; }

    // ---- View (scene pixels centred on the origin; widget pixels from the top-left) -----

    // Widget to scene; q is the widget position with viewOffset subtracted.
    QPointF mapToCanvas(const QPointF& q) const;
    // Scene to widget.
    QPointF screenToScenePoint(const QPointF& s) const;
    double canvasToViewLength(double length) const;
    double viewToCanvasLength(double length) const;
    // The camera framing applies (camera preview or preview frame shown).
    bool cameraFramingInForce() const override { return frameView.cameraFramingInForce(); }
    void panBy(const QPointF& delta);
    void setViewRotation(double degrees, const QPointF& pivot, bool finalize);
    void rotateViewBy(double delta);
    void updateViewCenter();
    void fitToViewport();
    // The one place zoom is stored: kept within the navigable range.
    void setZoom(double value);

    // ---- Camera framing ------------------------------------------------------------------

    void setCameraScaleValue(double scale);
    bool showsLiveImageOnLayer(int layer, bool onionPass) const;

    // ---- Painting ------------------------------------------------------------------------

    void drawFrame(int frame, QPainter& painter, bool onionPass, int layer);
    bool renderOnionSkins(QPainter& painter, int frame, int layer, bool renderEmptyLayers,
                          int budget);
    bool renderLayerFrameToScratch(int frame, int layer, bool onionPass);

    // ---- Clip warps, figure bounds and clip hit tests ------------------------------------

    // The frame a paint shows: the displayed frame while playing, holding the
    // live view or on an in-between, else the playhead.
    int shownFrame() const;

    void drawClipEditBackdrop(QPainter& painter);
    void drawCameraPanel(QPainter& painter);
    void drawFrameCounterLabels(QPainter& painter);
    // Editing decorations over the drawn frame, kept a constant size on screen.
    void drawHandles(QPainter& painter);
    void drawCharacterPartHandles(QPainter& painter);
    // The active character's other parts: those before the active part, or after it.
    void drawCharacterParts(QPainter& painter, bool afterActivePart);
    void drawRigOverlay(QPainter& painter);
    void drawCurvedChains(QPainter& painter);
    void drawMotionCountdown(QPainter& painter);
    void drawMotionHoldIndicator(QPainter& painter);
    void finishMainTarget(QPainter& widgetPainter);

    // ---- Layer composites, through render's effect passes --------------------------------

    // ---- What the renderer's passes ask of the canvas (canvas/ViewerCanvasDrawing.cpp) ----

    std::optional<FigureFxResultKey> figureFxResultKey(QPainter& painter, Figure& figure) override;
    std::optional<FigureFxResultKey> keptLayerResultKey(QPainter& painter, int frame,
                                                        int layerIndex,
                                                        const LayerFxResolved& state,
                                                        QRect& reach) override;

    // ---- OpenGL start-up -----------------------------------------------------------------

    // A paint without a usable context draws nothing and shows why in the
    // canvas instead; the message goes when a context is made after all.
    void showOpenGLMissing();
    // Sizes the canvas targets for the widget and the high-quality setting,
    // making only the low-quality canvas, and builds the programs still
    // missing; context current.
    void initGL() override;
    // The onion scratch targets go after an idle while once the composites
    // are complete.
    void releaseOnionScratchTargets();
    // Runs work with the canvas's context current and leaves the context as it
    // found it; nothing without a valid context.
    void withContextCurrent(const std::function<void()>& work);
    // The canvas targets and the pictures kept in them.
    void releaseCanvasTargets();

    // ---- Painter-to-GL bridge --------------------------------------------------------------

    // Where painters draw is the renderer's (render/PainterTargets.h).
    bool canUseGL(QPainter& painter) const { return renderer.painterTargets().canUseGL(painter); }
    // Composites a premultiplied texture over the painter's current target.
    void drawTexture(QPainter& painter, GLuint texture, float alpha) {
        renderer.painterTargets().drawTexture(painter, texture, alpha);
    }

    // ---- Owner, scene size and display switches ------------------------------------------

    // The hub whose scene the canvas shows; its high-quality switch drives the targets.
    Hub* hub = nullptr;
    // Layers other than the current one drawn faded ("dim").
    bool dimOtherLayers = false;

    // ---- Paint bookkeeping ---------------------------------------------------------------

    bool viewFitted = false;
    bool viewSettled = true;
    QTimer settleTimer;
    bool onionFollowUpQueued = false;

    // ---- View state ----------------------------------------------------------------------

    // The scene's size and where the frame drawn lands; the renderer places
    // its drawing by it.
    FrameView frameView;
    double fitZoom = 1.0;
    QPointF viewOffset;
    int viewportWidth = 0;
    int viewportHeight = 0;

    // ---- Camera framing, camera panel and clip-edit backdrop ------------------------------

    double cameraScaleValue = 1.0;
    QRectF cameraPanelRect, cameraZoomKnobRect, cameraRotationKnobRect;
    QRect cameraZoomIconRect, cameraRotationIconRect, resetCameraButtonRect;
    bool resetCameraHovered = false;
    QPixmap zoomIcon, rotateIcon, resetCameraIcon;
    QPixmap clipBackdropPixmap;
    QSize clipBackdropSize;
    bool clipBackdropValid = false;
    bool nestedFrameDraw = false;
    int hiddenFigureId = -1;

    // ---- Frame and figure drawing -----------------------------------------------------------

    bool drawnFramePlaying = false;

    // ---- Pointer input (mouse, pen, touch) ---------------------------------------------------

    // Mouse handlers route to the view, the camera controls, the brush-stroke
    // input or the Director's canvas editing.
    void cancelPointerInteraction();
    void beginLocationPick();
    void cancelLocationPick();
    void resetGestureState();
    bool pinchGesture(QGestureEvent* event);
    // One step of a two-finger pinch, as the gesture reports it.
    struct PinchStep {
        bool finished = false;
        std::optional<double> scaleFactor; // set when the spread changed
        std::optional<double> turn;        // degrees since the last step, when it turned
        QPointF globalCentre;
    };
    void applyPinch(const PinchStep& step);
    static Qt::KeyboardModifiers modifierFlagForKey(int key);
    // Zoom, times the camera zoom while the camera framing is in force.
    double zoomProduct() const override;

    // What the tools ask of the canvas.
    Drawing& liveStroke() override { return drawing; }
    void showLiveStroke(const QString& id, int figureId) override;
    void endLiveStroke() override;
    void showLiveLasso() override;
    int liveStrokeFrame() const override {
        return frameView.drawnFrame + frameView.drawnFrameOffset;
    }
    void refreshBrushCursor() override { updateBrushCursor(); }
    void refresh() override { update(); }
    void panView(const QPointF& widgetDelta) override;
    CameraControl cameraControlAt(QPointF widgetPoint) const override;
    double cameraPanelCentre() const override { return viewportWidth * 0.5; }
    CameraFraming shownCameraFraming() const override;
    // The registry object of the current tool; the canvas hands it the pointer.
    Tool* currentTool() const;
    // A pointer event for the current tool at a scene point, with the keys last seen.
    ToolPointerEvent toolEvent(QPointF scenePos, double pressure, quint64 timestamp,
                               bool pen) const;

    // Brush cursor and the Ctrl+Alt eyedropper.
    void updateBrushCursor();
    void deferredBrushCursorUpdate();
    bool eyedropperModifiersActive(Qt::KeyboardModifiers modifiers) const;
    void updateEyedropperCursor();
    bool pickColorWithModifiers(QPoint widgetPos, Qt::KeyboardModifiers modifiers);

    // Pen: tablet events and the native pen router end in handlePenEvent.
    bool handlePenEvent(QEvent::Type type, QPointF localPos, QPointF globalPos, double pressure,
                        Qt::MouseButton button, Qt::MouseButtons buttons,
                        Qt::KeyboardModifiers modifiers, const QPointingDevice* device,
                        quint64 timestamp);
    void handlePenSample(const PenSample& sample, Qt::KeyboardModifiers modifiers);
    void nativePenLeft();

    // Held-key tool switches of the main window; null until the window sets it.
    TemporaryToolHost* temporaryTools = nullptr;

    bool pointerDown = false;
    bool penStrokeActive = false;
    bool penPanActive = false;
    Qt::KeyboardModifiers lastModifiers;
    bool twoFingerTouch = false;
    bool touchPanStarted = false;
    QPointF lastTouchCentroid;
    bool suppressNextRelease = false;
    bool swallowNextLeftPress = false;
    bool eyedropperActive = false;
    bool eyedropperCursorShown = false;
    QPointF lastCanvasPos{200, 200};
    QPointF pressCanvasPos;
    QPointF pressGlobalPos;
    QPoint lastWidgetPos;
    double pointerPressure = 1.0;
    double rightDragDistance = 0.0;
    bool rightDragged = false;
    bool locationPickActive = false;
    QCursor locationPickSavedCursor;
    // Pen.
    bool penBarrelDown = false;
    bool penSecondButtonDown = false;
    bool nativePenActive = false;
    bool brushHoverValid = false;
    QElapsedTimer penRepaintThrottle;
    // Brush cursor.
    bool blankCursorSet = false;
    QCursor cursorBeforeBrush;
    bool overrideCursorSet = false;
    QElapsedTimer cursorThrottle;
    bool cursorUpdateDeferred = false;
    // The stroke being drawn, as its tool shows it.
    Drawing drawing;
    bool drawingActive = false;
    // The stroke is the lasso a press on empty canvas began.
    bool lassoShown = false;
    QString strokeId;
    int strokeFigureId = -1;
    // The live stroke's preview mesh, rebuilt when its key changes.
    InkMesh previewMesh;
    std::uint64_t previewMeshKey = 0;
    qint64 previewMeshTime = 0;
    // The fill of the shape being dragged out or of the live stroke's loop.
    InkMesh previewFillMesh;
    std::uint64_t previewFillKey = 0;
    qint64 previewFillTime = 0;
    // The dabs of the stamp stroke being drawn.
    InkStrokeMesh liveStampMesh;
    // The eye-look pad is being dragged.
    bool lookTargetDragging = false;
    // Drops the tool previews built for the gesture (live stroke meshes,
    // preview ink and fill), so the next paint builds them again.
    void dropToolPreviews();
    // The previews of the gesture in progress, after the layers.
    void drawToolPreviews(QPainter& painter);

    // ---- Kept picture (canvas/ViewerKeptPicture.cpp) ----------------------------------------

    // How a paint draws the scene: whole, as the kept picture with only the
    // overlays drawn again, or as the kept picture with the edited figures'
    // box drawn again.
    enum class KeptPaintMode { Whole, Overlays, EditBox };
    struct KeptPaintPlan {
        KeptPaintMode mode = KeptPaintMode::Whole;
        // What the paint depends on; none when it draws what no key can see.
        std::optional<std::uint64_t> key;
        QRect box;
        std::vector<KeptPicture::FigureBox> boxes;
    };
    KeptPicture keptPicture;
    // How the last paint drew the scene.
    KeptPaintMode keptPaintMode = KeptPaintMode::Whole;
    // This paint drew something the key cannot see: no picture is kept of it.
    bool keptPictureRefused = false;
    // The current layer's figures collect their handles without drawing.
    bool handlesOnlyPass = false;
    // During an edit repaint the current layer's figures outside the area
    // (device pixels) only collect their handles; their boxes in drawing order.
    QRect editRedrawArea;
    std::vector<KeptPicture::FigureBox> editRedrawBoxes;

    KeptPaintPlan planKeptPaint(QPainter& target, int frame, bool sceneEffects);
    // Whether the paint's scene is one a key can stand for.
    bool keptPictureAllowed(bool sceneEffects) const;
    // The onion composite shows complete, as a whole paint leaves it.
    bool onionCompositeComplete(int frame) const;
    std::uint64_t keptPictureKey(int frame) const;
    // The current layer's figures at the frame with their device boxes; none
    // when one of them draws what the key cannot see.
    std::optional<std::vector<KeptPicture::FigureBox>> currentLayerBoxes(QPainter& target,
                                                                         int frame);
    // Masks, effects, clips and skin deformations depend on more than the
    // figure's own record and the notices about it.
    static bool keyCannotSee(const Figure& figure);
    void keptPictureHears(const SceneChange& change);
    // Copies the paint's target into the kept picture, all of it or, where
    // the rest is kept already, only that box.
    void keepPicture(QPainter& target, std::uint64_t key, int frame,
                     std::vector<KeptPicture::FigureBox> boxes, const QRect& only = QRect());
    // Blits the kept picture onto the paint's target: all of it, or all but the box.
    void restoreKeptPicture(QPainter& target, const QRect& except);
    // The framebuffer the paint's scene is drawn into, with its size in device pixels.
    GLuint sceneFramebuffer(QSize& size) const;
    // The figure's handles, collected as its drawing collects them, without drawing it.
    void drawFigureHandles(QPainter& painter, Figure& figure, int layerIndex);
    bool outsideEditRedraw(const Figure& figure, std::size_t index) const;

    // ---- Onion skins -------------------------------------------------------------------------

    bool onionCacheValid = false;
    int onionCacheFrame = -1;
    int onionCacheLayer = -1;
    bool onionCacheFrameOnly = false;
    // The current layer's frames the composite shows, as they stood when it began.
    std::vector<int> onionCacheTargets;
    int onionProgress = 0;
    int onionCursor = 0;
    bool onionHasFront = false;
    // Which composites the render under way draws again: a change in one
    // other layer leaves the composite on the other side of the current one.
    enum class OnionRedo { Both, Below, Above };
    OnionRedo onionRedo = OnionRedo::Both;
    // Each other layer's picture at the composite's frame, as its render
    // left it: a switch of the current layer or an edit in one layer renders
    // again only the layers whose pictures it changed.
    struct LayerRender {
        FramebufferPtr target;
        int frame = -1;
        bool frameOnly = false;
        int layerCount = 0;
        // The current layer it was drawn with, where clips, masks or effects
        // may read it; -1 when nothing does.
        int readsCurrent = -1;
    };
    std::vector<LayerRender> layerRenders;
    double onionRenderMs = 1e9;
    // The framebuffer the painter of a scratch render draws into.
    QOpenGLFramebufferObject* paintTargetFbo = nullptr;
    // Whether this paint shows the onion composite under the current layer.
    bool onionCompositeShown = false;

    // ---- Renderer state --------------------------------------------------------------------

    bool drawingCharacterParts = false;

    // ---- Owned children ----------------------------------------------------------------------

    DrawBrushOverlay* brushOverlay = nullptr;
    StopMotionViewportOverlay* stopMotionOverlay = nullptr;
    MotionPathViewport* motionPathViewport = nullptr;
    QPushButton* finishButton = nullptr;
    QPushButton* addStrokesButton = nullptr;
    QPushButton* endLiveDynamicsButton = nullptr;
    // Covers the canvas while it has no usable GL context; made on first need.
    QLabel* openGLMissingMessage = nullptr;

    // ---- Render targets (device pixels; figure targets padded on every side) -------------

    // Restarted by every onion render; runs out after an idle while.
    QTimer onionScratchIdleTimer;

    // ---- The OpenGL renderer ------------------------------------------------------------

    // The context the frames are drawn in: the widget's, or an offscreen
    // one of its own while the canvas has no window.
    FrameSurface frameSurface{*this};
    CanvasRenderer renderer{frameSurface, frameView, hub, *this};
    // The scene's pieces drawn through the renderer.
    FrameRenderer frameRenderer{renderer, frameView, hub, *this};
    // Exports, thumbnails and the small pictures, through the canvas's renderers.

    // Where the drawing stands in the clips it draws (see ClipDrawContext):
    // the renderer's.
    ClipDrawContext& clipDrawing() { return renderer.groupPasses.clipContext; }
    const ClipDrawContext& clipDrawing() const { return renderer.groupPasses.clipContext; }

signals:
    void locationPicked(QPointF canvasPos);
    void auraSegmentPickFinished();
    void clipWindowPickFinished();
    void clipWindowPicked(int segmentId);

public slots:
    // Schedules a repaint and refreshes the brush cursor.
    void update();
    void actualSize(bool ignore = false);
    void fitViewer(bool ignore = false);
    void zoomIn(bool ignore = false);
    void zoomOut(bool ignore = false);
    void rotateViewLeft(bool ignore = false);
    void rotateViewRight(bool ignore = false);
    void resetViewRotation(bool ignore = false);
    void showPreviewFrame(bool show);
    void showFxPreview(bool show);
    void showCameraPreview(bool show);
    void onViewSettled();
    void continueOnionRender();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Mouse steps.
    bool editingGuardStops(bool middle) const;
    // The current tool when it works on the view (camera, pan), else null.
    Tool* viewTool() const;
    void setResetCameraHovered(bool hovered);
    void deliverPenMouse(QEvent::Type type, QPointF localPos, QPointF globalPos,
                         Qt::MouseButton button, Qt::MouseButtons buttons,
                         Qt::KeyboardModifiers modifiers, const QPointingDevice* device);
    // The GL objects go with the context; called with it current.
    void releaseGLResources();
    // Whether a paint of the canvas composites other layers or onion skins.
    bool onionCompositeWanted(int frame, int layer) const;
    // The current layer's frames the onion skins of `frame` show, in drawing order.
    std::vector<int> onionTargetFrames(int frame, int layer) const;
    // Whether a change of some frames' pictures leaves every picture in the
    // onion composite as it is.
    bool onionCompositeOutside(const SceneChange& change) const;
    // A change of another layer at the composite's frame: draws again only the
    // composite that layer lies in. False when the whole composite goes.
    bool redoOnionCompositeOf(const SceneChange& change);
    // Paint steps.
    // The scene under the overlays: onion composite, background, generative
    // effects and layers.
    void paintScene(QPainter& target, QPainter& widgetPainter, int frame,
                    const ResolvedSceneState& scene, const std::vector<const SceneFx*>& generative,
                    std::vector<const SceneFx*>& afterPostPass,
                    const std::function<void(GLbitfield)>& clearToBackground);
    void paintLayers(QPainter& target, int frame);
    // Brings the onion composite paintLayers shows up to date, before a paint
    // draws anything on the widget; whether its renders drew into the
    // widget's own target, which then wants clearing again.
    bool prepareOnionComposite(QPainter& target, int frame);
    void paintOverlays(QPainter& target, int frame);
    void paintClipBackdrop(QPainter& target);
    void paintOutsideCamera(QPainter& target);
    void paintStateBorders(QPainter& target);
    void paintClipBreadcrumb(QPainter& target);
    void readCameraFraming(int frame);
    // The live-view adjustment of the fits.
    void fitLiveViewImage();
    // Renders onion slot n of one side; whether it counted as rendered.
    bool renderOnionFrame(bool previous, int slot, int frame, int layer, bool drawingsMode,
                          bool keepColours, double layerOpacity);
    // Draws the scratch texture, or another picture, into a target framebuffer.
    void compositeScratchInto(QOpenGLFramebufferObject* target, double alpha,
                              QOpenGLFramebufferObject* picture = nullptr);
    // Another layer's picture at the frame, as kept or rendered now (counted
    // in `rendered`); null when it cannot be rendered.
    QOpenGLFramebufferObject* otherLayerRender(int frame, int layer, bool frameOnly, int& rendered);
    bool layerRenderKept(int frame, int layer, bool frameOnly) const;
    // Forgets the layer renders the change may have altered: those of its
    // frames, or those holding its figure.
    void dropLayerRenders(const SceneChange& change);
    // The current layer is edited with no notice naming it: its picture is
    // rendered again once it is another layer.
    void dropCurrentLayerRender();
};
