// The selection's position, length, angle and scale as the properties panel
// and the scale commands set them.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The panels show angles in degrees through this factor.
constexpr double degreesPerRadian = 57.295779513;
// Where Scale Up stops growing a segment's thickness.
constexpr double maximumSegmentThickness = 10.0;

// The selected segments by figure id: the multi-selection and the selected
// segment of the first selected figure.
std::map<int, std::set<int>> selectedSegmentsByFigure(const Hub& hub) {
    std::map<int, std::set<int>> segments;
    for (const auto& [figureId, segmentId] : hub.selection().selectedSegmentPairs)
        segments[figureId].insert(segmentId);
    if (!hub.selection().selectedFigureIds.empty() && hub.selection().selectedSegment >= 0)
        segments[hub.selection().selectedFigureIds.front()].insert(hub.selection().selectedSegment);
    return segments;
}

// A scale or thickness step kept to one decimal, so ten steps come back to
// where they started.
double stepped(double value, double step) {
    return std::round((value + step) * 1e9) / 1e9;
}

using FigureEdit = std::function<bool(Frame&, Figure&)>;

// The scale commands: the thickness of the selected segments when there are
// any, else the scale of the figures.
FigureEdit scaleEdit(const Hub& hub, std::function<double(double)> figureScale,
                     std::function<double(double)> segmentThickness) {
    return [segments = selectedSegmentsByFigure(hub), figureScale,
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

// What a Properties move field edits: the first selected figure of the
// current key and, for the segment fields, its selected segment.
struct FieldTarget {
    Frame* key = nullptr;
    Figure* figure = nullptr;
    Segment* segment = nullptr;
};

FieldTarget fieldTarget(Hub& hub, bool needsSegment) {
    const SelectionService& selection = hub.selection();
    if (selection.selectedFigureIds.empty() || (needsSegment && selection.selectedSegment < 0))
        return {};
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    if (!figure)
        return {};
    if (!needsSegment)
        return {key, figure, nullptr};
    const int index = figure->segmentIndex(selection.selectedSegment);
    if (index < 0)
        return {};
    return {key, figure, &figure->segments[std::size_t(index)]};
}

// One call of a field edit: the first call of a drag opens the undo step,
// the call with dragging false writes its value and completes it. Without a
// write (the value is already there) only a drag's end completes its step.
void recordFieldEdit(Hub& hub, const FieldTarget& target, bool dragging,
                     const std::function<void()>& write) {
    const int current = hub.playback().currentKey;
    const int figureId = target.figure->id;
    Undo& undo = *Undo::instance();
    if (!write) {
        if (!dragging && undo.pendingKind() == FrameEditUndo) {
            hub.updateThumbnail(current);
            undo.commitFrameEdit(*target.key);
        }
        return;
    }
    if (!hub.noUndo && !undo.isPending())
        undo.beginFrameEdit(*target.key, current, hub.currentLayer);
    write();
    hub.buildFigure(*target.key, hub.currentLayer, figureId, false);
    if (!dragging && undo.pendingKind() == FrameEditUndo) {
        hub.updateThumbnail(current);
        undo.commitFrameEdit(*target.key);
    }
    if (dragging)
        hub.redrawCanvas();
    else
        hub.redrawCanvasAndTimeline();
    hub.markModified(keyContentChange(hub.currentLayer, current));
}

// Scales the targets present in the key by the factor about the centre.
void scaleAbout(Frame& key, const std::vector<int>& targets, QPointF centre, double factor) {
    for (const int id : targets) {
        if (Figure* figure = key.findFigure(id)) {
            figure->scale *= factor;
            figure->setLocation(centre + (figure->location - centre) * factor);
        }
    }
}

} // namespace

void FigureEditService::xChanged(double x, bool dragging) {
    const FieldTarget target = fieldTarget(m_hub, false);
    if (!target.figure || !std::isfinite(x))
        return;
    if (target.figure->location.x() == x) {
        recordFieldEdit(m_hub, target, dragging, {});
        return;
    }
    recordFieldEdit(m_hub, target, dragging,
                    [&] { target.figure->setLocation(QPointF(x, target.figure->location.y())); });
}

void FigureEditService::yChanged(double y, bool dragging) {
    // The field shows y negated, so that up is positive on screen.
    const FieldTarget target = fieldTarget(m_hub, false);
    if (!target.figure || !std::isfinite(y))
        return;
    if (target.figure->location.y() == -y) {
        recordFieldEdit(m_hub, target, dragging, {});
        return;
    }
    recordFieldEdit(m_hub, target, dragging,
                    [&] { target.figure->setLocation(QPointF(target.figure->location.x(), -y)); });
}

void FigureEditService::lengthChanged(double length, bool dragging) {
    const FieldTarget target = fieldTarget(m_hub, true);
    if (!target.segment || !std::isfinite(length))
        return;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    recordFieldEdit(m_hub, target, dragging, [&] {
        shapes.setSegmentLength(*target.key, *target.figure, *target.segment, length);
    });
}

void FigureEditService::angleChanged(double degrees, bool dragging) {
    const FieldTarget target = fieldTarget(m_hub, true);
    if (!target.segment || !std::isfinite(degrees))
        return;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    recordFieldEdit(m_hub, target, dragging, [&] {
        shapes.setSegmentAngle(*target.key, *target.figure, *target.segment,
                               degrees / degreesPerRadian);
        // The figures hanging at its end go where the end now is.
        shapes.moveAttachedFigures(*target.key, target.figure->id);
    });
}

void FigureEditService::setScale(double value, bool dragging) {
    const std::vector<int> selected = m_hub.selection().selectedFigureIds;
    // A scale at or below zero collapses or mirrors the figure and breaks
    // every division by the scale.
    if (selected.empty() || !m_hub.isValidLayer(m_hub.currentLayer) || !std::isfinite(value) ||
        value <= 0.0)
        return;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    dragSelectedKeys(m_hub, dragging, [&](Frame& key) {
        const Figure* first = key.findFigure(selected.front());
        if (!first)
            return;
        const double from = first->scale;
        std::vector<int> targets;
        QPointF centre = first->location;
        if (selected.size() == 1) {
            targets = Utilities::attachedFigureIds(key, first->id);
        } else {
            for (const int id : selected) {
                for (const int member : Utilities::attachmentGroupIds(key, id)) {
                    if (std::find(targets.begin(), targets.end(), member) == targets.end())
                        targets.push_back(member);
                }
            }
            QRectF box;
            for (const int id : targets) {
                if (const Figure* figure = key.findFigure(id))
                    box = box.united(shapes.figureBoundingRect(*figure, false).rectangle);
            }
            centre = box.center();
        }
        if (from <= 0.0 || !std::isfinite(from)) {
            // No ratio from a scale of zero: the first figure takes the value
            // outright and the others stay as they are.
            key.findFigure(selected.front())->scale = value;
        } else {
            scaleAbout(key, targets, centre, value / from);
            // The first figure ends at exactly the value, free of rounding.
            key.findFigure(selected.front())->scale = value;
        }
        for (const int id : targets) {
            if (key.findFigure(id))
                m_hub.buildFigure(key, m_hub.currentLayer, id, false);
        }
    });
}

void FigureEditService::resetScale(bool) {
    editSelectedFigures(m_hub, scaleEdit(
                                   m_hub, [](double) { return 1.0; }, [](double) { return 1.0; }));
}

void FigureEditService::scaleUp(bool) {
    editSelectedFigures(m_hub, scaleEdit(
                                   m_hub, [](double scale) { return stepped(scale, 0.1); },
                                   [](double thickness) {
                                       return std::min(stepped(thickness, 0.1),
                                                       maximumSegmentThickness);
                                   }));
}

void FigureEditService::scaleDown(bool) {
    // A figure scale of zero or below collapses or mirrors the figure and
    // breaks every division by the scale: it stops at a small minimum.
    editSelectedFigures(
        m_hub, scaleEdit(
                   m_hub,
                   [](double scale) {
                       return std::max(stepped(scale, -0.1), std::min(scale, minimumFigureScale));
                   },
                   [](double thickness) { return std::max(0.0, stepped(thickness, -0.1)); }));
}
