#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/DirectorWindow.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The selected segments by figure id: the multi-selection and the selected
// segment of the first selected figure.
std::map<int, std::set<int>> selectedSegmentsByFigure(const Director& director) {
    std::map<int, std::set<int>> segments;
    for (const auto& [figureId, segmentId] : director.selection().selectedSegmentPairs)
        segments[figureId].insert(segmentId);
    if (!director.selection().selectedFigureIds.empty() &&
        director.selection().selectedSegment >= 0)
        segments[director.selection().selectedFigureIds.front()].insert(
            director.selection().selectedSegment);
    return segments;
}

// A scale or thickness step kept to one decimal, so ten steps come back to
// where they started.
double stepped(double value, double step) {
    return std::round((value + step) * 1e9) / 1e9;
}

} // namespace

namespace {

using FigureEdit = std::function<bool(Frame&, Figure&)>;

// The scale commands: the thickness of the selected segments when there are
// any, else the scale of the figures.
FigureEdit scaleEdit(const Director& director, std::function<double(double)> figureScale,
                     std::function<double(double)> segmentThickness) {
    return [segments = selectedSegmentsByFigure(director), figureScale,
            segmentThickness](Frame&, Figure& figure) {
        bool changed = false;
        if (segments.empty()) {
            const double scale = figureScale(figure.scale);
            changed = scale != figure.scale;
            figure.scale = scale;
            return changed;
        }
        const auto own = segments.find(figure.id);
        if (own == segments.end())
            return false;
        for (Segment& segment : figure.segments) {
            if (!own->second.contains(segment.id))
                continue;
            const double thickness = segmentThickness(segment.thickness);
            changed = changed || thickness != segment.thickness;
            segment.thickness = thickness;
        }
        return changed;
    };
}

} // namespace

void FigureEditService::resetScale(bool) {
    editSelectedFigures(m_director,
                        scaleEdit(
                            m_director, [](double) { return 1.0; }, [](double) { return 1.0; }));
}

void FigureEditService::scaleUp(bool) {
    editSelectedFigures(m_director,
                        scaleEdit(
                            m_director, [](double scale) { return stepped(scale, 0.1); },
                            [](double thickness) { return stepped(thickness, 0.1); }));
}

void FigureEditService::scaleDown(bool) {
    // A figure scale of zero or below collapses or mirrors the figure and
    // breaks every division by the scale: it stops at a small minimum.
    editSelectedFigures(
        m_director, scaleEdit(
                        m_director,
                        [](double scale) {
                            return std::max(stepped(scale, -0.1),
                                            std::min(scale, minimumFigureScale));
                        },
                        [](double thickness) { return std::max(0.0, stepped(thickness, -0.1)); }));
}

namespace {

// A reflection of a figure's limbs: each vector mirrored, and the content of
// each segment mirrored across its axis, which the reflection turns over.
void reflectSegments(Figure& figure, bool horizontal) {
    for (Segment& segment : figure.segments) {
        if (horizontal)
            segment.dx = -segment.dx;
        else
            segment.dy = -segment.dy;
        segment.curve = -segment.curve;
        segment.updateAngleAndLength();
        segment.flippedH = !segment.flippedH;
    }
    figure.invalidateRenderCache();
}

} // namespace

void FigureEditService::flipH(bool) {
    editSelectedFigures(m_director, [](Frame&, Figure& figure) {
        reflectSegments(figure, true);
        return true;
    });
}

void FigureEditService::flipV(bool) {
    editSelectedFigures(m_director, [](Frame&, Figure& figure) {
        reflectSegments(figure, false);
        return true;
    });
}

void FigureEditService::flipSegH(bool) {
    editSelectedSegment(m_director, [](Figure&, Segment& segment) {
        segment.flippedH = !segment.flippedH;
        return true;
    });
}

void FigureEditService::flipSegV(bool) {
    editSelectedSegment(m_director, [](Figure&, Segment& segment) {
        segment.flippedV = !segment.flippedV;
        return true;
    });
}
