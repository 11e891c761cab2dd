// The handles of one segment for the overlays: the same rules for limbs,
// pictures and clips.
#include "render/SegmentHandles.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "render/FrameRenderer.h"
#include "render/FrameView.h"

#include <algorithm>

bool handlesShownFor(const Hub& hub) {
    return !(hub.tools().activeTool == ToolId::Edit && hub.tools().editToolMode == 2);
}

bool segmentShowsHandles(const Segment& segment, int tool) {
    return !segment.isStatic || tool == ToolId::Edit || tool == ToolId::Line ||
           tool == ToolId::Circle || tool == ToolId::Fill;
}

bool offersBendHandle(const Figure& figure, const Segment& segment) {
    RubberChain chain;
    if (segment.rubber || rubberChain(figure, segment, chain))
        return false;
    return std::none_of(figure.segments.begin(), figure.segments.end(), [&](const Segment& other) {
        return std::any_of(other.skinBones().begin(), other.skinBones().end(),
                           [&](const SegmentSkinBone& bone) {
                               return bone.included && bone.segmentId == segment.id;
                           });
    });
}

FrameCounterLabel frameCounterLabel(const Hub& hub, int layer, const Figure& figure,
                                    const Segment& segment, int count, bool imageMode) {
    const int shown = hub.clipChanges().effectiveClipFrame(layer, figure.id, segment.id, imageMode);
    return {segment.shape->end,
            shown < 0 ? QStringLiteral("Next") : QStringLiteral("%1/%2").arg(shown + 1).arg(count)};
}

bool FrameRenderer::collectSegmentHandles(const Figure& figure, const Segment& segment,
                                          const SegmentShape& shape, SegmentHandleKind kind,
                                          bool handlesShown, int frameCount) {
    const Hub& hub = *this->hub;
    CanvasHandleLists& lists = handleLists;
    const int tool = hub.tools().activeTool;
    const bool showsHandles = segmentShowsHandles(segment, tool);
    const bool selectedFigure =
        !selectionSnapshot.empty() && selectionSnapshot.front() == figure.id;
    const bool selectedSegment = selectedFigure && hub.selection().selectedSegment == segment.id;
    const bool picture = kind != SegmentHandleKind::Limb;
    const bool clip = kind == SegmentHandleKind::Clip;
    const QPointF joint = shape.end;
    const auto addLabel = [&] {
        if (frameCount > 1)
            lists.frameCounterLabels.push_back(
                frameCounterLabel(hub, frameView.drawnLayer, figure, segment, frameCount, !clip));
    };

    // Under the pointing tools a picture or a clip shows its far end as every
    // joint is shown, and no bend dot (as the press grabs none): a press on
    // its body moves it, a press on its far end picks the segment.
    if (!(handlesShown || segment.isStatic) || !showsHandles)
        return false;
    if (!selectedFigure) {
        (clip ? lists.clipJointHandles : lists.jointHandles).push_back(joint);
        return false;
    }
    if (clip) {
        lists.selectedClipJointHandles.push_back(joint);
        addLabel();
    } else {
        if (segment.anchor)
            lists.anchorHandles.push_back(joint);
        if (segment.smart)
            lists.smartJointHandles.push_back(joint);
        else if (selectedSegment)
            lists.selectedSegmentJointHandles.push_back(joint);
        else
            lists.selectedFigureJointHandles.push_back(joint);
        if (selectedSegment && picture)
            addLabel();
    }
    // A limb or a clip offers its bend only when it draws something to bend,
    // and its middle dots only while they are shown (and so can be grabbed).
    const bool drawsSomething = kind == SegmentHandleKind::Image ||
                                !segment.drawingStrokes.empty() || !shape.path.isEmpty();
    if (selectedSegment && drawsSomething && hub.display().drawMiddleDots &&
        offersBendDot(segment, tool) && offersBendHandle(figure, segment)) {
        (segment.bendy ? lists.bendyBendHandles : lists.bendHandles).push_back(shape.midPoint);
        if (kind == SegmentHandleKind::Limb && segment.type == Segment::Ellipse)
            lists.bendHandles.push_back(shape.sidePoint);
    }
    return true;
}
