// Picking by dragging on empty canvas: the rubber band takes the figures whose
// origin it holds; the lasso takes figures by origin or segments by their ends.
#include "core/canvasedit/CanvasInputService.h"

#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Frame.h"

#include <QPolygonF>

// Appends to the current figure selection without clearing it, so ids already in the list stay and
// the front one remains primary.
void CanvasInputService::rubberBandSelect(const QRectF& band) {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    // QRectF counts a band with zero or negative width or height as empty, so a flat or
    // unnormalised band leaves the selection as it was.
    if (!key || band.isEmpty())
        return;
    for (const Figure& figure : key->figures)
        if (band.contains(figure.location))
            m_hub.selection().selectedFigureIds.push_back(figure.id);
    m_hub.selection().primaryFigureId = m_hub.selection().selectedFigureIds.empty()
                                            ? -1
                                            : m_hub.selection().selectedFigureIds.front();
    // A band that leaves the list empty keeps the present selection mode, whereas an empty lasso
    // sets it to 0.
    if (!m_hub.selection().selectedFigureIds.empty())
        m_hub.playback().setSelectionMode(2);
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

void CanvasInputService::lassoSelect(const std::vector<QPointF>& points, bool shiftLasso) {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    // Tested before anything is cleared: a lasso of one point, or one without a key, keeps the
    // earlier selection and still ends the gesture.
    if (points.size() < 2 || !key) {
        endPointerGesture();
        return;
    }
    SelectionService& selection = m_hub.selection();
    selection.selectedFigureIds.clear();
    selection.selectedSegment = -1;
    // The outline needs no closing point, as the containment test closes it. With the odd-even
    // rule, an area that a self-crossing lasso encloses twice counts as outside.
    const QPolygonF polygon(QList<QPointF>(points.begin(), points.end()));
    // Shift gathers figures by origin; Ctrl gathers segments by their ends
    // and leaves the figure selection empty.
    if (shiftLasso) {
        for (const Figure& figure : key->figures)
            if (polygon.containsPoint(figure.location, Qt::OddEvenFill))
                selection.selectedFigureIds.push_back(figure.id);
    } else {
        selection.selectedSegmentPairs.clear();
        const Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
        // Segments are looked up within their figure, so each pair carries both ids.
        for (const Figure& figure : key->figures)
            for (const Segment& segment : figure.segments)
                if (!segment.polyfillPlaceholder &&
                    polygon.containsPoint(shapes.segmentPosition(figure, segment), Qt::OddEvenFill))
                    selection.selectedSegmentPairs.emplace_back(figure.id, segment.id);
    }
    selection.primaryFigureId =
        selection.selectedFigureIds.empty() ? -1 : selection.selectedFigureIds.front();
    // A Ctrl lasso round three segment ends picks no figure: the primary id is -1, yet the three
    // pairs give mode 2.
    m_hub.playback().setSelectionMode(
        selection.selectedFigureIds.empty() && selection.selectedSegmentPairs.empty() ? 0 : 2);
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    endPointerGesture();
    m_hub.updateTopBar();
}
