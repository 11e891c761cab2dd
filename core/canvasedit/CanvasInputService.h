#pragma once

#include "core/HubService.h"
#include "core/canvasedit/BucketFill.h"
#include "core/canvasedit/CanvasMenus.h"
#include "core/canvasedit/EraseStep.h"
#include "core/canvasedit/PolyfillEditor.h"
#include "core/canvasedit/SculptStroke.h"
#include "core/canvasedit/StrokeReplaceTarget.h"
#include "core/canvasedit/TemporaryRootDrag.h"
#include "core/canvasedit/TweenDrag.h"
#include "geometry/UtilitiesDrags.h"

#include <QDateTime>

struct DrawnStroke;
struct ToolPointerEvent;

// Canvas gestures: presses and drags of the tools, strokes, erasing,
// sculpting and the overlays they show; polyfills, bucket fills and context
// menus through helpers of their own.
class CanvasInputService : public HubService {
    Q_OBJECT

public:
    explicit CanvasInputService(Hub& hub);
    void clearSceneState() override;
    ~CanvasInputService() override;

    // The fill tool's polyfill corners and the selected polyfill's properties.
    PolyfillEditor& polyfills() { return m_polyfills; }
    const PolyfillEditor& polyfills() const { return m_polyfills; }
    // The canvas's context menu and the runner of every context menu.
    CanvasMenus& menus() { return m_menus; }
    // The bucket tool's fills.
    BucketFill& bucket() { return m_bucket; }

    void clearDrawingStrokeEditAnchor();
    // Fits the box to the active stroke of the one selected figure with the
    // edit tool, else clears it; without force a box already on that stroke
    // keeps the geometry a drag gave it.
    void updateDrawingStrokeEditAnchor(bool force);
    // The edit tool's press on the selected drawing figure's strokes: a
    // double-click toggles a corner, Alt inserts an anchor or splits a
    // handle pair, a plain press grabs a point; false when nothing is hit.
    bool pressStrokeEditTarget(QPointF point, bool altOnly, bool doubleClick);
    // Keeps the strokes of the target's segment, as the figure with that id
    // holds them on the current key, for a piece drag to reshape from; empty
    // for an incomplete target or a figure the key lacks.
    void captureStrokeDragSnapshot(const Figure& figure, const DrawingStrokeEditTarget& target);
    void dragStrokeEditTarget(QPointF point);
    // The box's press: a handle within reach, else its outline away from
    // other strokes and stroke points; false leaves the press to picking.
    bool pressStrokeBox(QPointF point);
    void dragStrokeBoxHandle(QPointF point, bool shiftOnly);
    // Rewrites the box's stroke from its copy at the press.
    void applyStrokeBoxTransform(Figure& figure, Segment& segment);
    void finishStrokeBoxDrag();
    // Make sharp (0), make smooth (1) or break handles (2) at the selected
    // stroke point, one undo step.
    void topBarEditAnchorCommand(int command);
    bool endMultiStrokeBuildSession();
    // Draw Connected: ends an open multi-stroke build, else asks for one.
    void topBarDrawTogetherClicked();
    // What the status bar says while a multi-stroke build is open; empty otherwise.
    QString multiStrokeStatusText() const;

    // ---- Canvas input: the least forms the canvas drives -------------------------------------
    // Left gestures of the tools that are not brush tools: the tool object
    // when it takes them, else figure selection.
    bool canvasMousePress(QPointF point, bool ctrlOnly, bool altOnly, bool shiftOnly,
                          bool ctrlShift, bool ctrlAlt, bool altShift, bool ctrlAltShift, bool,
                          bool doubleClick);
    // The pick of a press on the current key (or across layers): the figure,
    // segment or clip under the point becomes the selection and the drag's
    // grab, empty canvas deselects and starts a rubber band. False leaves a
    // Control or Shift press on empty canvas to the lasso.
    bool pickPress(const ToolPointerEvent& event);
    void canvasMouseMove(QPointF point, bool shiftOnly, bool ctrlOnly, bool altShift,
                         bool ctrlAltShift, bool);
    void canvasMouseRelease(QPointF point, bool ctrlOnly, bool ctrlAlt, bool ctrlShift, bool);
    void endPointerGesture();
    // A rotating drag turns a figure about its temporary root: the figure is
    // rooted there until the release roots it back with its own segment ids,
    // so that figures hanging on it keep their places. False when the figure
    // has no usable temporary root or hangs on another figure (which clears it).
    bool applyTemporaryRoot(int figureId);
    void restoreTemporaryRoot(int figureId);
    void restoreTemporaryRoots();
    // An Alt click of the drawing, bucket, blob or pen tool choosing the
    // drawing later strokes join; false when the click is not one.
    bool toolAltClickDrawTarget(QPointF point, bool alt, bool control, bool shift);
    // A finished pen path: a new figure, or a stroke of the add-strokes
    // session's figure; one undo step either way.
    void addPenStroke(DrawingStroke stroke);
    // The right drag moves the figure under the press, as one undo step.
    void canvasRightPress(QPointF point);
    void canvasRightDrag(QPointF point, bool shiftOnly);
    void canvasRightRelease(QPointF point);
    // The join and attach modes' clicks of the move and IK tools: the first
    // picks a figure by its origin, the second joins or attaches it.
    bool pressTwoClickMode(QPointF point);
    // Asks whether to merge two figures for good; tests answer instead.
    using JoinQuestionRunner = std::function<bool()>;
    void setJoinQuestionRunner(JoinQuestionRunner runner);
    // Ctrl lasso: the enclosed figures become the selection; Shift lasso adds them.
    void lassoSelect(const std::vector<QPointF>& points, bool shiftLasso);
    // The figures whose origin lies inside the rubber band become the selection.
    void rubberBandSelect(const QRectF& band);

