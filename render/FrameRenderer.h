#pragma once

#include "render/CanvasHandleLists.h"
#include "render/ClipOutlines.h"
#include "render/ClipSegments.h"
#include "render/FigurePass.h"
#include "render/GenerativeSceneFx.h"
#include "render/LayerFxComposite.h"
#include "render/LayerWalk.h"

#include <QColor>
#include <QHash>
#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <vector>

class CanvasDrawing;
class CanvasRenderer;
class Figure;
class Group;
class Hub;
class Image;
class ImageGroup;
class QPainter;
struct DrawingStroke;
struct FrameView;
struct InkMeshCacheEntry;
struct InkStrokeMesh;
struct Segment;
struct SegmentStrokeContext;
struct SegmentShape;
struct SegmentStrokePlacement;
struct WobbleKey;
enum class SegmentHandleKind;

// Draws the scene's pieces into the painter's target: the figures through
// their pass, a figure's text and fill, a segment's strokes and a figure's
// brushed limbs, and how far a figure paints, through the GL renderer where the painter
// takes GL, else through the painter. It reads the scene from the hub and
// places everything by the frame view; it knows no widget, so a frame can be
// drawn where no canvas is.
class FrameRenderer {
public:
    // The hub is read through its owner's pointer to it, which may change.
    // The layer composites ask the canvas for the results it keeps.
    FrameRenderer(CanvasRenderer& renderer, FrameView& view, Hub* const& hub,
                  CanvasDrawing& canvas);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Each figure, whole or one segment, through its preparation and passes.
    FigurePass figurePass;

    // The figure being drawn collects its handles and draws nothing.
    bool handlesOnlyFigure = false;

    // ---- Handles ---------------------------------------------------------------------------

    // What the walk collects for the overlays to draw and the pointer to hit.
    CanvasHandleLists handleLists;
    // The selected figures as the frame's drawing began; the first is the one
    // whose handles are offered.
    std::vector<int> selectionSnapshot;
    // Adds a segment's joint, anchor and bend handles and its frame counter
    // label to the handle lists. `shape` is the segment as drawn (through the
    // warp when one is active); `frameCount` is the number of images or clip
    // frames the label counts (0: no label). The caller has already ruled out
    // playing, tint passes and figures that collect no handles. True when the
    // handles of the selected figure were collected.
    bool collectSegmentHandles(const Figure& figure, const Segment& segment,
                               const SegmentShape& shape, SegmentHandleKind kind, bool handlesShown,
                               int frameCount);

    // ---- Image segments ------------------------------------------------------------------

    // The picture an image group shows at the drawn frame, stretched from
    // joint to joint; collects the segment's handles when asked.
    void drawImageSegment(QPainter& painter, const Figure& figure, const Segment& segment,
                          bool useOffscreenLists, bool collect);

    // ---- Polyfills -------------------------------------------------------------------------

    // The polyfill at that index of the figure, or with preview the polygon
    // the fill tool is building; records the fill tool's markers.
    void drawPolyfills(QPainter& painter, Figure& figure, bool tintPass, int index, bool preview);

    // ---- Clip warps -------------------------------------------------------------------------

    // The warp back at its defaults, its warped-path caches emptied.
    void resetGroupWarp();
    // How much the warps in force scale what they bend.
    double groupWarpScale() const;
    bool quickWarpFills() const;
    // Playing or dragging: warped paths take coarser steps.
    bool coarseWarpSteps() const;
    // Installs the warp that bends the segment's clip along its spine; false
    // (the warp reset) for a segment without a spine or a degenerate clip axis.
    bool setupSpineWarp(const Figure& figure, const Segment& segment, const Group& clip);
    // Bends the clip through the skin mesh of the segment's posed bones;
    // false, the warp reset, for the rig edit target or bones at rest. Given
    // the content's figures, the warp also takes the mesh they are bent by.
    bool setupSkinWarp(const Figure& figure, const Segment& segment, const Group& clip,
                       const std::vector<Figure>* content = nullptr);
    // Polyfill paths through the current warp, by figure and polyfill id;
    // emptied with every warp reset.
    QHash<std::int64_t, QPainterPath> warpedPolyfillPathCache;

    // ---- Figure bounds --------------------------------------------------------------------

    // Everything the figure paints, in scene coordinates; at least the 1 x 1
    // square at its position.
    QRectF figureBounds(const Figure& figure, bool useOffscreenLists) const;
    // The placed picture of an image segment; null when it shows none.
    QRectF imageSegmentBounds(const Figure& figure, const Segment& segment,
                              bool useOffscreenLists) const;
    // The image an image segment shows at the drawn frame; null for none.
    Image* imageSegmentImage(const Figure& figure, const Segment& segment,
                             bool useOffscreenLists) const;
    // Image lists of an offscreen render, in place of the project's.
    std::vector<Image>* offscreenImages = nullptr;
    const std::vector<ImageGroup>* offscreenImageGroups = nullptr;
    // The clips of an offscreen render, in place of the project's.
    const std::vector<Group>* offscreenClips = nullptr;

    // ---- Text and fills ---------------------------------------------------------------------

    void drawFigureText(QPainter& painter, const Figure& figure, double effectiveScale,
                        bool tintPass);
    void drawFigureFill(QPainter& painter, const Figure& figure);
    // Figures drawn translucent ("dim_fills"): fill alpha capped, no highlight.
    bool translucentFigures = false;
    // The colour an onion pass tints figures in, unless they keep their own.
    QColor onionTint{60, 60, 60, 255};
    bool onionKeepsColours = false;

    // ---- Strokes and limbs ------------------------------------------------------------------

    // A figure without drawings whose own brush paints its limbs.
    static bool figureIsEmptyDrawing(const Figure& figure);
    bool usesGpuInk(const Figure& figure, int brushIndex) const;
    void drawSegmentStrokes(QPainter& painter, Figure& figure, Segment& segment,
                            const SegmentStrokeContext& context);
    // The segment's cached GPU meshes, validated or rebuilt; never null.
    InkMeshCacheEntry* segmentInkMeshes(const Figure& figure, const Segment& segment,
                                        const std::vector<DrawingStroke>& strokes,
                                        const WobbleKey* wobble,
                                        const SegmentStrokePlacement& placement,
                                        const SegmentStrokeContext& context);
    // The figure's plain limbs painted with its brush (outlined in the outline
    // pass); onlySegmentId -1 for all of them.
    void drawBrushedLimbs(QPainter& painter, Figure& figure, const QColor& colour, bool outlinePass,
                          int onlySegmentId);
    // The stamp brush's dabs along the plain limbs: per limb when some limb
    // takes its own colour, else one layout for the figure.
    void drawStampedLimbs(QPainter& painter, Figure& figure, const QColor& colour,
                          int onlySegmentId, int shownFrame);
    // Draws a mesh's dabs with the brush's tip images: the painter route of
    // the stamp renderer. Dabs are expanded into quads first.
    static void paintStampMesh(QPainter& painter, const InkStrokeMesh& mesh, int brushIndex);
    // The stamp brush of the dabs drawn together so far; -1 for none.
    int stampBatchBrush = -1;

private:
    CanvasRenderer& renderer;
    const FrameView& frameView;
    Hub* const& hub;

public:
    // ---- Clip segments and their outlines ---------------------------------------------------

    ClipSegments clipSegments;
    ClipOutlines clipOutlines;

    // ---- Layer composites and particle effects ----------------------------------------------

    LayerFxComposite layerFx;
    GenerativeSceneFxPass generativeFx;

    // ---- The frame's layers -----------------------------------------------------------------

    LayerWalk layerWalk;
};
