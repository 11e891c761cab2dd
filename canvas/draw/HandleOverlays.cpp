/*
 * Draws what the canvas lays over the scene: the transform box, handle dots, character part
 * arrows, rig bones and bone curves, and also the figures of the character parts around the active
 * one. The methods read their data from the hub or from the handle lists held by frameRenderer,
 * and change neither. Most sizes are divided by a view scale, so a mark keeps its size on screen
 * while the painter works in scene coordinates. The character methods apply the view transform
 * themselves; the others expect the caller to have set it.
 */
#include "canvas/draw/HandleOverlays.h"

#include "canvas/Viewer.h"
#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"
#include "model/Layer.h"
#include "rig/RigService.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The width is in painter units and the pen is not cosmetic, so callers divide by the view scale
// to hold the line's thickness on screen.
QPen overlayPen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    return QPen(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
}

// Sets only the brush. The outline is drawn with whatever pen the caller left active, which is why
// drawHandles changes pens between lists.
void drawDots(QPainter& painter, const std::vector<QPointF>& points, const QColor& colour,
              double radius) {
    painter.setBrush(colour);
    for (const QPointF& point : points)
        painter.drawEllipse(point, radius, radius);
}

void drawDiamonds(QPainter& painter, const std::vector<QPointF>& points, const QColor& colour,
                  double half) {
    painter.setBrush(colour);
    for (const QPointF& point : points)
        painter.drawPath(diamondPath(point, half));
}

// The view scale overlays divide their sizes by.
double overlayViewScale(const Viewer& viewer) {
    // The camera zoom counts only while one of the two previews is shown: zoom 2 with camera zoom
    // 1.5 gives 3 then, and 2 otherwise.
    return viewer.frameView.zoom *
           (viewer.frameView.cameraPreviewShown || viewer.frameView.previewFrameShown
                ? viewer.frameView.cameraZoom
                : 1.0);
}

} // namespace

// The half size is the distance from centre to corner, so a half of 5 makes a diamond 10 wide and
// 10 high.
QPainterPath diamondPath(QPointF centre, double half) {
    QPainterPath diamond;
    diamond.moveTo(centre + QPointF(0, -half));
    diamond.lineTo(centre + QPointF(half, 0));
    diamond.lineTo(centre + QPointF(0, half));
    diamond.lineTo(centre + QPointF(-half, 0));
    diamond.closeSubpath();
    return diamond;
}

// At view scale 2 the full radius is 3.5; size 1 halves it to 1.75, size 2 quarters it to 0.875,
// and any other value keeps it whole. The floor on the scale prevents a division by zero.
double handleRadius(double viewScale, int handleSize) {
    const double radius = 7.0 / std::max(viewScale, 1e-6);
    return handleSize == 1 ? radius / 2 : handleSize == 2 ? radius / 4 : radius;
}

// Turns the offset into a fraction of the range on each axis and scales that by the pad's radii.
// An axis without a positive range stays at the centre.
QPointF lookPadDot(const LookPad& pad, QPointF lookOffset) {
    double u = pad.rangeX > 0 ? lookOffset.x() / pad.rangeX : 0.0;
    double v = pad.rangeY > 0 ? lookOffset.y() / pad.rangeY : 0.0;
    const double length = std::hypot(u, v);
    // An offset beyond the range is pulled back to the rim in its own direction: u 3 and v 4 have
    // length 5 and become 0.6 and 0.8. Clamping each axis alone would let the dot into the corners
    // outside the ellipse.
    if (length > 1.0) {
        u /= length;
        v /= length;
    }
    return pad.centre + QPointF(u * pad.radiusX, v * pad.radiusY);
}

