// What a gesture will create, shown before it is committed: the pen tool's
// path, the live stroke (GPU mesh, else QPainter), the lasso and the
// stabiliser string.
#include "canvas/draw/ToolPreviews.h"

#include "canvas/Viewer.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/InkStrokeMeshes.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "render/SegmentStrokes.h"

#include "brushes/BrushIdKinds.h"
#include "core/Hub.h"
#include "geometry/ShapeOutline.h"
#include "geometry/StrokePolylines.h"
#include "model/Figure.h"
#include "model/HashCombine.h"
#include "strokes/LivePreviewMesh.h"
#include "tools/PenTool.h"

#include <QDateTime>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace {

// A preview mesh younger than this is kept even when its key changed.
constexpr qint64 previewRebuildMs = 15;
// Passed to the renderer as the owner of the preview meshes drawn here; the argument after it
// tells them apart, 0 for the stroke and 1 for the fill.
constexpr std::uint64_t previewOwnerKey = 0x50524556494557ull;

// The live stroke's mesh between rebuilds. One stroke is drawn at a time, so
// one cache a thread serves every canvas.
LiveStrokeMeshCache& liveStrokeMeshCache() {
    // Created on the first call in each thread. A clear, as in Viewer::dropToolPreviews, therefore
    // reaches only the cache of the thread that makes it.
    thread_local LiveStrokeMeshCache cache;
    return cache;
}

// The stroke being drawn as it will show once committed. The draw tool meshes
// it as a stroke, kept between updates while the ink is opaque; translucent
// ink is meshed as its silhouette, which covers each point once, so that its
// joins and crossings are no darker than the rest. A stroke mesh without
// triangles falls back to the quick ribbon.
InkMesh liveStrokeMesh(bool asStroke, const std::vector<QPointF>& points,
                       const std::vector<double>& pressures, const LiveStrokeStyle& style,
                       const LiveDrawSettings& settings, double scale, const QString& strokeId) {
    const bool translucent = style.color.alpha() < 255;
    // An empty pressure list is how callers say that pressure is off.
    const bool usePressure = !pressures.empty();
    // Tools other than the draw tool return here, without the cache and without the ribbon as a
    // second try. An empty mesh is possible, and drawToolPreviews then paints plain segments
    // instead.
    if (!asStroke)
        return translucent ? buildLiveBrushSilhouetteMesh(points, pressures, style.thickness,
                                                          settings.brush, usePressure, scale)
                           : buildLiveRibbonMesh(points, pressures, style.thickness, settings.brush,
                                                 usePressure, scale);
    // Only opaque ink goes through the cache; a translucent stroke is meshed from all its points
    // on each call.
    InkMesh mesh =
        translucent
            ? buildLivePreviewStrokeMesh(points, pressures, style, settings, scale, true, strokeId)
            : liveStrokeMeshCache().update(points, pressures, style, settings, scale, strokeId);
    if (mesh.isEmpty())
        mesh = buildLiveRibbonMesh(points, pressures, style.thickness, settings.brush, usePressure,
                                   scale);
    return mesh;
}

