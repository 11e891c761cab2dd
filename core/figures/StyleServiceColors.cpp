// Line and fill colours of the selection: colour, fill paint and gradient,
// the fill toggle, segment colours, alpha steps and opacity.
#include "core/SceneNotices.h"
#include "core/figures/StyleService.h"

#include "core/Hub.h"
#include "core/DirectorWindow.h"
#include "core/Undo.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleEdits.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"


#include <algorithm>

namespace {

// Pairs count on their own, while a single selectedSegment counts only together with a selected
// figure. The commands below use this to choose between a segment edit and a figure edit.
bool segmentsTargeted(const Hub& hub) {
    return !hub.selection().selectedSegmentPairs.empty() ||
           (!hub.selection().selectedFigureIds.empty() && hub.selection().selectedSegment >= 0);
}

// The figure-wide write of a fill paint: the paint and every fill setting.
void writeFillPaint(Figure& figure, const FillPaintData& paint) {
    figure.setFillGradient(paint.paint);
    figure.fillPaintMode = paint.paintMode;
    figure.fillTexture = paint.texture;
    figure.invalidateRenderCache();
}

// The gradient is normalized before the mode, so normalizeMode sees the final stops.
FillPaintData normalizedFillPaint(FillPaintData paint) {
    paint.paint.normalize();
    paint.normalizeMode();
    return paint;
}

// The step is relative to each figure's own alpha in each key, so figures that differ stay
// different until they reach a limit. At the limit a step is cut short: 250 raised by 10 gives
// 255, and lowering that by 10 gives 245, not 250.
std::function<bool(Frame&, Figure&)> lineAlphaEdit(int delta) {
    return [delta](Frame&, Figure& figure) {
        QColor color = figure.effectiveColor();
        color.setAlpha(std::clamp(color.alpha() + delta, 0, 255));
        figure.setColor(color);
        return true;
    };
}

// The step starts from the alpha of the effective fill colour, and the result is given to every
// stop. With a fill colour at alpha 200, raising by 10 puts all stops at 210, so differences in
// alpha between stops are lost.
std::function<bool(Frame&, Figure&)> fillAlphaEdit(int delta) {
    return [delta](Frame&, Figure& figure) {
        const int alpha = std::clamp(figure.effectiveFillColor().alpha() + delta, 0, 255);
        figure.setFillGradient(
            StyleService::gradientWithAlpha(figure.effectiveFillGradient(), alpha));
        return true;
    };
}

} // namespace

// Works on a copy and replaces only the stops, so the other settings of the gradient carry over to
// the result.
GradientData StyleService::gradientWithAlpha(const GradientData& paint, int alpha) {
    GradientStops stops = paint.stops;
    if (stops.empty()) {
        const QColor first = paint.firstColor();
        stops.push_back({0.0, first.isValid() ? first : QColor(Qt::black)});
    }
    // The limit is applied here too because this function is public and may be called with an
    // alpha outside the range QColor accepts.
    for (GradientStop& stop : stops)
        stop.color.setAlpha(std::clamp(alpha, 0, 255));
    GradientData result = paint;
    result.setStops(std::move(stops));
    return result;
}

void StyleService::setColor(QColor color) {
    if (segmentsTargeted(m_hub)) {
        editSegments(m_hub, SegmentRule::SelectedSegment,
                     [color](Frame&, Figure&, Segment& segment) { segment.setColor(color); });
    } else if (!m_hub.selection().selectedFigureIds.empty()) {
        editSelectedFigures(m_hub, [color](Frame&, Figure& figure) {
            // A filled circle whose fill is the figure colour keeps following it.
            QColor follows = figure.effectiveColor();
            // The old colour has to be read before figure.setColor below replaces it. Alpha is
            // left out of the match: a line of red at alpha 128 still matches a circle filled with
            // opaque red, and changing the line to blue at 128 makes that fill opaque blue.
            follows.setAlpha(255);
            QColor opaque = color;
            opaque.setAlpha(255);
            for (Segment& segment : figure.segments) {
                if (segment.type == Segment::Ellipse && segment.filled &&
                    segment.effectiveFillColor() == follows)
                    segment.setFillColor(opaque);
            }
            figure.setColor(color);
            return true;
        });
    } else {
        // Reached only when neither segments nor figures are targeted; the colour then goes to the
        // background keys.
        editBackgroundKeys(m_hub, [color](BackgroundKey& key) { key.paint.setColor(color); });
    }
    closingRefresh(m_hub);
}

// Unlike setColor, this has no background case: with nothing selected it leaves without an edit or
// a refresh.
void StyleService::setFillColor(QColor color) {
    if (nothingSelected(m_hub))
        return;
    if (segmentsTargeted(m_hub)) {
        editSegments(m_hub, SegmentRule::SelectedSegment,
                     [color](Frame&, Figure&, Segment& segment) { segment.setFillColor(color); });
    } else {
        editSelectedFigures(m_hub, [color](Frame&, Figure& figure) {
            figure.setFillColor(color);
            figure.invalidateRenderCache();
            return true;
        });
    }
    closingRefresh(m_hub);
}