// Builds a kite that is widest near the start and tapers to the end. Ends closer than 2 divided by
// the view scale give an empty polygon, which callers must expect; that test also keeps the
// division by length away from zero.
QPolygonF partArrow(QPointF start, QPointF end, double viewScale) {
    const double v = std::max(viewScale, 0.001);
    const QPointF delta = end - start;
    const double length = std::hypot(delta.x(), delta.y());
    if (length < 2.0 / v)
        return {};
    const QPointF d = delta / length;
    const QPointF n(-d.y(), d.x());
    // The shoulders have a fixed screen size until the arrow gets short. At scale 1, length 100
    // puts them 12 along and 7 to each side, while length 20 gives 5 and 4.
    const double a = std::min(12.0 / v, length / 4);
    const double w = std::min(7.0 / v, length / 5);
    return QPolygonF({start, start + d * a + n * w, end, start + d * a - n * w});
}

// Leaves a white pen and a blue brush on the painter, so a caller that draws on must set its own
// again.
void drawCurveHandles(QPainter& painter, QPointF start, QPointF startHandle, QPointF end,
                      QPointF endHandle, double viewScale) {
    const double v = std::max(viewScale, 0.001);
    const QColor blue(90, 190, 255);
    painter.setPen(overlayPen(blue, 1.0 / v));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(start, startHandle);
    painter.drawLine(end, endHandle);
    painter.setPen(overlayPen(Qt::white, 1.0 / v));
    painter.setBrush(blue);
    painter.drawEllipse(startHandle, 3.2 / v, 3.2 / v);
    painter.drawEllipse(endHandle, 3.2 / v, 3.2 / v);
}