// The pen tool's unfinished path with its nodes, the rubber band toward the
// pointer, the end nodes' handles and, once it closes, a ring round the first
// node; sizes are kept on screen.
void drawPenPath(QPainter& painter, const PenTool& pen, const ToolColorSlot& slot, double scale) {
    // Only the control points and end of each piece are read. The path is right only while each
    // piece starts where the one before it ended, and the first at the first node.
    const std::vector<ThickCubic> shown = pen.displayPath();
    QPainterPath path(pen.firstNodePosition());
    for (const ThickCubic& piece : shown)
        path.cubicTo(piece.cp1, piece.cp2, piece.p3);
    // The fill needs at least three nodes, and it is painted before the outline so that the
    // outline lies on top.
    if (pen.closing && pen.nodes.size() > 2 && pen.previewPoints().second) {
        path.closeSubpath();
        if (slot.filled)
            painter.fillPath(path, slot.fill.paint.toBrush(path.boundingRect()));
    }
    // The band opens a subpath of its own, after the fill was painted, so it is stroked with the
    // path but never filled.
    if (pen.extendsPath()) {
        const ThickCubic band = pen.rubberBandPiece();
        path.moveTo(band.p0);
        path.cubicTo(band.cp1, band.cp2, band.p3);
    }
    // Path and band become one outline that is filled in a single call, so a translucent colour is
    // not laid twice where pieces meet. A width below 1 is raised to 1.
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(slot.thickness, 1.0));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.fillPath(stroker.createStroke(path), slot.color);

    // Keeps the divisions below finite when the scale is zero or tiny.
    const double s = std::max(scale, 0.001);
    // Dividing by the scale holds the size on screen: radius 5 at scale 1, 10 at scale 0.5. At
    // scale 4 the quotient is 1.25, so the floor of 3 units applies and the dot grows with the
    // zoom from there on.
    const double dot = std::max(5 / s, 3.0);
    const QColor orange(255, 160, 40);
    const QColor blue(80, 180, 255);
    painter.setPen(
        QPen(Qt::black, std::max(1.25 / s, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(orange);
    for (const PenNode& node : pen.nodes)
        painter.drawEllipse(node.position, dot, dot);
    // Draws both handles of one node. A handle within one unit of its node counts as pulled in and
    // is left out. The pen is set again for each line because the dot before it was drawn without
    // one.
    const auto handles = [&](QPointF node, QPointF in, QPointF out) {
        for (const QPointF handle : {in, out}) {
            if (QLineF(node, handle).length() <= 1)
                continue;
            painter.setPen(QPen(blue, std::max(1 / s, 1.0)));
            painter.drawLine(node, handle);
            painter.setPen(Qt::NoPen);
            painter.setBrush(blue);
            painter.drawEllipse(handle, std::max(3.5 / s, 2.0), std::max(3.5 / s, 2.0));
        }
    };
    if (pen.showLastHandles())
        handles(pen.lastNodePosition(), pen.lastInHandle(), pen.lastOutHandle());
    if (pen.showFirstHandles())
        handles(pen.firstNodePosition(), pen.firstInHandle(), pen.firstOutHandle());
    // The handles may have left a blue brush and no pen, so the ring sets both. Its radius is
    // twice the dot's, which leaves the node visible inside it.
    if (pen.closing) {
        painter.setPen(QPen(QColor(80, 220, 120), std::max(1.75 / s, 1.5)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pen.firstNodePosition(), 2 * dot, 2 * dot);
    }
}

// The live stroke of a stamp brush as the dabs it will lay, built as the
// commit will build the committed stroke's mesh.
void drawStampPreview(Viewer& viewer, QPainter& painter, const std::vector<QPointF>& points,
                      const ToolColorSlot& slot, const QColor& colour) {
    Hub* hub = viewer.hub;
    // With pressure off the list is empty, not filled with ones.
    const std::vector<double> pressures = hub->toolSettings().getToolPressureEnabled()
                                              ? viewer.drawing.displayPressures()
                                              : std::vector<double>();
    const int targetId = viewer.strokeFigureId >= 0 ? viewer.strokeFigureId : -9999;
    // The mesh lives in the viewer and is handed to the builder again on each call, so it outlasts
    // a single drawing.
    InkStrokeMesh& mesh = viewer.liveStampMesh;
    // A thickness of zero or less is drawn as 2, as in the other live previews. When the builder
    // reports failure nothing is drawn at all.
    if (!buildLiveStrokeDabMesh(mesh, points, pressures, slot.thickness > 0 ? slot.thickness : 2.0,
                                hub->canvasInput().strokeTargetScale().first, slot.brush, colour,
                                targetId, 0))
        return;
    // The last point counts in quarter units: x of 10.30 and of 10.35 both round to 41 and give
    // the same key. Reading points.back() needs at least one point, which the caller's test for
    // two ensures.
    std::uint64_t key = 0;
    for (double v :
         {double(mesh.dabs.size()), double(points.size()), std::round(points.back().x() * 4),
          std::round(points.back().y() * 4), double(slot.brush.brushIndex)})
        HashCombine::add(key, v);
    mesh.renderHash = key;
    // When the renderer does not draw the dabs, native painting must end before QPainter is used
    // on the same target; otherwise its drawing would mix with open native calls.
    if (!viewer.renderer.drawStamps(painter, mesh, slot.brush.brushIndex, targetId, 0, false)) {
        viewer.renderer.endNativePaintingIfActive(painter);
        FrameRenderer::paintStampMesh(painter, mesh, slot.brush.brushIndex);
    }
    viewer.renderer.endNativePaintingIfActive(painter);
}

// The shape being dragged out: its outline through the ink renderer (with its
// fill first), else painted; an outline that does not change keeps its mesh.
void drawShapePreview(Viewer& viewer, QPainter& painter) {
    const Hub& hub = *viewer.hub;
    const QPointF start = hub.canvasInput().gestureStartPoint;
    const QPointF end = hub.canvasInput().gestureEndPoint;
    if (!gesturePointSet(start) || !gesturePointSet(end))
        return;
    // Normalizing lets the shape be dragged in any direction; without it a drag up or left would
    // give negative sides and fail the size test.
    const QRectF rect = QRectF(start, end).normalized();
    if (rect.width() < 1 || rect.height() < 1)
        return;
    const std::vector<ThickCubic> cubics =
        hub.tools().shapePathForTool(hub.tools().shapeKind, rect);
    if (!cubics.empty()) {
        const QPainterPath path = closedCubicPath(cubics);
        const ToolColorSlot& slot = hub.toolSettings().toolColorSlot(SegmentSlot);
        const double width = hub.tools().shapeStrokeThickness(rect);
        std::uint64_t key = 0x5041504500000000ull;
        // Every value that shapes the mesh goes in, rounded so that tiny moves do not rebuild it.
        // Edges count in quarter units and the width in sixteenths: 2.00 and 2.02 both become 32.
        for (double v :
             {double(cubics.size()), std::round(rect.left() * 4), std::round(rect.top() * 4),
              std::round(rect.right() * 4), std::round(rect.bottom() * 4), std::round(width * 16),
              double(hub.tools().shapeKind), double(hub.toolSettings().starPoints),
              hub.toolSettings().starIndent, hub.toolSettings().shapePointRounding,
              double(slot.filled), double(slot.color.rgba()), slot.strokeSmoothing})
            HashCombine::add(key, v);
        HashCombine::add(key, std::uint64_t(slot.fill.paint.firstColor().rgba()));
        const int brushId = slot.brush.brushIndex;
        // Stamp brushes and an active group warp take the painter's way for both fill and stroke,
        // and no mesh is built for them.
        const bool gpu = !isStampBrushId(brushId) && !viewer.renderer.groupWarp.active;
        // The second test catches a fill that is wanted while its mesh is empty, even though the
        // key still matches.
        if (gpu &&
            (key != viewer.previewMeshKey || (slot.filled && viewer.previewFillMesh.isEmpty()))) {
            auto [stroke, fill] =
                buildCubicStrokeAndFillMeshes(cubics, width, slot.strokeSmoothing, slot.filled);
            // Stroke, fill and key are replaced together. The previewMesh and its key are shared
            // with the live stroke, so the key must always tell which mesh is held.
            viewer.previewMesh = std::move(stroke);
            viewer.previewFillMesh = slot.filled ? std::move(fill) : InkMesh();
            viewer.previewMeshKey = key;
        }
        if (slot.filled) {
            const GradientData& paint = slot.fill.paint;
            // These bounds only place the gradient. If the mesh gives none, the path's box grown
            // by the stroke width on each side takes their place.
            QRectF bounds = meshBounds(viewer.previewFillMesh);
            if (!bounds.isValid())
                bounds = path.boundingRect().adjusted(-width, -width, width, width);
            // A paint with a single stop is drawn as its first colour, with no gradient passed.
            const bool gradient = paint.stops.size() > 1;
            const bool drawn =
                gpu && !viewer.previewFillMesh.isEmpty() &&
                viewer.renderer.drawInkMesh(
                    painter, viewer.previewFillMesh, paint.firstColor(), previewOwnerKey, 1, key, 0,
                    nullptr, nullptr, nullptr, 0, nullptr, false, gradient ? &paint : nullptr,
                    gradient ? &bounds : nullptr, nullptr, nullptr, nullptr, gradient);
            // Native painting has to end before the painter fills the path, and this must happen
            // whether or not the mesh was drawn.
            viewer.renderer.endNativePaintingIfActive(painter);
            if (!drawn)
                painter.fillPath(path, paint.toBrush(path.boundingRect()));
        }
        // The stroke follows the fill so that it covers the fill's edge. It is drawn only if the
        // mesh has content and the renderer accepts it.
        const bool drawn =
            gpu && !viewer.previewMesh.isEmpty() &&
            viewer.renderer.drawInkMesh(painter, viewer.previewMesh, slot.color, previewOwnerKey, 0,
                                        key, 0, nullptr, nullptr, nullptr, brushId, &slot.brush,
                                        false, nullptr, nullptr, nullptr, nullptr, nullptr, false);
        viewer.renderer.endNativePaintingIfActive(painter);
        if (!drawn) {
            // The painter's version is a plain round outline in the slot's colour, without the
            // brush's look.
            QPainterPathStroker stroker;
            stroker.setWidth(width);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            stroker.setMiterLimit(10);
            painter.fillPath(stroker.createStroke(path), slot.color);
        }
    }
    // Reached even when the tool gives no path, so the end points can still be grabbed.
    recordGestureHandles(viewer, false);
}

// The closed area of the live stroke while the slot fills (the blob tool's
// always), rebuilt like the stroke's mesh.
void drawLiveFillPreview(Viewer& viewer, QPainter& painter, const std::vector<QPointF>& points,
                         const ToolColorSlot& slot, bool blob) {
    if (!slot.filled && !blob)
        return;
    Hub& hub = *viewer.hub;
    const double width = slot.thickness > 0 ? slot.thickness : 2.0;
    const double factor = hub.canvasInput().strokeTargetScale().first;
    // Covers the point count, the last point, the width, the scale factor, the precision and the
    // colour. Earlier points are not hashed one by one, as a growing stroke changes the count.
    std::uint64_t key = 0;
    for (double v : {double(points.size()), std::round(points.back().x() * 4),
                     std::round(points.back().y() * 4), std::round(width * 16), factor,
                     hub.toolSettings().getToolPrecision(), double(blob)})
        HashCombine::add(key, v);
    HashCombine::add(key, std::uint64_t(slot.fill.paint.firstColor().rgba()));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    InkMesh& mesh = viewer.previewFillMesh;
    const bool fresh = !mesh.isEmpty() && now - viewer.previewFillTime <= previewRebuildMs;
    // Rebuilding waits until the held mesh is more than 15 ms old. With a build at 1000 ms, a new
    // key at 1010 still shows the old mesh and one at 1016 builds a new one. An empty mesh is
    // never fresh, so it is tried again on each call.
    if ((key != viewer.previewFillKey || mesh.isEmpty()) && !fresh) {
        LiveStrokeStyle style;
        style.thickness = width;
        style.color = slot.color;
        style.fillPaint = slot.fill;
        LiveDrawSettings settings;
        settings.smoothing = slot.strokeSmoothing;
        settings.brush = slot.brush;
        const std::vector<double> pressures = hub.toolSettings().getToolPressureEnabled()
                                                  ? viewer.drawing.displayPressures()
                                                  : std::vector<double>();
        mesh = buildLivePreviewFillMesh(points, pressures, style, settings, FlattenFine, factor,
                                        viewer.strokeId);
        // When the first builder finds no area, the loop is tried with the simpler inset mesh,
        // which may be empty as well.
        if (mesh.isEmpty())
            mesh = buildLiveLoopInsetMesh(points, pressures, width, slot.brush, !pressures.empty(),
                                          factor);
        // Key and time are noted only on a rebuild. Noting the new key while the old mesh is kept
        // would make that mesh look current and stop the later update.
        viewer.previewFillKey = key;
        viewer.previewFillTime = now;
    }
    if (mesh.isEmpty())
        return;
    const GradientData& paint = slot.fill.paint;
    QRectF bounds = meshBounds(mesh);
    const bool gradient = paint.stops.size() > 1;
    viewer.renderer.drawInkMesh(painter, mesh, paint.firstColor(), previewOwnerKey, 1, key, 0,
                                nullptr, nullptr, nullptr, 0, nullptr, false,
                                gradient ? &paint : nullptr, gradient ? &bounds : nullptr, nullptr,
                                nullptr, nullptr, gradient);
}

} // namespace

// The pair (-1, -1) marks a point that is not set. One coordinate that differs is enough to count
// as set, so (-1, 5) is a real point.
bool gesturePointSet(QPointF p) {
    return !qFuzzyCompare(p.x(), -1.0) || !qFuzzyCompare(p.y(), -1.0);
}

// With onFigure only the end point gets a handle; otherwise the start gets one too.
void recordGestureHandles(Viewer& viewer, bool onFigure) {
    const QPointF start = viewer.hub->canvasInput().gestureStartPoint;
    const QPointF end = viewer.hub->canvasInput().gestureEndPoint;
    if (!gesturePointSet(start) || !gesturePointSet(end))
        return;
    // A shape less than a unit wide is not drawn.
    const QRectF rect = QRectF(start, end).normalized();
    // The same limit as in drawShapePreview, so no handles appear round a shape that was not
    // drawn. Lines and circles have no such limit.
    if (viewer.hub->tools().activeTool == ToolId::Shape && (rect.width() < 1 || rect.height() < 1))
        return;
    viewer.frameRenderer.handleLists.toolEndPoints.push_back(end);
    if (!onFigure)
        viewer.frameRenderer.handleLists.toolStartPoints.push_back(start);
}

// selected may be null, and then the tool's colour and width are used at scale 1. Otherwise it
// supplies the scale and may lend its style.
void drawLineCirclePreview(Viewer& viewer, QPainter& painter, const Figure* selected) {
    const Hub& hub = *viewer.hub;
    const QPointF start = hub.canvasInput().gestureStartPoint;
    const QPointF end = hub.canvasInput().gestureEndPoint;
    if (!gesturePointSet(start) || !gesturePointSet(end))
        return;
    const ToolColorSlot& slot = hub.toolSettings().toolColorSlot(SegmentSlot);
    const double scale = selected ? selected->scale : 1.0;
    QColor colour = slot.color;
    double thickness = slot.thickness;
    // With inherit on, a plain segment lends the new one its colour and width.
    if (selected && hub.tools().segmentInherit && !selected->segments.empty()) {
        // Without a selected segment the first one lends its style. An id that is not found gives
        // a negative index, and the tool's own style stays.
        const int index = hub.selection().selectedSegment < 0
                              ? 0
                              : selected->segmentIndex(hub.selection().selectedSegment);
        if (index >= 0) {
            const Segment& source = selected->segments[std::size_t(index)];
            // A segment holding drawn strokes does not lend its style.
            if (source.drawingStrokes.empty()) {
                colour =
                    source.useSegmentColor ? source.effectiveColor() : selected->effectiveColor();
                // Segment and figure widths multiply: 3 on a figure of thickness 2 gives 6. The
                // figure's scale is applied later, when the pen is made.
                thickness = source.thickness * selected->thickness;
            }
        }
    }
    viewer.renderer.endNativePaintingIfActive(painter);
    painter.save();
    if (hub.tools().activeTool == ToolId::Circle) {
        painter.setPen(QPen(colour, thickness * scale));
        painter.setBrush(slot.filled ? QBrush(slot.fill.paint.firstColor())
                                     : QBrush(QColor(0, 0, 0, 0)));
        // The gesture spans the diameter: from (0, 0) to (6, 8) the distance is 10, so the radius
        // is 5 and the centre (3, 4).
        const double radius = QLineF(start, end).length() / 2;
        painter.drawEllipse((start + end) / 2, radius, radius);
    } else {
        // On a figure the line is as wide as the figure will draw it: whole units.
        const double width = selected ? std::trunc(thickness * scale) : thickness;
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPainterPath path(start);
        path.lineTo(end);
        painter.drawPath(path);
    }
    painter.restore();
    // The pointer turns into the flag: a line on a figure records its end point only.
    recordGestureHandles(viewer, selected);
}

// Forces a full rebuild at the next drawing. The empty meshes would do so on their own, and zero
// times keep the 15 ms wait from holding anything back.
void Viewer::dropToolPreviews() {
    liveStrokeMeshCache().clear();
    previewMesh = InkMesh();
    previewMeshKey = 0;
    previewMeshTime = 0;
    previewFillMesh = InkMesh();
    previewFillKey = 0;
    previewFillTime = 0;
}

// Previews of the line, circle, shape and pen tools come first and depend on the gesture or the
// nodes. What follows the test for points needs a captured stroke and draws at most one of lasso,
// stamps, blob and plain stroke, with the stabiliser string last, on top.
void Viewer::drawToolPreviews(QPainter& painter) {
    if (frameView.playingSnapshot)
        return;
    const int tool = hub->tools().activeTool;
    // With a figure selected, the line and circle are left out here, handles included.
    const bool lineOrCircle = (tool == ToolId::Line || tool == ToolId::Circle) &&
                              hub->selection().selectedFigureIds.empty();
    // The kept picture shows the previews; their handles are drawn again.
    if (handlesOnlyPass) {
        if (lineOrCircle || tool == ToolId::Shape)
            recordGestureHandles(*this, false);
        return;
    }
    if (lineOrCircle)
        drawLineCirclePreview(*this, painter, nullptr);
    if (tool == ToolId::Shape)
        drawShapePreview(*this, painter);
    if (tool == ToolId::Pen) {
        const PenTool* pen = penTool(hub->tools());
        if (pen && !pen->nodes.isEmpty()) {
            renderer.endNativePaintingIfActive(painter);
            // drawPenPath changes pen and brush without putting them back, so the state is saved
            // round it.
            painter.save();
            drawPenPath(painter, *pen, hub->toolSettings().toolColorSlot(PenSlot), zoomProduct());
            painter.restore();
        }
    }
    const std::vector<QPointF>& points = drawing.points();
    if (points.empty())
        return;
    const bool lasso = lassoShown;
    // The blob tool has a slot of its own and takes the first colour of its fill as its ink.
    const int slotIndex =
        tool == ToolId::Blob ? BlobSlot : ToolSettingsService::toolColorSlotIndex(tool);
    const ToolColorSlot& slot = hub->toolSettings().toolColorSlot(slotIndex);
    const QColor colour = tool == ToolId::Blob ? slot.fill.paint.firstColor() : slot.color;

    // The stabiliser string runs from the stroke's end to the pointer.
    const bool showString =
        !lasso && (!(lastModifiers & Qt::ShiftModifier) || (lastModifiers & Qt::AltModifier)) &&
        (tool == ToolId::Draw || tool == ToolId::Blob) &&
        hub->toolSettings().getToolStabilization() >= 1 && points.back() != lastCanvasPos;
    const QPointF stringStart = points.back();

    // Each branch asks for two points, so a single captured point draws no stroke. The order
    // matters: a blob with a stamp brush is caught by the stamp test before it reaches the blob's
    // own branch.
    if (points.size() >= 2 && lasso) {
        renderer.endNativePaintingIfActive(painter);
        QPen pen(Qt::darkGray, 2);
        // A cosmetic pen stays 2 pixels wide at any zoom.
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points.data(), int(points.size()));
    } else if (points.size() >= 2 && tool != ToolId::Eraser && drawingActive &&
               isStampBrushId(slot.brush.brushIndex)) {
        // Stamps preview as the dabs they will lay; the blob tool draws none.
        drawLiveFillPreview(*this, painter, points, slot, tool == ToolId::Blob);
        if (tool != ToolId::Blob)
            drawStampPreview(*this, painter, points, slot, colour);
        renderer.endNativePaintingIfActive(painter);
    } else if (points.size() >= 2 && tool == ToolId::Blob && drawingActive) {
        // The blob tool shows the area it will fill, not a line.
        if (!renderer.groupWarp.active)
            drawLiveFillPreview(*this, painter, points, slot, true);
        renderer.endNativePaintingIfActive(painter);
    } else if (points.size() >= 2 && tool != ToolId::Eraser && drawingActive) {
        const double width = slot.thickness > 0 ? slot.thickness : 2.0;
        const double factor = hub->canvasInput().strokeTargetScale().first;
        // Read whether or not pressure is on; the mesh and the painted segments below each check
        // the setting before using it.
        const std::vector<double> pressures = drawing.displayPressures();
        const int brushId = slot.brush.brushIndex;
        std::uint64_t key = 0;
        // The width enters after scaling, so the same brush on a target of another scale gets a
        // new mesh.
        for (double v :
             {double(points.size()), std::round(points.back().x() * 4),
              std::round(points.back().y() * 4), double(brushId), std::round(width * factor * 16),
              double(colour.rgba()), slot.strokeSmoothing})
            HashCombine::add(key, v);
        HashCombine::add(key, slot.brush.cacheHash());
        // The fill goes first so that the stroke lies over its edge.
        if (!renderer.groupWarp.active)
            drawLiveFillPreview(*this, painter, points, slot, false);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const bool fresh = !previewMesh.isEmpty() && now - previewMeshTime <= previewRebuildMs;
        // The same wait as for the fill. previewMeshKey keeps the old key while the wait lasts, so
        // the change is still seen once the mesh is old enough.
        if ((key != previewMeshKey || previewMesh.isEmpty()) && !fresh) {
            LiveStrokeStyle style;
            style.thickness = width;
            style.color = colour;
            style.fillPaint = slot.fill;
            LiveDrawSettings settings;
            settings.smoothing = slot.strokeSmoothing;
            settings.brush = slot.brush;
            const bool usePressure = hub->toolSettings().getToolPressureEnabled();
            // Only the draw tool gets the full stroke mesh; the other tools that reach this point
            // get the quicker forms.
            previewMesh = liveStrokeMesh(tool == ToolId::Draw, points,
                                         usePressure ? pressures : std::vector<double>(), style,
                                         settings, factor, strokeId);
            previewMeshKey = key;
            previewMeshTime = now;
        }
        // The renderer is given the key the held mesh was built under, not the newest one, because
        // the mesh may be older than the points by up to 15 ms.
        const bool drawn =
            !renderer.groupWarp.active && !previewMesh.isEmpty() &&
            renderer.drawInkMesh(painter, previewMesh, colour, previewOwnerKey, 0, previewMeshKey,
                                 0, nullptr, nullptr, nullptr, brushId, &slot.brush, false, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, false);
        renderer.endNativePaintingIfActive(painter);
        if (!drawn) {
            // One round segment per captured edge, as wide as its pressure.
            for (std::size_t i = 1; i < points.size(); ++i) {
                double p = 1.0;
                // Pressures count only if there is one for each point; otherwise the width is
                // uniform. With width 4, factor 1 and pressures 0.5 and 0.7 the mean is 0.6 and
                // the segment is 2.4 wide. The floor of 0.5 keeps light touches visible.
                if (pressures.size() == points.size() &&
                    hub->toolSettings().getToolPressureEnabled())
                    p = (pressures[i - 1] + pressures[i]) * 0.5;
                QPen pen(colour, std::max(width * factor * p, 0.5), Qt::SolidLine, Qt::RoundCap,
                         Qt::RoundJoin);
                painter.setPen(pen);
                painter.drawLine(points[i - 1], points[i]);
            }
        }
    }
    if (showString) {
        QColor stringColour = colour;
        stringColour.setAlphaF(0.55f);
        QPen pen(stringColour, 1, Qt::DashLine, Qt::RoundCap);
        // The dashes stay one pixel wide at any zoom.
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(stringStart, lastCanvasPos);
    }
}