    // ---- What the canvas overlays show -----------------------------------------------------
    // The transform box's four corners, and its nine handles (corners, side
    // middles from the top, rotation knob); empty while the box is off.
    std::vector<QPointF> strokeBoxCorners() const;
    std::vector<QPointF> strokeBoxHandles() const;
    // Refuses brush strokes (with a message) where they cannot go.
    bool canBeginStroke(int tool, bool ctrlOnly);
    // Open an eraser or sculpt (and width) stroke; refused on an in-between,
    // and the eraser while a morph is being recorded.
    void startEraserStroke();
    void startSculptStroke();
    void eraseToPoint(QPointF point, double pressure);
    // One eraser step at the point in the current eraser mode; true when a
    // figure changed. Steps closer than 4 units to the last one wait.
    bool eraseStep(QPointF point, double pressure);
    void eraseStraightLine(QPointF start, QPointF end, double pressure);
    void finishEraseStroke(QPointF point, double pressure);
    // Shift without Alt smooths, whatever the sculpt mode.
    void sculptDrawingStrokes(QPointF point, double pressure,
                              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void finishSculptStroke();
    void pickStrokeTarget(QPointF point);
    // The nearest point of a drawing stroke of the shown key within the radius.
    bool findDrawingStrokeAt(QPointF point, double squaredRadius, QPointF* found);
    // Ctrl-click: the stroke under the point becomes the replace target; the
    // same stroke again, or none, clears it.
    void pickStrokeReplaceTarget(QPointF point);
    // Puts the strokes (scene space) in place of the target stroke, one undo
    // step; false when the target is not on the current key.
    bool replaceTargetStroke(const StrokeReplaceTarget& target, std::vector<DrawingStroke> strokes);
    void addStrokesToFigureAt(QPointF point);
    // A released brush stroke: a short one is a click (Ctrl picks the stroke
    // to replace, Alt the figure to add to), a longer one is simplified and
    // fitted at the tool's precision and committed.
    void finishDrawnStroke(DrawnStroke stroke);
    // Finished brush strokes: each adds one figure (or one stroke to the
    // figure being built) as one undo step.
    void commitBlobStroke(const std::vector<QPointF>& points, const std::vector<double>& pressures);
    void commitPolylineStroke(const std::vector<QPointF>& points,
                              const std::vector<double>& pressures, const QString& strokeId,
                              int figureId, int frame, bool closed);
    // Pressures empty when the tool leaves pen pressure off.
    void commitFittedStroke(const std::vector<FittedCubic>& cubics,
                            const std::vector<double>& pressures, bool closed);
    // The brush size of the current tool in scene units.
    double activeToolSize() const;
    std::pair<double, double> strokeTargetScale() const;
    // The part of the nearest drawing stroke within the radius of the point
    // that a width edit there would change, and the stroke point nearest to
    // it; false when no stroke is that close.
    bool sculptWidthPreview(QPointF point, double radius, std::vector<QPointF>& polyline,
                            QPointF& nearest) const;
    // A double-click on a segment of a selected figure turns that figure back
    // to rotation 0 in every selected key; true when a key changed.
    bool resetPickedSegmentRotation();
    // After a left press: a double-click the press took ends its gesture at
    // once when it made an edit of its own (a bone curve or a segment
    // straightened, a rotation reset, a branch selected, a rig target set).
    // The rig's marks are read on every press: they last one press.
    bool endsOnDoubleClick(bool taken, bool doubleClick);
    // The edit tool's selection mode from the top bar (2 selects segments only).
    void topBarEditSelectionModeChanged(int index);
    // Line and circle segments take the style of the segment they grow from.
    void topBarSegmentInheritChanged(bool value);
    // Shape outlines grow with the shape's size.
    void topBarShapeRelativeThicknessChanged(bool value);

    StrokeTransformBox strokeBox;
    MultiStrokeBuildSession multiStrokeSession;
    StrokeReplaceTarget replaceTarget;
    DrawingStrokeEditTarget drawingStrokeEditTarget;
    // The strokes of the grabbed piece's segment when its drag began, the
    // pair of handles moving apart, and whether the drag moved it.
    std::vector<DrawingStroke> strokeDragSnapshot;
    bool editHandlesBroken = false;
    bool editTargetMoved = false;
    QPointF editPressPoint{-1.0, -1.0};
    // The selected drawing stroke: segment id and stroke index, -1 for none.
    int activeDrawingStrokeSegment = -1;
    int activeDrawingStrokeIndex = -1;

    // Drawing: the live preview of the stroke being drawn, and the drawings
    // of drawn segments taken when a drag of them began.
    InkMesh inkStrokePreview;
    InkPlacementCapture inkPlacementCapture;
    // Canvas gestures: a bone or segment drag bypasses the in-between cache.
    bool canvasDragActive = false;
    bool canvasGestureActive = false;
    // The move tool's drag of the selection, from its press to its release.
    SelectionDrag selectionDrag;
    // The left gesture's press and current points: the rubber band and the
    // line, circle and shape previews; (-1, -1) when unset.
    QPointF gestureStartPoint{-1.0, -1.0};
    QPointF gestureEndPoint{-1.0, -1.0};
    // The pointer went more than half a unit from the press: the line,
    // circle and shape tools make something only then.
    bool pointerDragged = false;
    // The press was refused (no key to edit): its moves and release are ignored.
    bool pressIgnored = false;
    // The press grabbed the selected segment's bend dot or ellipse handle:
    // the drag bends it or sets its ratio.
    bool bendHandleDrag = false;
    bool ratioHandleDrag = false;
    // The tween tool's drag, from the press that picks a figure to the release.
    TweenDrag tweenDrag;
    // The segment under the last press on a figure (-1 for none); double
    // clicks act on it.
    int pickedSegmentId = -1;
    // Smooths the eraser's path; on while the eraser's stabilization is above 0.
    StringStabilizer eraserStabilizer;
    EraserStrokeState eraserStroke;
    SculptStrokeState sculptStroke;
    // Canvas input: the right drag in progress and the open erase or sculpt gesture.
    bool rightDragActive = false;
    int rightDragFigureId = -1;
    QPointF gestureLastPoint;
    bool gestureHasPoint = false;
    bool strokeGestureChanged = false;
    JoinQuestionRunner joinQuestionRunner;
    // The figure each two-click mode's first click picked; -1 before it.
    int joinFirstFigureId = -1;
    int attachFirstFigureId = -1;
    // The last move step carried out: steps closer in time and place are dropped.
    qint64 lastMoveTime = 0;
    QPointF lastMovePoint{-1.0, -1.0};
    qint64 (*moveClock)() = &QDateTime::currentMSecsSinceEpoch;
    // Figures rooted at their temporary root for the drag in progress, by id.
    std::map<int, TemporaryRootDrag> tempRootedFigures;

private:
    PolyfillEditor m_polyfills;
    CanvasMenus m_menus;
    BucketFill m_bucket;
    void commitDrawnStroke(DrawnStroke stroke);
    void openStrokeGesture();
    // The width tool's step on the key: the figure it changed, or none.
    Figure* widthStep(Frame& key, QPointF point);

public:
    // ---- New scene and scene reset -----------------------------------------------------------
    void clearDrawingStrokeEditTarget();
    void clearInkPlacementSources();

    // Before a drag moves anything: keep the selected figures' bent drawings
    // as they are, so ink maps from them until the drag ends.
    void captureInkPlacementSources();
    void realignDrawingSegments(Figure& figure);
    // The edit, IK or move press makes a stroke of the figure the active one:
    // the given one, else the one under the point.
    void updateActiveDrawingStroke(const Figure* figure, QPointF point, int strokeIndex,
                                   int segmentId);

    const std::vector<DrawingStroke>* capturedInkStrokes(int figureId, int segmentId) const;
    const std::pair<QPointF, QPointF>* capturedInkAnchors(int figureId, int segmentId) const;
    const QPointF* capturedInkSpineAnchor(int figureId, int segmentId) const;
    const double* capturedInkStartParameter(int figureId, int segmentId) const;

    // The canvas's floating buttons: the add-strokes session on the selected
    // drawing segment, and live dynamics.
    bool canBeginMultiStrokeBuildSession() const;
    bool beginMultiStrokeBuildSession();
};