// Later groups paint over earlier ones. With handles switched off, only the transform box and the
// frame counters remain. Native painting has to end first, since QPainter calls may not be mixed
// into it.
void Viewer::drawHandles(QPainter& painter) {
    renderer.endNativePaintingIfActive(painter);
    const double v = std::max(overlayViewScale(*this), 1e-6);
    const int tool = hub->tools().activeTool;

    // 1. The edit tool's transform box.
    const std::vector<QPointF> corners = hub->canvasInput().strokeBoxCorners();
    const std::vector<QPointF> boxHandles = hub->canvasInput().strokeBoxHandles();
    // The size checks guard the fixed indexes below. The first eight handles become squares; the
    // ninth becomes a circle, tied to handle 4 by a line.
    if (tool == ToolId::Edit && hub->tools().editToolMode != 1 &&
        hub->canvasInput().strokeBox.active && corners.size() == 4 && boxHandles.size() == 9) {
        const QPen boxPen(QColor(0, 160, 255), 1.4 / v);
        painter.setPen(boxPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(QPolygonF({corners[0], corners[1], corners[2], corners[3]}));
        painter.drawLine(boxHandles[4], boxHandles[8]);
        painter.setBrush(Qt::white);
        const double side = 9.0 / v;
        for (int i = 0; i < 8; ++i)
            painter.drawRect(QRectF(boxHandles[std::size_t(i)] - QPointF(side / 2, side / 2),
                                    QSizeF(side, side)));
        painter.drawEllipse(boxHandles[8], 4.5 / v, 4.5 / v);
    }

    if (hub->tools().handlesShown) {
        const double g = handleRadius(v, hub->tools().handleSize);
        const CanvasHandleLists& lists = frameRenderer.handleLists;

        // 3. Where the fill tool's next edge starts.
        if (tool == ToolId::Fill && lists.polyfillStartPoint != QPointF(-1, -1)) {
            // A start point of (-1, -1) means there is none.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::yellow);
            painter.drawPath(diamondPath(lists.polyfillStartPoint, 5.0 / v + g));
        }

        // 4. Joints, origins and anchors.
        QPen black(Qt::black, 1);
        // A cosmetic pen stays one pixel wide at any zoom, so the outlines need no division by the
        // view scale.
        black.setCosmetic(true);
        painter.setPen(black);
        // Selected joints come after the plain ones, so where two lists hold the same point the
        // selected colour ends up on top.
        drawDots(painter, lists.jointHandles, Qt::blue, g);
        drawDiamonds(painter, lists.clipJointHandles, Qt::blue, g);
        drawDiamonds(painter, lists.selectedClipJointHandles, QColor(255, 20, 20), g);
        drawDots(painter, lists.selectedFigureJointHandles, QColor(210, 0, 0), g);
        drawDots(painter, lists.selectedSegmentJointHandles, QColor(255, 20, 20), g);
        drawDots(painter, lists.strokeEditAnchors, QColor(168, 106, 221), g);
        drawDots(painter, lists.strokeEditTargetAnchors, QColor(210, 160, 255), g);
        drawDots(painter, lists.figureOriginHandles, QColor(255, 127, 0), g);
        // A line, circle or shape being dragged out: where it starts in the
        // colour of the origin it will have, where it ends in a joint's.
        drawDots(painter, lists.toolStartPoints, QColor(255, 127, 0), g);
        drawDots(painter, lists.toolEndPoints, Qt::blue, g);
        if (!lists.strokeEditSegments.empty()) {
            painter.setPen(QPen(QColor(140, 140, 140), 1.0 / v));
            // All lines are drawn before the first dot, so no line runs across the dot of another
            // pair.
            for (const auto& [from, to] : lists.strokeEditSegments)
                painter.drawLine(from, to);
            // The pen stays off for the two lists after these dots.
            painter.setPen(Qt::NoPen);
            for (const auto& pair : lists.strokeEditSegments)
                drawDots(painter, {pair.second}, Qt::darkGreen, 0.8 * g);
        }
        // The highlight flag is read from the figure pass, so this colour reflects what that pass
        // last recorded. Both conditions must hold for red.
        const bool pressedOnSegment =
            pointerDown && frameRenderer.figurePass.figureHasHighlightedSegment;
        const QColor smart = pressedOnSegment ? QColor(210, 0, 0) : QColor(Qt::cyan);
        drawDots(painter, lists.smartJointHandles, smart, g);
        drawDots(painter, lists.strokeEditCornerAnchors, smart, g);
        drawDots(painter, lists.attachedFigureOriginHandles, QColor(200, 200, 200), g);
        painter.setPen(Qt::NoPen);
        // At 0.45 of the usual radius, an anchor on top of a joint leaves a ring of the joint's
        // colour visible.
        drawDots(painter, lists.anchorHandles, QColor(45, 140, 255), 0.45 * g);

        // 5. The eye-look pad with the clip's look offset on it.
        painter.setPen(black);
        const LookPad& pad = lists.lookPad;
        // A pad without two positive radii is skipped, because it would have no area to place the
        // dot in.
        if (pad.shown && pad.radiusX > 0 && pad.radiusY > 0) {
            QPen rim(QColor(40, 40, 40), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            rim.setCosmetic(true);
            painter.setPen(rim);
            painter.setBrush(QColor(255, 255, 255, 190));
            painter.drawEllipse(pad.centre, pad.radiusX, pad.radiusY);
            const QPointF offset = hub->clipChanges().getLookOffsetAt(
                shownFrame(), hub->currentLayer, pad.figureId, pad.segmentId);
            // The dot is sized from the pad's smaller radius, not from the zoom: radii of 50 and
            // 30 give 5.4.
            const double dot = 0.18 * std::min(pad.radiusX, pad.radiusY);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(30, 120, 220));
            painter.drawEllipse(lookPadDot(pad, offset), dot, dot);
            painter.setPen(black);
        }

        // 6. Bend handles.
        if (hub->tools().bendHandlesShown) {
            drawDots(painter, lists.bendHandles, Qt::darkGreen, 0.8 * g);
            drawDots(painter, lists.bendyBendHandles, Qt::magenta, 0.8 * g);
        }

        // 7. The temporary roots of the figures of the current key, for
        // posing with inverse kinematics.
        if (tool == ToolId::Move || tool == ToolId::IK) {
            const Frame* key = nullptr;
            // The layer index is checked before use, and the playhead must match a key exactly.
            // Between keys the lookup finds nothing and no roots are drawn.
            if (const int layer = hub->currentLayer;
                layer >= 0 && layer < int(hub->layers.size())) {
                const auto& keys = hub->layers[std::size_t(layer)].frames;
                const auto found = keys.find(hub->playback().playhead);
                key = found == keys.end() ? nullptr : &found->second;
            }
            QPen white(Qt::white, 1);
            white.setCosmetic(true);
            painter.setPen(white);
            painter.setBrush(QColor(0, 120, 255));
            // The conditional mixes a stored list with a temporary, so it yields a copy of the
            // key's figures, which lives until the loop ends.
            for (const Figure& figure : key ? key->figures : std::vector<Figure>()) {
                const int index = figure.segmentIndex(figure.tempRootSegmentId);
                // An id of -1 means no temporary root, and an id that matches no segment gives a
                // negative index. Either way the figure is passed over before the index is used.
                if (figure.tempRootSegmentId != -1 && index >= 0)
                    painter.drawPath(diamondPath(Utilities::instance().segmentPosition(
                                                     figure, figure.segments[std::size_t(index)]),
                                                 3.0 / v + g));
            }
        }

        // 8. The fill tool's dots.
        painter.setPen(black);
        // A selected dot of radius 0.8 g fits inside a marker whose sides lie about 0.92 g from
        // its centre, so both can be seen at the same point.
        drawDiamonds(painter, lists.polyfillMarkers, Qt::magenta, 1.3 * g);
        drawDots(painter, lists.selectedPolyfillPoints, Qt::cyan, 0.8 * g);
        drawDiamonds(painter, lists.pendingPolyfillFirstPoint, QColor(255, 127, 0), 1.3 * g);
        drawDots(painter, lists.fillPoints, QColor(255, 129, 208), 0.4 * g);
    }

    // 9. Frame counters.
    drawFrameCounterLabels(painter);
}

// Gathers the start and end points of all parts first, then draws arrows, links and dots in
// separate passes over the same part indexes. That keeps every dot above every line, whatever the
// part order. The guards limit it to live editing with the clip handles tool.
void Viewer::drawCharacterPartHandles(QPainter& painter) {
    if (!hub || !hub->characterCommands().characterWorkspaceActive ||
        hub->tools().activeTool != ToolId::ClipHandles || frameView.exportRendering ||
        frameView.playingSnapshot ||
        frameView.previewFrameShown || nestedFrameDraw)
        return;
    const Character* character = hub->characterCommands().activeCharacter();
    if (!character)
        return;
    const double v = std::max(overlayViewScale(*this), 0.001);
    const std::vector<CharacterHandleLink> links = hub->characterCommands().characterHandleLinks();
    const std::vector<int> parents = hub->characterCommands().characterAssemblyGroups();
    const int partCount = int(character->parts.size());
    const int active = hub->activeCharacterPart;
    std::vector<QPointF> starts(static_cast<std::size_t>(partCount));
    std::vector<QPointF> ends(starts.size());
    // Records which parts returned handle points. The starts and ends entries of the others hold
    // no usable position and must not be drawn.
    std::vector<bool> placed(std::size_t(partCount), false);
    for (int i = 0; i < partCount; ++i)
        placed[std::size_t(i)] = hub->characterCommands().characterPartHandlePoints(
            i, starts[std::size_t(i)], ends[std::size_t(i)]);
    // The active part shows its arrow and dots even when it is hidden. The link passes test only
    // the placed flags, so their lines can reach hidden parts.
    const auto shown = [&](int i) {
        return placed[std::size_t(i)] && (character->parts[std::size_t(i)].visible || i == active);
    };

    painter.save();
    renderer.applyViewTransform(painter, false);
    painter.setRenderHint(QPainter::Antialiasing);
    // The width has a floor in scene units. At scale 1 it is 2.5, but at scale 2 the computed 1.25
    // is raised to 2, so the lines grow on screen when zooming in.
    const double dashedWidth = std::max(2.5 / v, 2.0);
    QPen linkPen = overlayPen(QColor(40, 190, 70, 230), dashedWidth);
    QPen candidatePen = overlayPen(QColor(255, 210, 0, 230), dashedWidth);
    // Dash lengths count in pen widths: at width 2.5 a dash is 10 long and a gap 7.5, before the
    // square caps lengthen the dash into the gap.
    linkPen.setDashPattern({4, 3});
    candidatePen.setDashPattern({4, 3});

    // 3. Arrows from each part's handle start to its end.
    for (int i = 0; i < partCount; ++i) {
        if (!shown(i))
            continue;
        const QPolygonF arrow = partArrow(starts[std::size_t(i)], ends[std::size_t(i)], v);
        if (arrow.isEmpty())
            continue;
        const bool isActive = i == active;
        painter.setPen(QPen(QColor(35, 35, 35, isActive ? 220 : 120), std::max(1.25 / v, 1.0),
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(QColor(90, 90, 90, isActive ? 110 : 60));
        painter.drawPolygon(arrow);
    }

    // 4. Siblings hanging from one parent, joined to it.
    std::map<int, int> childCount;
    // The link and parent lists may be shorter than the part list. Parts beyond their end get a
    // default link and parent -1 instead of an index past the end.
    const auto linkOf = [&](int i) {
        return i < int(links.size()) ? links[std::size_t(i)] : CharacterHandleLink();
    };
    const auto parentOf = [&](int i) {
        return i < int(parents.size()) ? parents[std::size_t(i)] : -1;
    };
    // Counting needs a full pass of its own, because whether a part gets a line depends on
    // siblings that may come later in the list. Parts with a link of their own are not counted;
    // the next group draws those.
    for (int i = 0; i < partCount; ++i)
        if (linkOf(i).kind == CharacterLinkKind::None && parentOf(i) >= 0)
            ++childCount[parentOf(i)];
    painter.setBrush(Qt::NoBrush);
    painter.setPen(linkPen);
    for (int i = 0; i < partCount; ++i) {
        const int parent = parentOf(i);
        // Only parents with at least two such children get lines. If parts 1 and 2 hang from part
        // 0, the count is 2 and both are joined to it; a single child stays unjoined. The range
        // tests come before the placed lookups that rely on them.
        if (linkOf(i).kind != CharacterLinkKind::None || parent < 0 || parent >= partCount ||
            parent == i || childCount[parent] < 2 || !placed[std::size_t(parent)] ||
            !placed[std::size_t(i)])
            continue;
        painter.drawLine(starts[std::size_t(parent)], starts[std::size_t(i)]);
    }

    // 5. Links and join candidates.
    for (int i = 0; i < partCount; ++i) {
        const CharacterHandleLink link = linkOf(i);
        if (link.kind == CharacterLinkKind::None || link.parent < 0 || link.parent >= partCount ||
            !placed[std::size_t(i)] || !placed[std::size_t(link.parent)])
            continue;
        // Kind decides colour and target separately: only Joined is green, and only ParentStart
        // runs to the parent's start. Other kinds run to the parent's end.
        painter.setPen(link.kind == CharacterLinkKind::Joined ? linkPen : candidatePen);
        const QPointF to = link.kind == CharacterLinkKind::ParentStart
                               ? starts[std::size_t(link.parent)]
                               : ends[std::size_t(link.parent)];
        painter.drawLine(starts[std::size_t(i)], to);
    }

    // 6. The handle dots.
    const double dot = std::max(5.0 / v, 3.0);
    for (int i = 0; i < partCount; ++i) {
        if (!shown(i))
            continue;
        const int alpha = i == active ? 255 : 160;
        painter.setPen(overlayPen(QColor(0, 0, 0, alpha), std::max(1.0 / v, 0.8)));
        painter.setBrush(QColor(255, 127, 0, alpha));
        painter.drawEllipse(starts[std::size_t(i)], dot, dot);
        painter.setBrush(QColor(210, 0, 0, alpha));
        painter.drawEllipse(ends[std::size_t(i)], dot, dot);
    }
    painter.restore();
}

// Meant for two passes around the active part, which neither pass draws, so that the part order is
// also the stacking order.
void Viewer::drawCharacterParts(QPainter& painter, bool afterActivePart) {
    if (!hub || !hub->characterCommands().characterWorkspaceActive)
        return;
    const Character* character = hub->characterCommands().activeCharacter();
    if (!character)
        return;
    painter.save();
    renderer.applyViewTransform(painter, false);
    Utilities& utilities = Utilities::instance();
    for (int i = 0; i < int(character->parts.size()); ++i) {
        const CharacterPart& part = character->parts[std::size_t(i)];
        // With part 2 active out of five, false draws parts 0 and 1, and true draws parts 3 and 4.
        if (i == hub->activeCharacterPart || (i > hub->activeCharacterPart) != afterActivePart ||
            !part.visible)
            continue;
        const int clipIndex = hub->clips().getGroupIndex(part.clipId);
        if (clipIndex < 0)
            continue;
        const Group& clip = hub->groups[std::size_t(clipIndex)];
        if (!clip.hasFrames())
            continue;
        // This drawing state belongs to the viewer, not to this method, so it is saved for each
        // part and put back after its figures. An early exit in between would leave the viewer
        // pointing at this part's clip.
        const bool savedDrawing = drawingCharacterParts;
        const int savedFrame = clipDrawing().clipFrame;
        const Group* savedClip = clipDrawing().clip;
        drawingCharacterParts = true;
        clipDrawing().clipFrame = 0;
        clipDrawing().clip = &clip;
        const Frame first = clip.firstFrame();
        const bool moved = std::abs(part.offset.x()) > 1e-9 || std::abs(part.offset.y()) > 1e-9;
        for (const Figure& original : first.figures) {
            // The offset is applied to a copy, so the clip's own figures keep their location.
            Figure figure = original;
            figure.setLocation(figure.location + part.offset);
            figure.invalidateRenderCache();
            // Drawing strokes take the offset through a call of their own, in addition to the new
            // location. An offset within 1e-9 on both axes counts as none.
            if (moved && figureHasDrawingStrokes(figure))
                offsetUnanchoredDrawings(figure, part.offset);
            // The shapes are rebuilt after the location and strokes have moved, since segmentPath
            // works from the figure as it is passed in. Doing this earlier would give paths for
            // the old position.
            for (Segment& segment : figure.segments)
                if (!segment.polyfillPlaceholder)
                    segment.shape = utilities.segmentPath(figure, segment);
            frameRenderer.figurePass.drawFigure(painter, figure, false, false, false, false, -1);
        }
        drawingCharacterParts = savedDrawing;
        clipDrawing().clipFrame = savedFrame;
        clipDrawing().clip = savedClip;
    }
    painter.restore();
}

// Runs only for the bind tool and scales its marks by the plain zoom, without the camera zoom that
// the handle methods include.
void Viewer::drawRigOverlay(QPainter& painter) {
    if (!hub || hub->tools().activeTool != ToolId::Bind)
        return;
    renderer.endNativePaintingIfActive(painter);
    const double v = std::max(frameView.zoom, 0.001);
    const double b = 1.6 / v;

    // 1. Rigid cells and the rigidity brush.
    const RigBrushOverlay brush = hub->rig().rigidityOverlay();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 36, 36, 78));
    // The corners come as one flat list, four to a cell. An incomplete group at the end is
    // ignored: 10 points give two quads and leave two points over.
    for (std::size_t i = 0; i + 3 < brush.cellQuads.size(); i += 4)
        painter.drawPolygon(QPolygonF({brush.cellQuads[i], brush.cellQuads[i + 1],
                                       brush.cellQuads[i + 2], brush.cellQuads[i + 3]}));
    if (brush.brushShown) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            overlayPen(brush.brushMode == 1 ? QColor(36, 170, 70) : QColor(220, 36, 36), b));
        // The radius is not divided by the zoom, so the circle grows with the scene while its line
        // keeps its thickness.
        painter.drawEllipse(brush.brushCentre, brush.brushRadius, brush.brushRadius);
    }

    // 2. The bones of the rig target.
    const auto& selected = hub->selection().selectedFigureIds;
    const bool targetSelected =
        std::find(selected.begin(), selected.end(), hub->rig().rigTargetFigureId) != selected.end();
    const double joint = 5.0 / v;
    for (const RigOverlayBone& bone : hub->rig().rigOverlayBones()) {
        // Selection takes precedence for the colour, while the dash pattern depends on inclusion
        // alone, so a selected bone that is not included is cyan and dashed.
        const QColor colour = bone.selected   ? QColor(80, 220, 255, 255)
                              : bone.included ? QColor(255, 196, 48, 255)
                                              : QColor(150, 150, 150, 160);
        const QPen pen = overlayPen(colour, b, bone.included ? Qt::SolidLine : Qt::DashLine);
        // Bone lines and curve handles need both conditions; the dots at the bone's ends are drawn
        // either way.
        if (hub->tools().handlesShown && targetSelected) {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            if (bone.chain.size() >= 2)
                painter.drawPolyline(
                    QPolygonF(QList<QPointF>(bone.chain.begin(), bone.chain.end())));
            else
                painter.drawLine(bone.start, bone.end);
            if (bone.curveHandles)
                drawCurveHandles(painter, bone.start, bone.startHandle, bone.end, bone.endHandle,
                                 v);
        }
        // The curve handles change the pen and brush, so both are set again for the dots.
        painter.setPen(pen);
        painter.setBrush(colour);
        painter.drawEllipse(bone.end, joint, joint);
        // A root starts with a large white dot, other bones with a small one in their own colour:
        // 5.75 against 3.25 at zoom 1. The small one leaves a rim visible when it sits on another
        // bone's end dot of 5.
        if (bone.root) {
            painter.setBrush(Qt::white);
            painter.drawEllipse(bone.start, 1.15 * joint, 1.15 * joint);
        } else {
            painter.drawEllipse(bone.start, 0.65 * joint, 0.65 * joint);
        }
    }

    // 3. The bone being dragged out.
    const BoneRubberBand& preview = hub->rig().rubberBand;
    if (preview.shown) {
        const QColor colour(80, 220, 255);
        painter.setPen(overlayPen(colour, b));
        painter.setBrush(colour);
        painter.drawLine(preview.start, preview.end);
        painter.drawEllipse(preview.end, joint, joint);
    }
}

void Viewer::drawCurvedChains(QPainter& painter) {
    if (!hub)
        return;
    const double v = std::max(frameView.zoom, 0.001);
    // Native painting ends once, at the first chain with two or more points. If there is none, the
    // painter is left untouched.
    bool nativeEnded = false;
    for (const CurvedChainOverlay& chain : hub->rig().boneCurveHandles()) {
        if (chain.points.size() < 2)
            continue;
        if (!nativeEnded) {
            renderer.endNativePaintingIfActive(painter);
            nativeEnded = true;
        }
        // Set anew for each chain, because the curve handles of the previous one leave a different
        // pen and brush.
        painter.setPen(overlayPen(QColor(255, 196, 48), 1.6 / v));
        painter.setBrush(Qt::NoBrush);
        if (chain.points.size() == 2)
            painter.drawLine(chain.points[0], chain.points[1]);
        else
            painter.drawPolyline(
                QPolygonF(QList<QPointF>(chain.points.begin(), chain.points.end())));
        // The handles are tied to the chain's first and last points; the points between them have
        // none.
        if (chain.curveHandles)
            drawCurveHandles(painter, chain.points.front(), chain.startHandle, chain.points.back(),
                             chain.endHandle, v);
    }
}