// Calls with dragging set take the drag path below. The call that ends the drag has dragging false
// but finds the frames step still pending, so it takes the same path and completes that step. With
// no such step pending, a call with dragging false is an edit of its own.
void StyleService::setFigureFillPaint(FillPaintData paint, bool dragging) {
    if (m_hub.selection().selectedFigureIds.empty())
        return;
    const FillPaintData normalized = normalizedFillPaint(std::move(paint));
    // A single edit, also one that comes while another kind of step is open.
    if (!dragging && Undo::instance()->pendingKind() != FramesEditUndo) {
        editSelectedFigures(m_hub, [&normalized](Frame&, Figure& figure) {
            writeFillPaint(figure, normalized);
            return true;
        });
        closingRefresh(m_hub);
        return;
    }
    // A drag writes on every call, the last one too, and ends as one step.
    dragSelectedFigures(
        m_hub, dragging,
        [&normalized](Frame&, Figure& figure) { writeFillPaint(figure, normalized); },
        [this] { tellKeysContentChanged(m_hub.currentLayer, m_hub.selection().selectedFrames); });
    // The properties panel is left alone during the drag and refreshed once by the call that ends
    // it.
    if (!dragging)
        m_hub.updateProperties();
}

void StyleService::setFigureFillGradient(GradientData gradient) {
    setFigureFillPaint(fillPaintOfGradient(std::move(gradient)), false);
}

void StyleService::toggleFill(bool filled) {
    if (nothingSelected(m_hub))
        return;
    if (segmentsTargeted(m_hub)) {
        editSegments(m_hub, SegmentRule::SelectedSegment,
                     [this, filled](Frame& key, Figure& figure, Segment& segment) {
                         segment.filled = filled;
                         m_hub.buildFigure(key, m_hub.currentLayer, figure.id, false);
                     });
    } else {
        editSelectedFigures(m_hub, [filled](Frame&, Figure& figure) {
            figure.filled = filled;
            figure.fillUnionPathStale = true;
            return true;
        });
    }
    if (m_hub.selection().selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
}

// The first target in the current key decides for the whole selection. If the first of three
// figures is filled and the second is not, all three become unfilled. When that first target is
// not found in the current key, nothing changes.
void StyleService::toggleFillCommand(bool) {
    if (nothingSelected(m_hub))
        return;
    bool current = false;
    if (segmentsTargeted(m_hub)) {
        const Segment* first = firstSegmentTarget(m_hub);
        if (!first)
            return;
        current = first->filled;
    } else {
        const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
        const Figure* first =
            key ? key->findFigure(m_hub.selection().selectedFigureIds.front()) : nullptr;
        if (!first)
            return;
        current = first->filled;
    }
    toggleFill(!current);
    m_hub.updateProperties();
}

// Only segments have this switch, so a selection of whole figures leaves everything as it was.
void StyleService::toggleUseSegmentColor(bool value) {
    if (!segmentsTargeted(m_hub))
        return;
    editSegments(m_hub, SegmentRule::SelectedSegment,
                 [value](Frame&, Figure&, Segment& segment) { segment.useSegmentColor = value; });
    if (m_hub.selection().selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
}

void StyleService::raiseAlpha(bool) {
    editSelectedFigures(m_hub, lineAlphaEdit(10));
    closingRefresh(m_hub);
}

void StyleService::lowerAlpha(bool) {
    editSelectedFigures(m_hub, lineAlphaEdit(-10));
    closingRefresh(m_hub);
}

void StyleService::raiseFillAlpha(bool) {
    editSelectedFigures(m_hub, fillAlphaEdit(10));
    closingRefresh(m_hub);
}

void StyleService::lowerFillAlpha(bool) {
    editSelectedFigures(m_hub, fillAlphaEdit(-10));
    closingRefresh(m_hub);
}

// The value is an alpha from 0 to 255, not a percentage; 300 is stored as 255.
void StyleService::changeOpacity(int value, bool dragging) {
    const int alpha = std::clamp(value, 0, 255);
    const int segmentId = m_hub.selection().selectedSegment;
    dragSelectedFigures(m_hub, dragging, [alpha, segmentId](Frame&, Figure& figure) {
        const int index = segmentId >= 0 ? figure.segmentIndex(segmentId) : -1;
        // The segment takes the alpha only if this figure owns it and it shows a clip. In the
        // other cases, including a selected segment without a clip, the figure's own colour takes
        // it. The choice is made anew for each figure in each key.
        if (index >= 0 && figure.segments[std::size_t(index)].segGroupId >= 0) {
            Segment& segment = figure.segments[std::size_t(index)];
            QColor color = segment.effectiveColor();
            color.setAlpha(alpha);
            segment.setColor(color);
        } else {
            QColor color = figure.effectiveColor();
            color.setAlpha(alpha);
            figure.setColor(color);
        }
        figure.invalidateRenderCache();
    });
}
